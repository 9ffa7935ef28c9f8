/*
 * Registers "grant", which makes a user or group a trustee of a directory with the given rights,
 * replacing any earlier assignment. Rights, path and name are all parsed before any connection is
 * made, and serverOf picks the server from -S and the path. The current assignments are read first
 * so the output can show the old rights next to the new ones. --dry-run skips only the change
 * itself.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "trustee_support.h"

using namespace kavel::rtl;

void set_grant_command(CLI::App& app) {
    struct Options {
        std::string rights, path, name, server;
        bool dryRun = false;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "grant", "Make a user or group trustee of a directory with the given rights");
    cmd->add_option("RIGHTS", o->rights, "Letters of SRWCEMFA, or ALL; they replace any earlier assignment")
        ->required();
    cmd->add_option("PATH", o->path, "VOLUME:DIRECTORY or SERVER/VOLUME:DIRECTORY")->required();
    cmd->add_option("NAME", o->name, "User or group")->required();
    cli::bindery::addServerOption(*cmd, o->server);
    cmd->add_flag("-n,--dry-run", o->dryRun, "Show the change and make none");
    cmd->callback([o] {
        namespace b = cli::bindery;
        const NwProp::TNWTrusteeRights rights = b::parseRights(o->rights);
        const b::VolumePath path = b::parseVolumePath(o->path);
        const std::string name = cli::binderyName(o->name, "NAME");
        cli::Session session;
        const b::Target target = b::connect(session, b::serverOf(o->server, path));
        const std::uint16_t type = b::requireType(target, name);
        // Only users and groups can be trustees; any other type is refused, and the message names
        // its kind.
        if (type != nwtypes::OT_USER && type != nwtypes::OT_USER_GROUP)
            throw cli::Failure(name + " is a " + b::kindName(type) + "; trustees are users and groups");
        const auto before = cli::trustees::assignmentsOf(target, name);
        // previous is null when the name has no assignment at this exact path, and Before then
        // prints as null.
        const auto* previous = cli::trustees::at(before, path.full());
        const std::uint8_t bits = NwProp::rightsByte(rights);
        if (!o->dryRun) {
            b::resetCodes();
            if (!NwProp::modifyTrusteeRights(target.conn, name, path.volume, path.path, rights))
                b::failProp("cannot make " + name + " a trustee of " + path.full() + " on " + target.server);
        }
        cli::Record()
            .add("path", "Path", target.server + "/" + path.full())
            .add("trustee", "Trustee", name)
            .add("rights", o->dryRun ? "Would get" : "Rights", "[" + NwProp::rightsText(bits) + "]")
            .add("previous", "Before", previous ? cli::Json("[" + previous->rights + "]") : cli::Json())
            .print();
    });
}
