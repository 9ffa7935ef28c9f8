#include "secret.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

namespace cli {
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

std::optional<std::string> readSecret(const std::string& prompt) {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readLine();
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    for (int sig : kSignals) std::signal(sig, restoreTerminalAndRaise);
    // Echo goes off before the prompt shows, so nothing typed in answer to it can appear on the screen.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << prompt << std::flush;
    auto secret = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    std::cerr << '\n';
    return secret;
}

}  // namespace cli
