/*
 * Text, date and name helpers used across the model. Case helpers fold each byte with
 * std::toupper. DateTime converts to and from a seconds count through the civil day-number
 * functions, and formats and parses one fixed text layout. A lenient reader keeps stored fields as
 * they are. matchWild is a single-pass wildcard matcher whose behaviour is set by WildRules.
 */
#include "model/types.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

#include <kavel/client/civil.h>

namespace emu {

// Bytes are cast to unsigned char before toupper, since passing a negative char to it is
// undefined.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The length check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// ---- dates

namespace {

// Rounds toward negative infinity where plain division truncates toward zero: floorDiv(-1, 86400)
// is 0 - 1 = -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int daysInMonth(int year, int month) { return civil::daysInMonth(year, month); }

// No validity check is made; out-of-range fields are simply added in as they stand.
std::int64_t DateTime::toSeconds() const {
    return civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

DateTime DateTime::fromSeconds(std::int64_t s) {
    DateTime t;
    // Flooring keeps rest in 0..86399 for negative s as well: s = -1 gives days -1 and rest 86399,
    // that is 23:59:59 on the day before 1970-01-01.
    const std::int64_t days = floorDiv(s, 86400);
    const std::int64_t rest = s - days * 86400;
    const civil::Date date = civil::civilFromDays(days);
    t.year = static_cast<int>(date.year);
    t.month = static_cast<int>(date.month);
    t.day = static_cast<int>(date.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

DateTime DateTime::hostNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r is the reentrant POSIX form, so concurrent callers do not share a static tm.
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets below.
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int DateTime::weekday() const {
    if (!valid()) return 0;
    const std::int64_t days = civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // days % 7 lies in -6..6 for dates on either side of 1970, and +11 keeps it non-negative: day
    // 0 gives 11 % 7 = 4 (Thursday), and day -1 gives 3 (Wednesday).
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool DateTime::valid() const {
    // Seconds stop at 59, so a leap-second reading is not valid.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::string DateTime::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS, exactly.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t pos, std::size_t len, int& out) {
        const char* first = text.data() + pos;
        const auto [ptr, ec] = std::from_chars(first, first + len, out);
        // Every character of the field must be consumed, so "20 3" fails. A sign that from_chars
        // accepts ends up as a negative number, which valid() then rejects.
        return ec == std::errc{} && ptr == first + len;
    };
    DateTime t;
    // valid() also rejects a date that only looks right: in "2023-02-30 00:00:00" the day 30
    // exceeds daysInMonth(2023, 2) = 28.
    if (!number(0, 4, t.year) || !number(5, 2, t.month) || !number(8, 2, t.day) || !number(11, 2, t.hour) ||
        !number(14, 2, t.minute) || !number(17, 2, t.second) || !t.valid())
        return std::nullopt;
    return t;
}

DateTime DateTime::fields(std::string_view text) {
    // Digit runs in order; whatever is missing stays 0.
    int values[6] = {};
    std::size_t field = 0;
    bool inNumber = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // Once a value reaches 100000, further digits are dropped, so a field stops at 999999
            // and cannot overflow. Digit runs past the sixth are ignored, and "1993-7-4" gives
            // 1993, 7, 4, 0, 0, 0.
            if (field < 6 && values[field] < 100000) values[field] = values[field] * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            ++field;
            inNumber = false;
        }
    }
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

// ---- names

bool matchWild(std::string_view pattern, std::string_view name, const WildRules& rules) {
    // Case is folded only when the rules ask for it; with question off, a '?' falls through to
    // same() and matches only a literal '?'.
    const auto fold = [&](char c) { return rules.ignoreCase ? std::toupper(static_cast<unsigned char>(c)) : c; };
    const auto same = [&](char a, char b) { return fold(a) == fold(b); };
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // A star first matches nothing; its pattern and name positions are remembered for
        // backtracking.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && ((rules.question && pattern[p] == '?') || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() &&
           (pattern[p] == '*' || (rules.question && rules.trailingQuestionMatchesNone && pattern[p] == '?')))
        ++p;
    return p == pattern.size();
}

// Default rules: '?' is a wildcard, a trailing '?' must match a character, and case counts.
bool matchPattern(std::string_view pattern, std::string_view name) { return matchWild(pattern, name, {}); }

}  // namespace emu
