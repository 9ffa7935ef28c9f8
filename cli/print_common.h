// What the print commands share: the server a command works on, queues and jobs named the way a user types
// them, and printer ports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kavel/print/NWprint.h>

#include "common.h"
#include "output.h"

namespace cli::print {

using kavel::rtl::TDateTime;

// -S/--server on a print command; empty means the primary server.
CLI::Option* addServerOption(CLI::App& cmd, std::string& server);

// The connection to the named server (attaching when needed), or 0 for the primary one.
std::uint32_t serverConnection(Session& session, const std::string& server);

// The name of the server behind conn, for messages.
std::string serverNameOf(std::uint32_t conn);

// Ends the command with text and NetWare's code: "no print queue X on FS3 (89FC)".
[[noreturn]] void failWithCode(const std::string& text, std::int32_t code);

// Clears the error slots of units kavel and NWprint.
void resetErrors(Session& session);

// Ends the command unless the server has a print queue of that name.
void requireQueue(Session& session, std::uint32_t conn, const std::string& queue);

// LPT1 … LPT9, or a bare 1 … 9: the client's device number. Anything else is a usage error.
std::uint8_t deviceNumber(std::string_view text);

// A job number as a user types it: decimal 1 … 4294967294.
std::uint32_t jobNumber(std::string_view text);

// The job, read; ends the command when it cannot be.
NWprint::TNWQueueJobInfo readJob(std::uint32_t conn, const std::string& queue, std::uint32_t number);

// Dates as every command shows them.
std::string dateTimeText(TDateTime value);

}  // namespace cli::print
