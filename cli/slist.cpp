#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

namespace {
void showServerList(cli::Session&) {
    const TStringList servers = kavel::sList();
    cli::Table table({{"name", "Server"}, {"objectId", "Object ID"}});
    for (const auto& item : servers) table.addRow({item.text, cli::objectIdText(item.object)});
    table.print();
}
}  // namespace

void set_slist_command(CLI::App& app) {
    cli::addSessionCommand(app, "slist", "File servers the primary server knows", showServerList);
}
