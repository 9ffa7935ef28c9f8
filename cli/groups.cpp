#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

namespace {
void showGroups(cli::Session& session, const std::string& name, std::uint32_t conn) {
    // The group list of an unknown user is just empty, so make sure the user exists first.
    session.requireObject(name, nwtypes::OT_USER, conn);
    const TStringList groups = kavel::getMyGroups(conn, name);
    cli::Table table({{"name", "Group"}});
    for (const auto& item : groups) table.addRow({item.text});
    table.print();
}
}  // namespace

void set_groups_command(CLI::App& app) {
    cli::addNameCommand(app, "groups", "Groups a user belongs to", "NAME", "User name", showGroups);
}
