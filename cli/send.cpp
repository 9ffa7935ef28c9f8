#include "commands.h"
#include "common.h"
#include "output.h"
#include "text.h"

using kavel::rtl::TStringList;

namespace {

// A broadcast travels in a 128-byte buffer with its terminating zero.
constexpr std::size_t kMaxMessage = nwrec::MESSAGE_SIZE - 1;

// What happened to the message at one connection.
struct Delivery {
    std::uint16_t number = 0;
    std::string user;    // who is logged in there; empty for nobody
    bool sent = false;
    std::string reason;  // why not, in the user's terms
    std::int32_t code = 0;
};

// Why a connection did not take a message. The server gives one "no" for several causes, so the
// connection is looked at to tell them apart.
void explain(std::uint32_t conn, const std::string& server, Delivery& d) {
    const std::string where = "connection " + std::to_string(d.number);
    NWServer::TNWServerInfo stats;
    if (NWServer::getServerStats(conn, stats) && d.number > stats.MaxConnections) {
        d.reason = where + " is beyond the " + std::to_string(stats.MaxConnections) + " connections of " + server;
        return;
    }
    kavel::lasterror = 0;
    kavel::TNWConnectInfo info;
    if (!kavel::getConnectInfo(conn, d.number, info)) {
        d.code = kavel::lasterror;
        d.reason = "no " + where + " on " + server;
        return;
    }
    d.user = info.objectName;
    if (!info.objectName.empty())
        d.reason = info.objectName + " still has an unread message or takes no messages (" + where + ")";
    else if (cli::addressText(info.netAddress).empty())
        d.reason = where + " of " + server + " is not in use";
    else
        d.reason = "nobody is logged in on " + where + " of " + server;
}

Delivery deliver(std::uint32_t conn, const std::string& server, std::uint16_t number, const std::string& user,
                 const std::string& message) {
    Delivery d{number, user, false, {}, 0};
    kavel::lasterror = 0;
    d.sent = kavel::broadcastToConn(conn, number, message);
    if (d.sent) {
        // Who got it, when the connection was named by number.
        kavel::TNWConnectInfo info;
        if (d.user.empty() && kavel::getConnectInfo(conn, number, info)) d.user = info.objectName;
        return d;
    }
    if (kavel::lasterror != 0) {
        d.code = kavel::lasterror;
        d.reason = "the message could not be sent to connection " + std::to_string(number) + " of " + server;
        return d;
    }
    explain(conn, server, d);
    return d;
}

// The results one by one; the command fails when the message reached no connection.
void report(const std::vector<Delivery>& results) {
    const Delivery* failed = nullptr;
    bool any = false;
    for (const auto& d : results) {
        any = any || d.sent;
        if (!d.sent && failed == nullptr) failed = &d;
    }
    if (!any && failed != nullptr) {
        std::string text = failed->reason;
        for (const auto& d : results)
            if (&d != failed) text += "; " + d.reason;
        cli::failWith(text, failed->code, failed->user);
    }
    cli::Table table({{"connection", "Connection", true}, {"name", "User"}, {"sent", "Sent"}, {"reason", "Why not"}});
    for (const auto& d : results)
        table.addRow({d.number, d.user.empty() ? cli::Json() : cli::Json(d.user), d.sent,
                      d.reason.empty() ? cli::Json() : cli::Json(d.reason)});
    table.print();
}

}  // namespace

void set_send_command(CLI::App& app) {
    struct Options {
        std::string user;
        std::string message;
        std::uint16_t conn = 0;
        bool console = false;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "send",
                                "Send a one-line message: send USER MESSAGE, send --conn N MESSAGE, "
                                "send --console MESSAGE");
    // The words land in USER and MESSAGE in their order; which of them is the message depends on the options,
    // so the callback sorts them out.
    auto* userOption = cmd->add_option("USER", opts->user,
                                       "User to reach on every connection the user is logged in on "
                                       "(left out with --conn and --console)");
    auto* messageOption =
        cmd->add_option("MESSAGE", opts->message, "The message, at most 127 bytes in the network's code page");
    auto* connOption = cmd->add_option("--conn,-c", opts->conn, "Send to this connection number of the server")
                           ->check(cli::connectionNumber())
                           ->option_text("N");
    auto* consoleOption = cmd->add_flag("--console", opts->console, "Show the message on the server console");
    connOption->excludes(consoleOption);
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts, connOption, userOption, messageOption] {
        const bool toUser = connOption->count() == 0 && !opts->console;
        const std::size_t words = userOption->count() + messageOption->count();
        if (toUser && words != 2)
            throw cli::UsageError("give the user and the message (quote a message of several words)");
        if (!toUser && words != 1)
            throw cli::UsageError("give only the message with --conn or --console (quote a message of several words)");
        // Everything is checked and converted before anything is sent, so that a refusal never comes after
        // a delivery and a retrying script does not send twice.
        const std::string message = cli::text::toNetwork(toUser ? opts->message : opts->user, "MESSAGE");
        if (message.find_first_not_of(" \t") == std::string::npos)
            throw cli::UsageError("the message is empty", "MESSAGE");
        if (message.size() > kMaxMessage)
            throw cli::UsageError("message is longer than " + std::to_string(kMaxMessage) +
                                      " bytes in the network's code page (" + cli::text::codePage() + ")",
                                  "MESSAGE");
        const std::string user = toUser ? cli::binderyName(opts->user, "USER") : std::string();

        cli::Session session;
        const std::uint32_t conn = cli::serverHandle(opts->server);
        const std::string server = kavel::getServerName(conn);
        session.resetErrors();
        if (opts->console) {
            if (!kavel::broadcastToConsole(conn, message))
                cli::failWith("the console of " + server + " did not take the message", kavel::lasterror);
            cli::Record().add("to", "Sent to", "console").add("server", "Server", server).add("message", "Message", message).print();
            return;
        }
        if (!toUser) {
            report({deliver(conn, server, opts->conn, {}, message)});
            return;
        }
        session.requireObject(user, nwtypes::OT_USER, conn);
        session.resetErrors();
        const TStringList users = kavel::getUserList(conn, false);
        if (users.empty()) cli::failWith("cannot list the connections of " + server, kavel::lasterror);
        std::vector<Delivery> results;
        for (const auto& item : users)
            if (item.text == user) results.push_back(deliver(conn, server, static_cast<std::uint16_t>(item.object), user, message));
        if (results.empty()) throw cli::Failure(user + " is not logged in on " + server, 0, user);
        report(results);
    });
}
