/*
 * Implements "trustees": lists the trustees of a directory or file with their rights, from
 * getDirTrustees. The end-of-scan code counts as success. An empty result is an error only when
 * the path does not exist.
 */
#include <kavel/client/nwerrors.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_trustees_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "trustees", "Trustees of a directory or file and their rights");
    cmd->add_option("PATH", opts->path, "Directory or file, as SYS:PUBLIC")->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        // netwarePath turns PATH into the full form that getDirTrustees and pathExists are given.
        const std::string path = cli::netwarePath(opts->path, opts->server);
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        const TStringList lines = NWServer::getDirTrustees(conn, path);
        // The server ends every complete scan with its no-more-trustees code; any other code is a failure.
        const auto code = static_cast<std::uint32_t>(NWServer::lasterror);
        if (code != nwerr::SUCCESSFUL && code != nwerr::NO_MORE_TRUSTEES) session.checkServer("getDirTrustees " + path);
        // An existing path with no trustees prints an empty table rather than failing.
        if (lines.empty() && !cli::pathExists(path))
            cli::failWithText("trustees", "no such volume, directory or file " + path);

        cli::Table table({{"trustee", "Trustee"}, {"rights", "Rights"}});
        for (const auto& line : lines) {
            // "NAME  [-FR-----]"
            const std::size_t open = line.text.rfind("  [");
            if (open == std::string::npos || line.text.back() != ']') {
                table.addRow({line.text, nullptr});
                continue;
            }
            table.addRow({line.text.substr(0, open), line.text.substr(open + 3, line.text.size() - open - 4)});
        }
        table.print();
    });
}
