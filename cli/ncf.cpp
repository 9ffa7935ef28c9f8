/*
 * Adds an "ncf" command that asks a server to run an NCF file of console commands. When the call
 * fails without a server code, the path is parsed on the client so its own error code can explain
 * the refusal. The general failure with the server's code follows that.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_ncf_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "ncf", "Run an NCF file of console commands on the server, line by line");
    cmd->add_option("PATH", opts->path, "The NCF file, as SYS:SYSTEM\\AUTOEXEC.NCF")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server to run it on");
    cmd->callback([opts] {
        // A path of only spaces is refused as a usage error before any connection is opened.
        if (Trim(opts->path).empty()) throw cli::UsageError("PATH must not be empty");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        if (!NWServer::serverExecNCFFile(server.handle(), opts->path)) {
            // A path that does not parse is refused before the server is asked; the client says why.
            if (NWServer::lasterror == 0) {
                kavel::TNWPathParts parts;
                // The path parts are not used: the call is made only so the client sets
                // kavel::lasterror for the parse failure.
                kavel::getPathInfo(opts->path, parts);
                cli::control::failMaybe("not a NetWare path: " + opts->path, kavel::lasterror);
            }
            cli::control::failWith("cannot run " + opts->path + " on " + server.name(), NWServer::lasterror);
        }
        // The file is reported upper-cased; the server name comes from the open connection.
        cli::Record().add("file", "Ran", UpperCase(opts->path)).add("server", "Server", server.name()).print();
    });
}
