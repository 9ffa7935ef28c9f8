#include "commands.h"
#include "common.h"
#include "output.h"

void set_ismember_command(CLI::App& app) {
    struct Options {
        std::string name;
        std::string group;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "ismember", "Whether a user is a member of a group");
    cmd->add_option("NAME", opts->name, "User name")->required();
    cmd->add_option("GROUP", opts->group, "Group name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        const std::string group = cli::binderyName(opts->group, "GROUP");
        cli::Session session;
        // The membership test answers "no" for unknown names too, so both must exist first.
        session.requireObject(name, nwtypes::OT_USER);
        session.requireObject(group, nwtypes::OT_USER_GROUP);
        cli::Record()
            .add("name", "User", name)
            .add("group", "Group", group)
            .add("member", "Member", kavel::isMember(0, name, group))
            .print();
    });
}
