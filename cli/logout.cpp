/*
 * Registers "logout", which logs out of a server it is attached to by name. It refuses a server
 * that is not attached, then looks up its handle and logs out. Either failure is passed to
 * failMaybe with NWServer::lasterror.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_logout_command(CLI::App& app) {
    struct Options {
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "logout", "Log out of a server and detach from it");
    cmd->add_option("SERVER", opts->server, "Server name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->server, "SERVER");
        cli::Session session;
        // Asking for the handle of a server not attached would attach to it first.
        if (!cli::control::attachedTo(name)) throw cli::Failure("not attached to " + name);
        session.resetErrors();
        const std::uint32_t conn = NWServer::getServerHandle(name);
        // A handle of 0 means no connection could be found.
        if (conn == 0) cli::control::failMaybe("no connection to " + name, NWServer::lasterror);
        if (!NWServer::NWLogout(conn)) cli::control::failMaybe("cannot log out of " + name, NWServer::lasterror);
        cli::Record().add("server", "Logged out of", name).print();
    });
}
