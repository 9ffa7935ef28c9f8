// What the bindery and trustee commands share: the server they act on (-S/--server), messages that name the
// object and the server with NetWare's code, confirmation of destructive changes, rights letters, and paths.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include <kavel/bindery/NwProp.h>
#include <kavel/client/result.h>
#include <kavel/client/nwerrors.h>

#include "common.h"

namespace cli::bindery {

// -S/--server NAME on a command.
void addServerOption(CLI::App& cmd, std::string& server);
// --yes and --dry-run on a command that deletes or removes.
void addConfirmOptions(CLI::App& cmd, bool& yes, bool& dryRun);

// The server a command acts on: the named one (attached when need be), else the primary one.
struct Target {
    std::uint32_t conn = 0;
    std::string server;
};
Target connect(Session& session, const std::string& serverOption);

// Ends the command with "what (CODE)", the code being NwProp's (or unit kavel's) last failure; "what" alone
// when neither unit kept one.
[[noreturn]] void failProp(const std::string& what);
[[noreturn]] void failKavel(const std::string& what);
// Clears both units' codes before the calls whose failure is to be reported.
void resetCodes();

// "user", "group", … for a type code; the code in hexadecimal for a kind without a name.
std::string kindName(std::uint16_t type);
// The type of an existing object; ends the command with "no object NAME on SERVER (89FC)".
std::uint16_t requireType(const Target& target, const std::string& name);
// An existing object of that type; ends the command with "no user NAME on SERVER (89FC)".
std::uint32_t requireObject(const Target& target, const std::string& name, std::uint16_t type);
// Ends the command when the object is not of the wanted kind: "EVERYONE is a group, not a user".
void requireKind(const std::string& name, std::uint16_t type, std::uint16_t wanted);

// Asks question on the terminal; --yes answers it; with no terminal the answer is No.
bool confirm(const std::string& question, bool yes);
// Ends the command without change when the user does not confirm.
void confirmOrStop(const std::string& question, bool yes);

// Rights letters S R W C E M F A (any case, in any order) or ALL; UsageError for anything else.
NwProp::TNWTrusteeRights parseRights(std::string_view letters);
std::string rightsLetters(std::uint16_t bits);  // "[SRWCEMFA]" with a blank for each missing right

// A path as the commands take it: VOL:DIR\SUB, or SERVER/VOL:DIR\SUB naming the server itself.
struct VolumePath {
    std::string server;  // empty when the path names none
    std::string volume;  // with ":"
    std::string path;    // below the volume, "\"-separated, no leading or trailing "\"
    std::string full() const { return volume + path; }
};
VolumePath parseVolumePath(std::string_view text);  // UsageError for a path without a volume
// The server named by -S or, failing that, by the path.
std::string serverOf(const std::string& serverOption, const VolumePath& path);

// Creates a user or group with NetWare's usual security and prints what was made.
void createObject(const Target& target, const std::string& name, std::uint16_t type, const std::string& fullName,
                  const std::string& password);
// Deletes a user or group after confirmation (or shows what --dry-run would delete).
void deleteObject(const Target& target, const std::string& name, std::uint16_t type, bool yes, bool dryRun);

// A password asked twice without echo; UsageError when the two differ or it does not fit the client.
std::string newPassword(const std::string& prompt);

}  // namespace cli::bindery
