/*
 * Adds the attach command, which attaches the workstation to a named server without logging in and
 * prints the connection ID and whether the workstation was already attached.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_attach_command(CLI::App& app) {
    struct Options {
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "attach", "Attach this workstation to a server, without logging in");
    cmd->add_option("SERVER", opts->server, "Server name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->server, "SERVER");
        cli::Session session;
        // Asked before attach is called, so the answer reflects the state the command found.
        const bool already = cli::control::attachedTo(name);
        // Clears what the check left, so a failure below is reported with attach's own code.
        session.resetErrors();
        const std::uint32_t conn = NWServer::attach(name);
        // A zero connection means the attach failed.
        if (conn == 0) cli::control::failMaybe("cannot attach to " + name, NWServer::lasterror);
        cli::Record()
            .add("server", "Server", name)
            .add("connection", "Connection", kavel::getConnectID(conn))
            .add("alreadyAttached", "Already attached", already)
            .print();
    });
}
