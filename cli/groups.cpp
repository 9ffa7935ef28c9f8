#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_groups_command(CLI::App& app) {
    struct Options {
        std::string name;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "groups", "Groups a user belongs to");
    cmd->add_option("NAME", opts->name, "User name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        cli::Session session;
        // The group list of an unknown user is just empty, so make sure the user exists first.
        session.requireObject(name, nwtypes::OT_USER);
        const TStringList groups = kavel::getMyGroups(0, name);
        cli::Table table({{"name", "Group"}});
        for (const auto& item : groups) table.addRow({item.text});
        table.print();
    });
}
