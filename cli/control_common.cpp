/*
 * Implements the helpers that the drive and server-control commands share: wrappers that forward
 * to cli's server option and failure reporting, a password prompt without echo, drive-letter
 * parsing and a bounded decimal parser. readPassword saves the terminal state in a variable at
 * file scope. The signal handler reads that same variable back, so the terminal is restored
 * whether the read ends normally or by SIGINT, SIGTERM, SIGHUP or SIGQUIT.
 */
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
    return cli::addServerOption(cmd, server, what);
}

void failWith(const std::string& what, std::int32_t code) { cli::failWith(what, code); }

void failMaybe(const std::string& what, std::int32_t code) { cli::failWith(what, code); }

namespace {

termios savedTerminal;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// An interrupted prompt must not leave the user's terminal without echo.
void restoreTerminalAndRaise(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    // Resetting to the default action before raising makes the re-raised signal end the process as
    // it would have done without this handler.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::optional<std::string> readLine() {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    // A trailing carriage return from CRLF input is dropped, so "secret\r\n" yields "secret".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> readPassword() {
    // When stdin is not a terminal, or its state cannot be read, the line is read as it comes,
    // with no prompt and no change to echo.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readLine();
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The handlers are installed before echo is turned off, so a signal at any point after that
    // restores the saved state.
    for (int sig : kSignals) std::signal(sig, restoreTerminalAndRaise);
    // TCSAFLUSH discards anything typed before the prompt, so it cannot end up in the password.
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
    // "F:" is cut to "F"; a lone letter in either case is then uppercased, while "FF", "" or "1"
    // fall through to the usage error.
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    if (letter.size() == 1) {
        const char c = UpCase(letter[0]);
        if (c >= 'A' && c <= 'Z') return c;
    }
    throw UsageError("not a drive letter: '" + std::string(text) + "' (A: to Z:)");
}

std::optional<std::uint32_t> decimal(std::string_view text) {
    // Ten digits is the most a 32-bit value needs, and only digits pass, so stoull cannot fail
    // here; the check below then rejects 4294967296 through 9999999999.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(text));
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace cli::control
