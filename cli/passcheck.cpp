#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>

#include "commands.h"
#include "common.h"
#include "output.h"

namespace {

// The longest password the client's buffer carries whole; a longer one would be checked cut short.
constexpr std::size_t kMaxPassword = 127;

termios savedTerminal;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// An interrupted prompt must not leave the user's terminal without echo.
void restoreTerminalAndRaise(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::optional<std::string> readLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The password typed at the terminal without echo, or the first line of standard input when that is not a
// terminal. Passwords are never taken from the command line, where other users could see them.
std::optional<std::string> readPassword() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readLine();
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    for (int sig : kSignals) std::signal(sig, restoreTerminalAndRaise);
    // Echo goes off before the prompt shows, so nothing typed in answer to it can appear on the screen.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << "Password: " << std::flush;
    auto password = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    std::cerr << '\n';
    return password;
}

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
        const auto password = readPassword();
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
