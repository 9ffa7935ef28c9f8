// Secrets typed by the user: read at the terminal without echo, or as a line of standard input when that is
// not a terminal. Never taken from the command line, where other users could see them.
#pragma once

#include <optional>
#include <string>

namespace cli {

// The line typed after prompt (shown on standard error); empty optional at the end of the input.
std::optional<std::string> readSecret(const std::string& prompt);

}  // namespace cli
