// What every area of the network model shares: object IDs, wall-clock readings, station addresses,
// broadcast modes, and the name helpers.
//
// Conventions: object IDs are in machine order here (the client hands them out high-low); bindery types are
// type numbers (1 = user), not the client's swapped codes; object, property and server names are upper case.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

using ObjectId = std::uint32_t;

// A wall-clock reading without a time zone: servers keep local time.
struct DateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    std::int64_t toSeconds() const;             // seconds since 1970-01-01 00:00 of this calendar
    static DateTime fromSeconds(std::int64_t s);
    static DateTime hostNow();                  // the host's local time
    int weekday() const;                        // 0 = Sunday; 0 for a reading that is no date
    bool valid() const;
    std::string text() const;                   // "YYYY-MM-DD HH:MM:SS"
    static std::optional<DateTime> parse(std::string_view text);
    // The fields of "YYYY-MM-DD HH:MM:SS" as they stand, whether or not they make a date: what the store
    // holds is handed on as it is, the way a server hands on the bytes it keeps.
    static DateTime fields(std::string_view text);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The last day of a month, leap years included.
int daysInMonth(int year, int month);

// The farthest a server's clock may run ahead of or behind the host's: a little over 250 years.
inline constexpr std::int64_t MAX_CLOCK_OFFSET = 8000000000;

struct StationAddress {
    std::uint32_t network = 0;
    std::array<std::uint8_t, 6> node{};
    std::uint16_t socket = 0x4003;
};

// Broadcast reception of a connection.
enum class BroadcastMode : std::uint8_t { On = 0, ServerOnly = 1, Off = 2, Stored = 3 };

// The name upper-cased (ASCII).
std::string upper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// How a wildcard pattern reads: * is any run always; ? one character unless it is ordinary; a ? at the
// end may also match nothing (as DOS reads "REPORT.??"); letters compare exactly or ignoring case.
struct WildRules {
    bool question = true;
    bool trailingQuestionMatchesNone = false;
    bool ignoreCase = false;
};
// The one wildcard matcher: backtracks only to the last star, so many stars cost no more than a few passes.
bool matchWild(std::string_view pattern, std::string_view name, const WildRules& rules);
// Matches * (any run) and ? (one character) exactly, case included.
bool matchPattern(std::string_view pattern, std::string_view name);

}  // namespace emu
