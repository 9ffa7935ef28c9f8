#include "commands.h"
#include "common.h"
#include "output.h"

void set_preferred_command(CLI::App& app) {
    struct Options {
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "preferred", "Make a server the preferred (primary) one");
    cmd->add_option("SERVER", opts->server, "Server name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->server, "SERVER");
        cli::Session session;
        session.resetErrors();
        std::uint32_t conn = 0;
        if (!kavel::setPreferredServer(name, conn)) {
            session.checkKavel("setPreferredServer");
            cli::failWithText("setPreferredServer", name + " was not made the preferred server");
        }
        cli::Record()
            .add("server", "Preferred server", name)
            .add("handle", "Connection handle", conn != 0 ? cli::Json(conn) : cli::Json())
            .print();
    });
}
