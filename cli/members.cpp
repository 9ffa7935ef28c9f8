#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_members_command(CLI::App& app) {
    cli::addNameCommand(app, "members", "Members of a group, everyone included", "GROUP", "Group name",
                        [](cli::Session& session, const std::string& group, std::uint32_t conn) {
                            // Reading the member list records nothing for a group that does not exist, so ask
                            // for the group first: an empty list then really is an empty group.
                            session.requireObject(group, nwtypes::OT_USER_GROUP, conn);
                            // The one asking is a member like any other.
                            const TStringList members = kavel::getMemberList(conn, group, true);
                            cli::Table table({{"name", "Member"}});
                            for (const auto& item : members) table.addRow({item.text});
                            table.print();
                        });
}
