// What the file-system commands share: NetWare paths as users type them, the server a command acts on,
// attribute letters, and dates as the tool prints them.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/server/NWServer.h>

#include "output.h"

namespace cli {

// -S/--server is cli::addServerOption (common.h).

// A path as the client takes it: upper case, "/" after the volume's ":" turned into "\", no trailing "\"
// (the volume's root keeps its ":"). With server given and none in the path, SERVER/ goes in front.
// A path without a volume is a usage error.
std::string netwarePath(std::string_view text, const std::string& server);
// The directory part of a NetWare path ("SYS:PUBLIC" of "SYS:PUBLIC\X.TXT") and the name part.
std::string dirPart(const std::string& path);
std::string namePart(const std::string& path);
// A path ending in a name joined to a name: "SYS:" + "X" gives "SYS:X", "SYS:A" + "X" gives "SYS:A\X".
std::string joinPath(const std::string& dir, const std::string& name);
bool hasWildcard(std::string_view text);
// Whether a path names something on its volume (the volume's root included): the scan of its directory for
// its very name finds it.
bool pathExists(const std::string& path);

// A volume name as users type it (SYS or SYS:): upper case, no colon; usage error when empty or too long.
std::string volumeName(std::string_view text);

// The connection to the server a command names (0, the primary connection, for none).
std::uint32_t serverConnection(const std::string& server);

// File attributes as letters users know: Ro, S (shareable), A, X, H, Sy, T, I, Ra, Wa.
struct AttributeLetter {
    const char* code;          // as typed: RO, SH, A, X, H, SY, T, I, RA, WA
    const char* shown;         // as shown: Ro, S, A, ...
    std::uint32_t bit;
};
const std::vector<AttributeLetter>& attributeLetters();
// "[Ro-A-H-------]": read-only or Rw first, then each attribute's letters or dashes.
std::string attributeText(std::uint32_t attributes);
// The codes of the set attributes, for JSON: ["RO", "A"].
Json attributeCodes(std::uint32_t attributes);

// The attribute bits of the DOS flags.
std::uint32_t flagsToAttributes(const NWServer::TNWFileFlags& flags);

// One change of a flag command: +RO, -H, RW (= -RO), N or NORMAL (all off). nullopt for anything else.
struct AttributeChange {
    std::uint32_t set = 0;
    std::uint32_t clear = 0;
};
std::optional<AttributeChange> parseAttributeChange(std::string_view word);

// A date-time as the tool prints it, null for none (NetWare's 1 January 1980 at midnight means never set).
Json dateTimeValue(kavel::rtl::TDateTime value);

// Sizes the users give restrictions in: a number of bytes, or with K, M or G. nullopt when unreadable.
std::optional<std::int64_t> parseByteSize(std::string_view text);

}  // namespace cli
