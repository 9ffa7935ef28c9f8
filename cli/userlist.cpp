/*
 * Registers the userlist command, which lists a server's connections and who is logged in on each.
 * listUsers first collects connection numbers. Without --all they come from the server's list of
 * logged-in users; with it, every number from 1 to the server's maximum. It then prints a table,
 * and asks the server about each connection separately only when --all or --long is set.
 */
#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

using kavel::rtl::TStringList;

namespace {

struct Options {
    bool all = false;
    bool longForm = false;
    std::string server;
};

void listUsers(cli::Session& session, const Options& opts) {
    const std::uint32_t conn = cli::serverHandle(opts.server);
    const std::string server = kavel::getServerName(conn);
    // The numbers to show: the logged-in ones from the server's list, or every number the server has.
    std::vector<std::pair<std::uint16_t, std::string>> rows;
    if (opts.all) {
        NWServer::TNWServerInfo info;
        if (!NWServer::getServerStats(conn, info))
            cli::failWith("cannot read how many connections " + server + " has", NWServer::lasterror);
        // With --all, numbers run from 1 through MaxConnections, so a server reporting 250 gives
        // 250 rows, each with an empty name that the per-connection read fills in.
        for (std::uint32_t n = 1; n <= info.MaxConnections; ++n) rows.emplace_back(static_cast<std::uint16_t>(n), "");
    } else {
        session.resetErrors();
        const TStringList users = kavel::getUserList(conn, false);
        // Our own connection is always logged in, so an empty list means the server could not be read.
        if (users.empty()) cli::failWith("cannot list the connections of " + server, kavel::lasterror);
        // Each list item's object field is taken as the connection number, narrowed to 16 bits,
        // and its text as the user name.
        for (const auto& item : users) rows.emplace_back(static_cast<std::uint16_t>(item.object), item.text);
    }

    std::initializer_list<cli::Column> columns = {{"connection", "Connection", true},
                                                  {"name", "User", false, "(not logged in)"}};
    std::initializer_list<cli::Column> longColumns = {{"connection", "Connection", true},
                                                      {"name", "User", false, "(not logged in)"},
                                                      {"objectId", "Object ID"},
                                                      {"loginTime", "Login time"},
                                                      {"address", "Address"}};
    // Short mode uses two columns and long mode five; the rows added below give values in that
    // column order.
    cli::Table table(opts.longForm ? longColumns : columns);
    for (const auto& [number, listed] : rows) {
        // Only the plain listing uses the names from the server's list as they stand. Every other
        // mode makes one getConnectInfo call per connection, and the first failure stops the whole
        // listing.
        if (!opts.all && !opts.longForm) {
            table.addRow({number, listed});
            continue;
        }
        session.resetErrors();
        kavel::TNWConnectInfo info;
        if (!kavel::getConnectInfo(conn, number, info))
            cli::failWith("cannot read connection " + std::to_string(number) + " of " + server, kavel::lasterror);
        // A connection whose info carries an empty object name counts as not logged in, and its
        // name, login time and ID stay null.
        const bool loggedIn = !info.objectName.empty();
        cli::Json id;
        if (loggedIn && opts.longForm) {
            session.resetErrors();
            const std::uint32_t objectId = kavel::getObjNumber(conn, info.objectName, info.objectType);
            // An object ID of 0 is taken as a failed lookup and leaves the ID column empty.
            if (objectId != 0) id = cli::objectIdText(objectId);
        }
        const std::string address = cli::addressText(info.netAddress);
        table.addRow({number, loggedIn ? cli::Json(info.objectName) : cli::Json(), id,
                      loggedIn ? cli::dateTimeValue(info.loginTime) : cli::Json(),
                      address.empty() ? cli::Json() : cli::Json(address)});
    }
    table.print();
}

}  // namespace

void set_userlist_command(CLI::App& app) {
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "userlist", "Connections of a server and who is logged in on them");
    cmd->add_flag("--all,-a", opts->all, "Also list connections nobody is logged in on");
    cmd->add_flag("--long,-l", opts->longForm, "Also show object ID, login time and address (network:node)");
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        cli::Session session;
        listUsers(session, *opts);
    });
}
