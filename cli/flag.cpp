/*
 * Registers "flag", which shows or changes the attributes of one file. Every word after PATH is an
 * attribute change; the changes are applied in order to the current attributes as clear-then-set
 * masks and written with setExtFileFlags. After the write the attributes are read again, so the
 * output shows what the server now holds, or the computed value if that read fails. With no
 * changes, the current attributes are printed and nothing is written.
 */
#include <kavel/client/file_records.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

namespace {

// The file's attributes with the extended ones when the scan finds it, else the DOS flags alone.
std::optional<std::uint32_t> currentAttributes(const std::string& path, const std::string& name) {
    NWServer::TNWFileInfo info;
    // The scan counts only when it returns the exact name; otherwise, or when it fails, the DOS
    // flags from getFileFlags are converted, and they lack the extended attributes.
    if (NWServer::getFileInfo(path, info) && info.Name == name) return static_cast<std::uint32_t>(info.Attributes);
    NWServer::TNWFileFlags flags;
    if (NWServer::getFileFlags(0, path, flags)) return cli::flagsToAttributes(flags);
    return std::nullopt;
}

void show(const std::string& path, std::uint32_t attributes) {
    cli::Record()
        .add("path", "File", path)
        .add("attributes", "Attributes",
             cli::globals().json ? cli::attributeCodes(attributes) : cli::Json(cli::attributeText(attributes)))
        .print();
}

}  // namespace

void set_flag_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(
        app, "flag",
        "Show or change a file's attributes: +RO -RO RW +H -H +SY +X +A +SH +T +I +RA +WA, N for none "
        "(options go before PATH; -S is the system attribute here, so the server is --server)");
    cmd->add_option("PATH", opts->path, "File, as SYS:DATA\\REPORT.TXT")->required();
    cli::addServerOption(*cmd, opts->server);
    // Changes look like options (-H, -SY); everything after PATH is taken as they are.
    cmd->prefix_command();
    cmd->callback([opts, cmd] {
        const std::string path = cli::netwarePath(opts->path, opts->server);
        const std::string name = cli::namePart(path);
        if (name.empty() || cli::hasWildcard(name)) throw cli::UsageError("give one file, not '" + opts->path + "'");
        std::vector<cli::AttributeChange> changes;
        for (const std::string& word : cmd->remaining()) {
            // Parsing stopped at PATH, so a --json placed after it is caught here and set on the
            // globals by hand.
            if (word == "--json") {
                cli::globals().json = true;
                continue;
            }
            const auto change = cli::parseAttributeChange(word);
            if (!change) throw cli::UsageError("unknown attribute change '" + word + "'; use +RO, -H, RW, N, ...");
            changes.push_back(*change);
        }

        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        const auto before = currentAttributes(path, name);
        if (!before) {
            session.checkServer("no file " + path);
            cli::failWithText("flag", "no file " + path);
        }
        if (changes.empty()) return show(path, *before);
        // The directory bit comes from the attributes read before; showing a directory's
        // attributes works, but changing them is refused.
        if ((*before & nwrec::ATTR_SUBDIRECTORY) != 0)
            throw cli::UsageError(path + " is a directory; flag changes files");

        std::uint32_t after = *before;
        // Each change clears its bits and then sets its own, so later words win: "+H -H" leaves
        // the file not hidden.
        for (const auto& change : changes) after = (after & ~change.clear) | change.set;
        // The write takes named booleans, so each attribute bit of after is copied into its field
        // one by one.
        NWServer::TNWExtFileAttrs attrs;
        attrs.ReadOnly = (after & nwrec::ATTR_READ_ONLY) != 0;
        attrs.Hidden = (after & nwrec::ATTR_HIDDEN) != 0;
        attrs.System = (after & nwrec::ATTR_SYSTEM) != 0;
        attrs.ExecuteOnly = (after & nwrec::ATTR_EXECUTE_ONLY) != 0;
        attrs.Archive = (after & nwrec::ATTR_ARCHIVE) != 0;
        attrs.Shareable = (after & nwrec::ATTR_SHAREABLE) != 0;
        attrs.Transactional = (after & nwrec::ATTR_TRANSACTIONAL) != 0;
        attrs.Indexed = (after & nwrec::ATTR_INDEXED) != 0;
        attrs.ReadAudit = (after & nwrec::ATTR_READ_AUDIT) != 0;
        attrs.WriteAudit = (after & nwrec::ATTR_WRITE_AUDIT) != 0;
        // Codes are cleared again because currentAttributes may have set lasterror, and failWith
        // must report the code from setExtFileFlags.
        session.resetErrors();
        if (!NWServer::setExtFileFlags(conn, path, attrs))
            cli::failWith("the attributes of " + path + " were not changed", NWServer::lasterror, path);
        const auto now = currentAttributes(path, name);
        show(path, now.value_or(after));
    });
}
