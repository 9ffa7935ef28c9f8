/*
 * Registers the trustees-of command, which lists every directory on a server where a named user or
 * group holds a trustee assignment, with its rights. The callback checks the name, connects,
 * confirms the object's type and prints one row per assignment, each path prefixed with the server
 * name.
 */
#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "trustee_support.h"

using namespace kavel::rtl;

void set_trustees_of_command(CLI::App& app) {
    struct Options {
        std::string name, server;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "trustees-of", "Every directory a user or group is trustee of, with its rights");
    cmd->add_option("NAME", o->name, "User or group")->required();
    cli::bindery::addServerOption(*cmd, o->server);
    cmd->callback([o] {
        namespace b = cli::bindery;
        const std::string name = cli::binderyName(o->name, "NAME");
        cli::Session session;
        const b::Target target = b::connect(session, o->server);
        const std::uint16_t type = b::requireType(target, name);
        // Any other bindery kind is refused here, before assignments are looked up, and the
        // message names the kind that was found.
        if (type != nwtypes::OT_USER && type != nwtypes::OT_USER_GROUP)
            throw cli::Failure(name + " is a " + b::kindName(type) + "; trustees are users and groups");
        cli::Table table({{"path", "Path"}, {"rights", "Rights"}});
        for (const auto& a : cli::trustees::assignmentsOf(target, name))
            table.addRow({target.server + "/" + a.path, "[" + a.rights + "]"});
        table.print();
    });
}
