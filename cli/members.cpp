#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_members_command(CLI::App& app) {
    struct Options {
        std::string group;
        bool withSelf = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "members", "Members of a group");
    cmd->add_option("GROUP", opts->group, "Group name")->required();
    cmd->add_flag("--with-self", opts->withSelf, "Keep the logged-in user in the list");
    cmd->callback([opts] {
        const std::string group = cli::binderyName(opts->group, "GROUP");
        cli::Session session;
        // Reading the member list records nothing for a group that does not exist, so ask for the group
        // first: an empty list then really is an empty group.
        session.requireObject(group, nwtypes::OT_USER_GROUP);
        const TStringList members = kavel::getMemberList(0, group, opts->withSelf);
        cli::Table table({{"name", "Member"}});
        for (const auto& item : members) table.addRow({item.text});
        table.print();
    });
}
