#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::FormatDateTime;

void set_conn_command(CLI::App& app) {
    struct Options {
        std::uint16_t number = 0;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "conn", "Information and usage statistics of a connection of the primary server");
    auto* numberOption = cmd->add_option("N", opts->number, "Connection number (default: this workstation's)")
                             ->check(cli::connectionNumber());
    cmd->callback([opts, numberOption] {
        cli::Session session;
        // Usage statistics pass their handle on as given, so name the primary connection ourselves.
        const std::uint32_t conn = kavel::getPrimaryServerID();
        session.resetErrors();
        std::uint16_t number = opts->number;
        if (numberOption->count() == 0) {
            number = kavel::getConnectID(0);
            session.checkKavel("getConnectID");
        }
        kavel::TNWConnectInfo info;
        if (!kavel::getConnectInfo(conn, number, info)) {
            session.checkKavel("getConnectInfo");
            cli::failWithText("getConnectInfo", "no information for connection " + std::to_string(number));
        }
        kavel::TNWConnUsage usage;
        if (!kavel::getConnUsageStats(conn, number, usage)) {
            session.checkKavel("getConnUsageStats");
            cli::failWithText("getConnUsageStats", "no statistics for connection " + std::to_string(number));
        }
        cli::Record()
            .add("connection", "Connection", info.connNumber)
            .add("server", "Server", info.serverName)
            .add("tree", "Tree", info.treeName)
            .add("name", "User", info.objectName)
            .add("type", "Type", cli::typeName(info.objectType))
            .add("address", "Address", info.netAddress)
            .add("loginTime", "Login time",
                 info.loginTime != 0 ? cli::Json(FormatDateTime("yyyy-mm-dd hh:nn:ss", info.loginTime)) : cli::Json())
            .add("bytesRead", "Bytes read", usage.bytesRead)
            .add("bytesWritten", "Bytes written", usage.bytesWritten)
            .add("requests", "Requests", usage.requestPackets)
            .print();
    });
}
