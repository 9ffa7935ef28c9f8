#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_slist_command(CLI::App& app) {
    auto* cmd = cli::addCommand(app, "slist", "File servers the primary server knows");
    cmd->callback([] {
        cli::Session session;
        const TStringList servers = kavel::sList();
        cli::Table table({{"name", "Server"}, {"objectId", "Object ID"}});
        for (const auto& item : servers) table.addRow({item.text, cli::objectIdText(item.object)});
        table.print();
    });
}
