#include "commands.h"
#include "common.h"
#include "output.h"
#include "secret.h"

#include <kavel/client/nwerrors.h>

namespace {
// The longest password the client's buffer carries whole; a longer one would be checked cut short.
constexpr std::size_t kMaxPassword = 127;
}  // namespace

void set_passcheck_command(CLI::App& app) {
    struct Options {
        std::string name;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "passcheck",
                                "Whether a password is right, read from the terminal without echo or from standard "
                                "input");
    cmd->add_option("NAME", opts->name, "User name")->required();
    cli::addServerOption(*cmd, opts->server);
    cli::addQuietOption(*cmd);
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        const auto password = cli::readSecret("Password: ");
        if (!password) throw cli::UsageError("no password given on standard input");
        if (password->size() > kMaxPassword)
            throw cli::UsageError("password is longer than " + std::to_string(kMaxPassword) + " characters");
        cli::Session session;
        const std::uint32_t conn = cli::serverHandle(opts->server);
        // A wrong password and an unknown name give the server's same code; only the first is a "no".
        session.requireType(name, conn);
        session.resetErrors();
        const bool valid = kavel::nwPassCheck(conn, name, *password);
        if (!valid && kavel::lasterror != static_cast<std::int32_t>(nwerr::FAILURE))
            cli::failWith("the password of " + name + " could not be checked", kavel::lasterror, name);
        cli::answer(cli::Record().add("name", "User", name).add("answer", "Password valid", valid), valid);
    });
}
