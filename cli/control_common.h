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

// The connection to the server a command acts on (see cli::ServerConnection).
using cli::ServerConnection;
using cli::attachedTo;

// "what (89FC)": a failure in the user's terms with the code behind it (cli::failWith).
[[noreturn]] void failWith(const std::string& what, std::int32_t code);
// As failWith when code is not 0, else the text alone.
[[noreturn]] void failMaybe(const std::string& what, std::int32_t code);

using cli::confirm;

// A password typed without echo, or the first line of standard input when that is no terminal.
std::optional<std::string> readPassword();

// "F", "f" or "F:" as the letter F; anything else is a usage error.
char driveLetter(std::string_view text);

// A number of 1 to 65535 for --count and connection numbers, a checked decimal for parameters.
std::optional<std::uint32_t> decimal(std::string_view text);

}  // namespace cli::control
