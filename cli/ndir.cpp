/*
 * Adds an "ndir" command that lists a NetWare directory as a table of name, size, attributes,
 * owner and last update. The path is resolved against the server option, then split into a
 * directory and a scan pattern. Each name the volume listing returns is looked up again for its
 * details. A lookup is trusted only when the name it returns matches the listed name. Entries that
 * neither lookup can match get a row with only their attributes, or nothing.
 */
#include <kavel/client/file_records.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_ndir_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
        bool dirs = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "ndir", "Files of a directory: size, attributes, owner, last update");
    cmd->add_option("PATH", opts->path, "Directory, or directory and pattern (SYS:PUBLIC, SYS:PUBLIC\\*.TXT)")
        ->required();
    cmd->add_flag("--dirs,-d", opts->dirs, "Subdirectories too");
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string given = cli::netwarePath(opts->path, opts->server);
        // A path without a pattern is a directory: all of it is listed.
        const bool pattern = cli::hasWildcard(cli::namePart(given));
        const std::string dir = pattern ? cli::dirPart(given) : given;
        const std::string scan = cli::joinPath(dir, pattern ? cli::namePart(given) : "*.*");
        cli::Session session;
        session.resetErrors();
        // Only the directory part is checked, so a pattern that matches nothing gives an empty
        // table rather than an error.
        if (!cli::pathExists(dir)) cli::failWithText("ndir", "no such volume or directory " + dir);

        // --dirs switches from the file listing to the subdirectory listing; both scan the same
        // pattern.
        const TStringList names = opts->dirs ? NWServer::getVolDirList(scan) : NWServer::getVolFileList(scan);
        cli::Table table({{"name", "Name"},
                          {"size", "Size", true},
                          {"attributes", "Attributes"},
                          {"owner", "Owner"},
                          {"updated", "Last update"}});
        for (const auto& item : names) {
            const std::string path = cli::joinPath(dir, item.text);
            NWServer::TNWFileInfo info;
            // The name check rejects a lookup that answered with a different entry than the listed
            // one.
            bool found = NWServer::getFileInfo(path, info) && info.Name == item.text;
            // A subdirectory is found only by the directory lookup, which takes the first name holding this one.
            if (!found) found = NWServer::getDirectoryInfo(path, info) && info.Name == item.text;
            if (!found) {
                // Hidden and system files escape both lookups; their attributes can still be read.
                NWServer::TNWFileFlags flags;
                cli::Json attributes;
                // The connection argument is 0 here; when no flags can be read either, the
                // attributes cell stays null.
                if (NWServer::getFileFlags(0, path, flags))
                    attributes = cli::attributeText(cli::flagsToAttributes(flags));
                table.addRow({item.text, nullptr, attributes, nullptr, nullptr});
                continue;
            }
            const auto attributes = static_cast<std::uint32_t>(info.Attributes);
            // The subdirectory bit decides the row's shape: a trailing backslash, no size, and
            // attributes only under --dirs.
            const bool isDir = (attributes & nwrec::ATTR_SUBDIRECTORY) != 0;
            table.addRow({isDir ? item.text + "\\" : item.text,
                          isDir ? cli::Json() : cli::Json(info.Size),
                          opts->dirs || !isDir ? cli::Json(cli::attributeText(attributes)) : cli::Json(),
                          info.OwnerName.empty() ? cli::Json() : cli::Json(info.OwnerName),
                          cli::dateTimeValue(info.ModifyTime)});
        }
        table.print();
    });
}
