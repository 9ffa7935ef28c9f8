/*
 * Registers the clear subcommand, which ends one connection on a server after naming whose it is.
 * The options live in a shared_ptr so the callback, which CLI11 runs after parsing, still sees the
 * parsed values. The callback opens a session and the server connection and looks up the
 * connection's user. It then builds one record: a dry run prints it with cleared false, otherwise
 * it asks, clears and prints it with cleared true.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_clear_command(CLI::App& app) {
    struct Options {
        std::uint16_t number = 0;
        std::string server;
        bool yes = false;
        bool dryRun = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "clear", "Clear a connection of the server: its station loses its drives, "
                                              "open files and login");
    cmd->add_option("CONN", opts->number, "Connection number")->required()->check(cli::connectionNumber());
    cli::control::addServerOption(*cmd, opts->server, "Server of the connection");
    cmd->add_flag("-y,--yes", opts->yes, "Clear without asking");
    cmd->add_flag("-n,--dry-run", opts->dryRun, "Show the connection that would be cleared and clear nothing");
    cmd->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        // Whom the connection belongs to, so the question and the answer name them.
        kavel::TNWConnectInfo info;
        session.resetErrors();
        // A zero handle falls back to the primary server's ID for the lookup only; clearConnection
        // below still gets server.handle().
        const std::uint32_t conn = server.handle() != 0 ? server.handle() : kavel::getPrimaryServerID();
        const bool known = kavel::getConnectInfo(conn, opts->number, info);
        const std::string who = known && !info.objectName.empty() ? info.objectName : std::string("nobody");
        const std::string what = "connection " + std::to_string(opts->number) + " (" + who + ") on " + server.name();
        cli::Record record;
        record.add("server", "Server", server.name())
            .add("connection", "Connection", opts->number)
            .add("user", "User", known ? cli::Json(info.objectName) : cli::Json());
        if (opts->dryRun) {
            record.add("cleared", "Cleared", false).print();
            return;
        }
        // Declining, or having no terminal without --yes, throws a Failure, so the command ends
        // with an error status and the connection is untouched.
        if (!cli::control::confirm("Clear " + what + "?", opts->yes))
            throw cli::Failure("not confirmed; " + what + " left as it was (--yes clears it)");
        session.resetErrors();
        if (!NWServer::clearConnection(server.handle(), opts->number))
            cli::control::failMaybe("cannot clear " + what, NWServer::lasterror);
        record.add("cleared", "Cleared", true).print();
    });
}
