#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "trustee_support.h"

using namespace kavel::rtl;

// Implements "tlist": lists every group and user that has a trustee assignment on exactly the
// given directory. The bindery calls give no list per directory, so each object's own assignments
// are fetched and searched for the path. Groups are listed before users.
void set_tlist_command(CLI::App& app) {
    struct Options {
        std::string path, server;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "tlist", "The users and groups that are trustees of a directory");
    cmd->add_option("PATH", o->path, "VOLUME:DIRECTORY or SERVER/VOLUME:DIRECTORY")->required();
    cli::bindery::addServerOption(*cmd, o->server);
    cmd->callback([o] {
        namespace b = cli::bindery;
        const b::VolumePath path = b::parseVolumePath(o->path);
        cli::Session session;
        // serverOf picks the server from --server or from a SERVER/ prefix in PATH.
        const b::Target target = b::connect(session, b::serverOf(o->server, path));
        // Each user's and group's own trustee paths are asked: the bindery calls know no list per directory.
        cli::Table table({{"trustee", "Trustee"}, {"type", "Type"}, {"rights", "Rights"}});
        for (const std::uint16_t type : {nwtypes::OT_USER_GROUP, nwtypes::OT_USER}) {
            for (const auto& object : kavel::getBinderyList(target.conn, type)) {
                const auto assignments = cli::trustees::assignmentsOf(target, object.text);
                // The match is an exact text compare, so path.full() must have the same upper-case
                // VOL:DIR form as Assignment::path. Rights that reach the directory from a parent
                // level are not listed.
                if (const auto* a = cli::trustees::at(assignments, path.full()))
                    table.addRow({object.text, b::kindName(type), "[" + a->rights + "]"});
            }
        }
        table.print();
    });
}
