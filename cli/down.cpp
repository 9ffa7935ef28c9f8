/*
 * Registers "down", which shuts down a server after a confirmation. It first reads the server's
 * statistics to show how many connections would be dropped; if that read fails, the count is null
 * and the command goes on. --dry-run prints the record with Down false and stops before the
 * question. Otherwise the question, which --yes skips, must be answered yes before downServer is
 * called.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_down_command(CLI::App& app) {
    struct Options {
        std::string server;
        bool yes = false;
        bool dryRun = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "down", "Bring the server down: every connection to it is dropped");
    cli::control::addServerOption(*cmd, opts->server, "Server to bring down");
    cmd->add_flag("-y,--yes", opts->yes, "Bring it down without asking");
    cmd->add_flag("-n,--dry-run", opts->dryRun, "Show the server that would go down and change nothing");
    cmd->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        NWServer::TNWServerInfo info;
        const bool known = NWServer::getServerStats(server.handle(), info);
        cli::Record record;
        record.add("server", "Server", server.name())
            .add("connectionsInUse", "Connections in use", known ? cli::Json(info.ConnectionsInUse) : cli::Json());
        if (opts->dryRun) {
            record.add("down", "Down", false).print();
            return;
        }
        // A declined question is thrown as a Failure that says the server keeps running and names
        // --yes.
        if (!cli::control::confirm("Bring " + server.name() + " down?", opts->yes))
            throw cli::Failure("not confirmed; " + server.name() + " left running (--yes brings it down)");
        session.resetErrors();
        // The server gives no reason for a refusal: console rights missing, or files still open.
        if (!NWServer::downServer(server.handle()))
            throw cli::Failure(server.name() + " refused to go down (console rights are needed, and no open files)");
        // The same record gains Down true, so a successful run prints the server, its connection
        // count and the result together.
        record.add("down", "Down", true).print();
    });
}
