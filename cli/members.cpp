#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_members_command(CLI::App& app) {
    auto withSelf = std::make_shared<bool>(false);
    auto* cmd = cli::addNameCommand(
        app, "members", "Members of a group", "GROUP", "Group name",
        [withSelf](cli::Session& session, const std::string& group) {
            // Reading the member list records nothing for a group that does not exist, so ask for the group
            // first: an empty list then really is an empty group.
            session.requireObject(group, nwtypes::OT_USER_GROUP);
            const TStringList members = kavel::getMemberList(0, group, *withSelf);
            cli::Table table({{"name", "Member"}});
            for (const auto& item : members) table.addRow({item.text});
            table.print();
        });
    cmd->add_flag("--with-self", *withSelf, "Keep the logged-in user in the list");
}
