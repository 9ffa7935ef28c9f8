/*
 * Registers "logins", which enables or disables new logins on a server. After the call it prints
 * whether the server now accepts logins, as serverLoginOK reports it.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_logins_command(CLI::App& app) {
    struct Options {
        std::string action;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "logins", "Let users log in to the server, or stop new logins (users logged "
                                               "in stay)");
    // IsMember admits only the two words, which is why anything other than "enable" can be taken
    // for "disable" below.
    cmd->add_option("ACTION", opts->action, "enable or disable")->required()->check(
        CLI::IsMember({"enable", "disable"}));
    cli::control::addServerOption(*cmd, opts->server, "Server to change");
    cmd->callback([opts] {
        const bool enable = opts->action == "enable";
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        // The server gives no reason for a refusal; it is nearly always missing console rights.
        const bool done = enable ? NWServer::enableLogins(server.handle()) : NWServer::disableLogins(server.handle());
        if (!done)
            throw cli::Failure(server.name() + " did not " + opts->action + " logins (console rights are needed)");
        cli::Record()
            .add("server", "Server", server.name())
            .add("loginsEnabled", "Logins enabled", NWServer::serverLoginOK(server.handle()))
            .print();
    });
}
