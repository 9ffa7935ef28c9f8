/*
 * Registers the "conn" command, which reports one connection of a server: who holds it, its
 * address, login time and traffic counters. The callback resolves the server handle and then picks
 * the connection number, taken from N or, when N is absent, from the server as this workstation's
 * own number. It then reads the connection info and the usage statistics, in that order, and
 * prints them as one record. A slot whose address and object name are both blank is reported as
 * not in use, and its statistics are never read.
 */
#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

void set_conn_command(CLI::App& app) {
    struct Options {
        std::uint16_t number = 0;
        std::string server;
    };
    // The options live in a shared object so the callback, which runs after parsing, sees the
    // values CLI11 wrote into them.
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "conn", "Information and usage statistics of a connection of a server");
    auto* numberOption = cmd->add_option("N", opts->number, "Connection number (default: this workstation's)")
                             ->check(cli::connectionNumber());
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts, numberOption] {
        cli::Session session;
        // Usage statistics pass their handle on as given, so name the connection ourselves.
        const std::uint32_t conn = cli::serverHandle(opts->server);
        const std::string server = kavel::getServerName(conn);
        // Clears earlier error codes so each lasterror reported below belongs to the call that
        // just failed.
        session.resetErrors();
        std::uint16_t number = opts->number;
        // count() rather than number == 0 decides the default, so only an absent N falls back to
        // the workstation's own connection number.
        if (numberOption->count() == 0) {
            number = kavel::getConnectID(conn);
            // A number of 0 from getConnectID counts as a failure, and lasterror gives the code.
            if (number == 0) cli::failWith("cannot read this workstation's connection number on " + server,
                                           kavel::lasterror);
        }
        const std::string which = "connection " + std::to_string(number) + " of " + server;
        kavel::TNWConnectInfo info;
        if (!kavel::getConnectInfo(conn, number, info))
            cli::failWith("cannot read " + which, kavel::lasterror, std::to_string(number));
        // A slot no station holds answers with blanks; that is no connection to describe.
        const std::string address = cli::addressText(info.netAddress);
        if (address.empty() && info.objectName.empty())
            throw cli::Failure(which + " is not in use", 0, std::to_string(number));
        kavel::TNWConnUsage usage;
        if (!kavel::getConnUsageStats(conn, number, usage))
            cli::failWith("cannot read the statistics of " + which, kavel::lasterror, std::to_string(number));
        // Tree, user, type and login time print as null when the fields behind them are blank; a
        // slot with an address but no object name shows only its address and counters.
        cli::Record()
            .add("connection", "Connection", info.connNumber)
            .add("server", "Server", info.serverName)
            .add("tree", "Tree", info.treeName.empty() ? cli::Json() : cli::Json(info.treeName))
            .add("name", "User", info.objectName.empty() ? cli::Json() : cli::Json(info.objectName))
            .add("type", "Type", info.objectName.empty() ? cli::Json() : cli::Json(cli::typeName(info.objectType)))
            .add("address", "Address", address)
            .add("loginTime", "Login time", info.objectName.empty() ? cli::Json() : cli::dateTimeValue(info.loginTime))
            .add("bytesRead", "Bytes read", usage.bytesRead)
            .add("bytesWritten", "Bytes written", usage.bytesWritten)
            .add("requests", "Requests", usage.requestPackets)
            .print();
    });
}
