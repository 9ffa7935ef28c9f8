#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

namespace {
void showServerList(cli::Session&, std::uint32_t conn) {
    // The file servers a server's bindery knows; the primary server's is sList's own question.
    const TStringList servers = kavel::getBinderyList(conn, nwtypes::OT_FILE_SERVER);
    cli::Table table({{"server", "Server"}, {"objectId", "Object ID"}});
    for (const auto& item : servers) table.addRow({item.text, cli::objectIdText(item.object)});
    table.print();
}
}  // namespace

void set_slist_command(CLI::App& app) {
    cli::addServerCommand(app, "slist", "File servers a server knows", showServerList);
}
