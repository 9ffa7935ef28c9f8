/*
 * Makes the named server the preferred one, then prints its name with the connection handle the
 * client filled in.
 */
#include "commands.h"
#include "common.h"
#include "output.h"

void set_preferred_command(CLI::App& app) {
    auto given = std::make_shared<std::string>();
    auto* cmd = cli::addCommand(app, "preferred", "Make a server the preferred (primary) one");
    cmd->add_option("SERVER", *given, "Server name")->required();
    cmd->callback([given] {
        const std::string name = cli::binderyName(*given, "SERVER");
        cli::Session session;
        session.resetErrors();
        std::uint32_t conn = 0;
        // conn is 0 before the call; if it is still 0 afterwards, the handle is printed as an
        // empty value rather than as 0.
        if (!kavel::setPreferredServer(name, conn))
            cli::failWith(name + " was not made the preferred server", kavel::lasterror, name);
        cli::Record()
            .add("server", "Preferred server", name)
            .add("handle", "Connection handle", conn != 0 ? cli::Json(conn) : cli::Json())
            .print();
    });
}
