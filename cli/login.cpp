/*
 * Registers "login", which logs in to a named server as a named object and prints the server, the
 * user and the connection number. The server name, user name, type and password are all checked
 * before the session opens. A refused login is reported through failMaybe with
 * NWServer::lasterror.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {
// The longest password the client's buffer carries whole; a longer one would be tried cut short.
constexpr std::size_t kMaxPassword = 127;
}  // namespace

void set_login_command(CLI::App& app) {
    struct Options {
        std::string server;
        std::string user;
        std::string type = "user";
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "login",
                                "Log in to a server; the password is read from the terminal without echo or from "
                                "standard input");
    cmd->add_option("SERVER", opts->server, "Server name")->required();
    cmd->add_option("USER", opts->user, "Name to log in as")->required();
    cmd->add_option("-t,--type", opts->type, "Kind of object to log in as: " + cli::objectTypeNames())
        ->capture_default_str();
    cmd->callback([opts] {
        const std::string server = cli::binderyName(opts->server, "SERVER");
        const std::string user = cli::binderyName(opts->user, "USER");
        const std::optional<std::uint16_t> type = cli::requireTypeCode(opts->type, "--type");
        const auto password = cli::control::readPassword();
        // An empty result from readPassword means no password could be read, and the command stops
        // before any network call.
        if (!password) throw cli::UsageError("no password given on standard input");
        // 127 characters pass and 128 are refused, so a password is never sent cut short.
        if (password->size() > kMaxPassword)
            throw cli::UsageError("password is longer than " + std::to_string(kMaxPassword) + " characters");
        cli::Session session;
        session.resetErrors();
        if (!NWServer::NWLogin(server, user, *password, *type))
            cli::control::failMaybe("cannot log in to " + server + " as " + user, NWServer::lasterror);
        // The handle is looked up after the login. A handle of 0 leaves the connection field
        // absent instead of calling getConnectID with it.
        const std::uint32_t conn = NWServer::getServerHandle(server);
        cli::Record()
            .add("server", "Server", server)
            .add("user", "Logged in as", user)
            .add("connection", "Connection", conn != 0 ? cli::Json(kavel::getConnectID(conn)) : cli::Json())
            .print();
    });
}
