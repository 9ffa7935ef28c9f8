#include "control_common.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include <kavel/client/result.h>
#include <kavel/client/nwerrors.h>

using namespace kavel::rtl;

namespace cli::control {

CLI::Option* addServerOption(CLI::App& cmd, std::string& server, const std::string& what) {
    return cmd.add_option("-S,--server", server, what + " (default: the primary server)");
}

bool attachedTo(const std::string& server) {
    const TStringList servers = kavel::getConnectedServerList();
    return servers.indexOf(server) >= 0;
}

ServerConnection::ServerConnection(Session& session, const std::string& name) {
    if (name.empty()) {
        name_ = kavel::getServerName(0);
        return;
    }
    name_ = binderyName(name, "server");
    const bool attached = attachedTo(name_);
    session.resetErrors();
    handle_ = NWServer::getServerHandle(name_);
    if (handle_ == 0) {
        session.checkServer("getServerHandle");
        failWithText("getServerHandle", "no connection to " + name_);
    }
    opened_ = !attached;
}

ServerConnection::~ServerConnection() {
    if (opened_) NWServer::closeConnection(handle_);
}

void failWith(const std::string& what, std::int32_t code) {
    std::string text = what + " (" + kavel::lastErrorText(code);
    const std::string_view meaning = nwerr::text(static_cast<std::uint32_t>(code));
    if (!meaning.empty()) text += " " + std::string(meaning);
    throw Failure(text + ")");
}

void failMaybe(const std::string& what, std::int32_t code) {
    if (code != 0) failWith(what, code);
    throw Failure(what);
}

bool confirm(const std::string& question, bool yes) {
    if (yes) return true;
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES" || answer == "Yes";
}

namespace {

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

}  // namespace

std::optional<std::string> readPassword() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readLine();
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    for (int sig : kSignals) std::signal(sig, restoreTerminalAndRaise);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << "Password: " << std::flush;
    auto password = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    std::cerr << '\n';
    return password;
}

char driveLetter(std::string_view text) {
    std::string_view letter = text;
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() == 1) {
        const char c = UpCase(letter[0]);
        if (c >= 'A' && c <= 'Z') return c;
    }
    throw UsageError("not a drive letter: '" + std::string(text) + "' (A: to Z:)");
}

std::optional<std::uint32_t> decimal(std::string_view text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(text));
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace cli::control
