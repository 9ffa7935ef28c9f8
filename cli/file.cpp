/*
 * Registers "file", which prints what the server keeps for one file or directory: size,
 * attributes, owner, timestamps with their users, inherited rights and name space. The argument is
 * resolved to a NetWare path and must end in one name with no wildcard. The file lookup is tried
 * first and the directory lookup second; if both fail, the message says whether the parent or the
 * entry itself is missing. Rights become letter codes, which JSON prints as a list and text prints
 * in brackets.
 */
#include <kavel/client/file_records.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

namespace {

// Keeps the letters of the rights held, in the fixed order S R W C E M F A; read plus file scan
// gives ["R","F"].
cli::Json rightsCodes(const NWServer::TNWFileInfo& info) {
    cli::Json codes = cli::Json::array();
    const std::pair<bool, const char*> rights[] = {
        {info.RightSupervisor, "S"}, {info.RightRead, "R"},   {info.RightWrite, "W"},
        {info.RightCreate, "C"},     {info.RightErase, "E"},  {info.RightModify, "M"},
        {info.RightFileScan, "F"},   {info.RightAccessControl, "A"},
    };
    for (const auto& [held, letter] : rights)
        if (held) codes.push_back(letter);
    return codes;
}

// Joins the codes inside brackets: ["R","F"] becomes "[RF]", and an empty list becomes "[]".
std::string rightsText(const cli::Json& codes) {
    std::string text;
    for (const auto& code : codes) text += code.get<std::string>();
    return "[" + text + "]";
}

}  // namespace

void set_file_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "file", "Everything the server keeps about one file or directory");
    cmd->add_option("PATH", opts->path, "File or directory, as SYS:PUBLIC\\README.TXT")->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string path = cli::netwarePath(opts->path, opts->server);
        const std::string name = cli::namePart(path);
        // A path with no final name, or with a wildcard in it, names no single entry, so it is
        // refused before any session opens.
        if (name.empty() || cli::hasWildcard(name))
            throw cli::UsageError("give one file or directory, not '" + opts->path + "'");
        cli::Session session;
        session.resetErrors();
        // Both lookups take the first entry whose name holds the one asked for; only the very name will do.
        NWServer::TNWFileInfo info;
        bool found = NWServer::getFileInfo(path, info) && info.Name == name;
        // The directory lookup runs only when the file lookup failed or returned an entry with a
        // different name.
        if (!found) found = NWServer::getDirectoryInfo(path, info) && info.Name == name;
        if (!found) {
            // The parent's existence picks the message: for SYS:DATA\X.TXT with SYS:DATA present
            // it is "no file or directory SYS:DATA\X.TXT", otherwise "no such volume or directory"
            // with the parent.
            if (!cli::pathExists(cli::dirPart(path)))
                cli::failWithText("file", "no such volume or directory " + cli::dirPart(path));
            cli::failWithText("file", "no file or directory " + path);
        }
        const auto attributes = static_cast<std::uint32_t>(info.Attributes);
        // The subdirectory attribute bit alone decides the kind; directories then print null for
        // size and last access.
        const bool isDir = (attributes & nwrec::ATTR_SUBDIRECTORY) != 0;
        const cli::Json rights = rightsCodes(info);
        // JSON gets the letters as a list; people read them in brackets.
        const bool json = cli::globals().json;
        cli::Record()
            .add("name", "Name", info.Name)
            .add("kind", "Kind", isDir ? "directory" : "file")
            .add("size", "Size", isDir ? cli::Json() : cli::Json(info.Size))
            .add("attributes", "Attributes", json ? cli::attributeCodes(attributes) : cli::Json(cli::attributeText(attributes)))
            .add("owner", "Owner", info.OwnerName.empty() ? cli::Json() : cli::Json(info.OwnerName))
            .add("created", "Created", cli::dateTimeValue(info.CreateTime))
            .add("updated", "Last update", cli::dateTimeValue(info.UpdateTime))
            .add("updater", "Updated by", info.ModifierName.empty() ? cli::Json() : cli::Json(info.ModifierName))
            .add("accessed", "Last access", isDir ? cli::Json() : cli::dateTimeValue(info.AccessTime))
            .add("archived", "Last archive", cli::dateTimeValue(info.ArchiveTime))
            .add("archiver", "Archived by", info.ArchiverName.empty() ? cli::Json() : cli::Json(info.ArchiverName))
            .add("inheritedRights", "Inherited rights", json ? rights : cli::Json(rightsText(rights)))
            .add("nameSpace", "Name space", info.NameSpace)
            .print();
    });
}
