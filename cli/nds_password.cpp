#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "nds.h"

namespace cli::nds {

namespace {

termios shownTerminal;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// However the prompt ends, the user's terminal gets its echo back.
void showAgainAndStop(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &shownTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

class HiddenInput {
public:
    HiddenInput() {
        hidden_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &shownTerminal) == 0;
        if (!hidden_) return;
        termios quiet = shownTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        for (int sig : kInterrupts) std::signal(sig, showAgainAndStop);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~HiddenInput() {
        if (!hidden_) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &shownTerminal);
        for (int sig : kInterrupts) std::signal(sig, SIG_DFL);
        std::cerr << '\n';
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    bool prompting() const { return hidden_; }

private:
    bool hidden_ = false;
};

}  // namespace

std::optional<std::string> readSecret(const std::string& prompt) {
    // Echo goes off before the prompt shows, so nothing typed in answer can appear on the screen.
    HiddenInput input;
    if (input.prompting()) std::cerr << prompt << ": " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace cli::nds
