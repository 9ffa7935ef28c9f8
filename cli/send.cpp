#include "commands.h"
#include "common.h"
#include "output.h"
#include "text.h"

namespace {
// A broadcast travels in a 128-byte buffer with its terminating zero.
constexpr std::size_t kMaxMessage = nwrec::MESSAGE_SIZE - 1;
}  // namespace

void set_send_command(CLI::App& app) {
    struct Options {
        std::string user;
        std::string message;
        std::uint16_t conn = 0;
        bool console = false;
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
    auto* messageOption = cmd->add_option("MESSAGE", opts->message, "The message, at most 127 bytes in the network's code page");
    auto* connOption = cmd->add_option("--conn,-c", opts->conn, "Send to this connection number of the primary server")
                           ->check(cli::connectionNumber());
    auto* consoleOption = cmd->add_flag("--console", opts->console, "Show the message on the server console");
    connOption->excludes(consoleOption);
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
        if (message.empty()) throw cli::UsageError("MESSAGE must not be empty");
        if (message.size() > kMaxMessage)
            throw cli::UsageError("message is longer than " + std::to_string(kMaxMessage) +
                                  " bytes in the network's code page (" + cli::text::codePage() + ")");
        const std::string user = toUser ? cli::binderyName(opts->user, "USER") : std::string();

        cli::Session session;
        session.resetErrors();
        cli::Record record;
        if (opts->console) {
            if (!kavel::broadcastToConsole(0, message)) {
                session.checkKavel("broadcastToConsole");
                cli::failWithText("broadcastToConsole", "the server did not take the message");
            }
            record.add("to", "Sent to", "console");
        } else if (!toUser) {
            if (!kavel::broadcastToConn(0, opts->conn, message)) {
                session.checkKavel("broadcastToConn");
                cli::failWithText("broadcastToConn",
                                  "connection " + std::to_string(opts->conn) + " did not accept the message");
            }
            record.add("to", "Sent to", "connection").add("connection", "Connection", opts->conn);
        } else {
            if (!kavel::sendLineMessage(0, user, message)) {
                // The send records no code; find out why it did not arrive.
                session.requireObject(user, nwtypes::OT_USER);
                if (!kavel::isLoggedIn(0, user)) cli::failWithText("sendLineMessage", user + " is not logged in");
                cli::failWithText("sendLineMessage", "no connection of " + user + " accepted the message");
            }
            record.add("to", "Sent to", "user").add("user", "User", user);
        }
        record.add("message", "Message", message).print();
    });
}
