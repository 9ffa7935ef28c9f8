#include "commands.h"
#include "common.h"
#include "output.h"
#include "secret.h"

namespace {
// The longest password the client's buffer carries whole; a longer one would be checked cut short.
constexpr std::size_t kMaxPassword = 127;
}  // namespace

void set_passcheck_command(CLI::App& app) {
    struct Options {
        std::string name;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "passcheck",
                                "Check a password, read from the terminal without echo or from standard input");
    cmd->add_option("NAME", opts->name, "User name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        const auto password = cli::readSecret("Password: ");
        if (!password) throw cli::UsageError("no password given on standard input");
        if (password->size() > kMaxPassword)
            throw cli::UsageError("password is longer than " + std::to_string(kMaxPassword) + " characters");
        cli::Session session;
        session.resetErrors();
        if (!kavel::nwPassCheck(0, name, *password)) {
            session.checkKavel("nwPassCheck");
            cli::failWithText("nwPassCheck", "password not accepted");
        }
        cli::Record().add("name", "User", name).add("valid", "Password valid", true).print();
    });
}
