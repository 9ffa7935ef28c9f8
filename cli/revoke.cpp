/*
 * Removes one trustee assignment of a user or group from a directory, and the path may name its
 * own server. The assignment for that exact path is looked up first, so a missing one fails with
 * the client's text for NO_SUCH_TRUSTEE. Its rights are kept so that the output shows what was
 * removed, or with --dry-run what would be.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "trustee_support.h"

using namespace kavel::rtl;

void set_revoke_command(CLI::App& app) {
    struct Options {
        std::string path, name, server;
        bool yes = false, dryRun = false;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "revoke", "Remove a user's or group's trustee assignment from a directory");
    cmd->add_option("PATH", o->path, "VOLUME:DIRECTORY or SERVER/VOLUME:DIRECTORY")->required();
    cmd->add_option("NAME", o->name, "User or group")->required();
    cli::bindery::addServerOption(*cmd, o->server);
    cli::bindery::addConfirmOptions(*cmd, o->yes, o->dryRun);
    cmd->callback([o] {
        namespace b = cli::bindery;
        const b::VolumePath path = b::parseVolumePath(o->path);
        const std::string name = cli::binderyName(o->name, "NAME");
        cli::Session session;
        // Which server is used, the one given with -S or the one in the path, is decided by
        // serverOf.
        const b::Target target = b::connect(session, b::serverOf(o->server, path));
        b::requireType(target, name);
        const auto assignments = cli::trustees::assignmentsOf(target, name);
        // Only an assignment at this exact full path counts.
        const auto* assignment = cli::trustees::at(assignments, path.full());
        if (!assignment)
            throw cli::Failure(name + " is no trustee of " + path.full() + " on " + target.server + " (" +
                               kavel::lastErrorText(static_cast<std::int32_t>(nwerr::NO_SUCH_TRUSTEE)) + ")");
        // The rights are captured before the delete, so the output can still name them afterwards.
        const std::string rights = "[" + assignment->rights + "]";
        // A dry run skips both the prompt and the delete but keeps every check above.
        if (!o->dryRun) {
            b::confirmOrStop("Remove " + name + " " + rights + " from " + path.full() + " on " + target.server + "?",
                             o->yes);
            b::resetCodes();
            if (!NwProp::deleteTrusteeRight(target.conn, name, "", path.full()))
                b::failProp("cannot remove " + name + " from " + path.full() + " on " + target.server);
        }
        cli::Record()
            .add("path", "Path", target.server + "/" + path.full())
            .add("trustee", "Trustee", name)
            .add("rights", o->dryRun ? "Would remove" : "Removed", rights)
            .print();
    });
}
