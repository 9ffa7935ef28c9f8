#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

namespace {
void showServers(cli::Session&) {
    // The scan always ends on its end-of-list code, so the error slot says nothing here; the list is the
    // whole answer.
    const TStringList servers = kavel::getConnectedServerList();
    cli::Table table({{"server", "Server"}, {"connection", "Connection", true}});
    for (const auto& item : servers) table.addRow({item.text, item.object});
    table.print();
}
}  // namespace

void set_servers_command(CLI::App& app) {
    cli::addSessionCommand(app, "servers",
                           "Servers this workstation is attached to, with connection numbers", showServers);
}
