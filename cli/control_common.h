// What the drive and server-control commands share: the server a command acts on (-S), questions before
// anything destructive, passwords read without echo, drive letters, and failures told in the user's terms
// with NetWare's code.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common.h"

namespace cli::control {

// Adds -S/--server to a command.
CLI::Option* addServerOption(CLI::App& cmd, std::string& server, const std::string& what);

// The connection to the server a command acts on: the primary one when no name is given. A server this
// workstation was not attached to is attached for the command and detached again when it ends.
class ServerConnection {
public:
    ServerConnection(Session& session, const std::string& name);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    std::uint32_t handle() const { return handle_; }
    const std::string& name() const { return name_; }

private:
    std::uint32_t handle_ = 0;
    std::string name_;
    bool opened_ = false;
};

// Whether the server is one this workstation is attached to now.
bool attachedTo(const std::string& server);

// "what (89FC no such object)": a failure in the user's terms with the code behind it.
[[noreturn]] void failWith(const std::string& what, std::int32_t code);
// As failWith when code is not 0, else the text alone.
[[noreturn]] void failMaybe(const std::string& what, std::int32_t code);

// Asks question on the terminal; yes answers it beforehand. Without a terminal the answer is No.
bool confirm(const std::string& question, bool yes);

// A password typed without echo, or the first line of standard input when that is no terminal.
std::optional<std::string> readPassword();

// "F", "f" or "F:" as the letter F; anything else is a usage error.
char driveLetter(std::string_view text);

// A number of 1 to 65535 for --count and connection numbers, a checked decimal for parameters.
std::optional<std::uint32_t> decimal(std::string_view text);

}  // namespace cli::control
