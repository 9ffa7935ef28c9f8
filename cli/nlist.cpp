#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_nlist_command(CLI::App& app) {
    struct Options {
        std::string type;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "nlist", "Bindery objects of one type on the primary server");
    cmd->add_option("TYPE", opts->type, "One of: " + cli::listKindNames())->required();
    cmd->callback([opts] {
        const auto code = cli::listKindCode(opts->type);
        if (!code)
            throw cli::UsageError("unknown object type '" + opts->type + "'; use one of: " + cli::listKindNames());
        cli::Session session;
        // A scan ends on its first miss without a code of its own: no objects of the type is an empty list.
        const TStringList objects = kavel::getBinderyList(0, *code);
        cli::Table table({{"objectId", "Object ID"}, {"name", "Name"}});
        for (const auto& item : objects) table.addRow({cli::objectIdText(item.object), item.text});
        table.print();
    });
}
