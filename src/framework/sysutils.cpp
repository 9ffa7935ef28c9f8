/*
 * Implements string, number, date and file helpers over POSIX calls. A TDateTime is a double whose
 * whole part counts days, with day kUnixDay being 1 January 1970, and whose fraction is the time
 * of day. splitDateTime and decodeAll turn a value into calendar fields, which appendFormat and
 * the Decode functions read. Scanner, scanDate and scanTime parse text back through TryEncodeDate
 * and TryEncodeTime. Formatting and parsing both read the one shared FormatSettings object, so
 * changing it changes both. The file functions wrap descriptors and stat, and convert timestamps
 * to and from the packed DOS date-time.
 */
#include <kavel/framework/sysutils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <kavel/client/civil.h>

namespace kavel::rtl {

namespace {

constexpr std::int64_t kMSecsPerDay = 86'400'000;
// 1 January 1970 as a day of TDateTime.
constexpr std::int64_t kUnixDay = 25569;
// The days of TDateTime that have a date: 1 January 1 to 31 December 9999.
constexpr std::int64_t kFirstDay = civil::daysFromCivil(1, 1, 1) + kUnixDay;
constexpr std::int64_t kLastDay = civil::daysFromCivil(9999, 12, 31) + kUnixDay;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // An empty prefix never matches, so Scanner::word fails on an empty word and leaves the
    // position unchanged.
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (toUpper(text[i]) != toUpper(prefix[i])) return false;
    return true;
}

// A TDateTime as its day and the milliseconds into that day. Rounding to the millisecond may carry into the
// next day; that day is whole part + 1 on both sides of 1899, as the fraction counts forward from the day.
bool splitDateTime(TDateTime value, std::int64_t& dayNumber, std::int64_t& msec) {
    // Non-finite values and magnitudes above 1e9 days are refused. This keeps the int64
    // conversions in range.
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return false;
    const double whole = std::trunc(value);
    dayNumber = static_cast<std::int64_t>(whole);
    // The fraction's magnitude is used, so -1.25 gives day -1 and 21,600,000 ms (06:00), the same
    // time of day as 1.25.
    msec = std::llround(std::fabs(value - whole) * static_cast<double>(kMSecsPerDay));
    // 2.9999999999 rounds to 86,400,000 ms, which carries to day 3 at 00:00.
    if (msec >= kMSecsPerDay) {
        msec -= kMSecsPerDay;
        ++dayNumber;
    }
    return true;
}

// A day and a time of day as one TDateTime; before 1899 the time is counted away from zero.
TDateTime combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Calendar fields of one TDateTime. Fields that could not be decoded stay 0.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0, dayOfWeek = 0;
};

Parts decodeAll(TDateTime value) {
    Parts p;
    std::int64_t dayNumber = 0, msec = 0;
    // A refused value gives all zeros.
    if (!splitDateTime(value, dayNumber, msec)) return p;
    p.hour = static_cast<int>(msec / 3'600'000);
    p.minute = static_cast<int>(msec / 60'000 % 60);
    p.second = static_cast<int>(msec / 1000 % 60);
    p.msec = static_cast<int>(msec % 1000);
    // Time fields are filled even when the day lies outside years 1 to 9999. The date fields and
    // weekday then stay 0, and nameAt turns that into empty names.
    if (dayNumber < kFirstDay || dayNumber > kLastDay) return p;
    const civil::Date date = civil::civilFromDays(dayNumber - kUnixDay);
    p.year = static_cast<int>(date.year);
    p.month = static_cast<int>(date.month);
    p.day = static_cast<int>(date.day);
    // Day 0 was a Saturday.
    p.dayOfWeek = static_cast<int>(((dayNumber + 6) % 7 + 7) % 7) + 1;
    return p;
}

[[noreturn]] void convertError(const char* what, std::string_view text) {
    // Every parse failure throws EConvertError quoting the whole input.
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

// ---- formatting

void appendNumber(std::string& out, int value, std::size_t digits) {
    // Pads with zeros to at least digits characters and never truncates: 7 with 2 gives "07", and
    // 123 with 2 gives "123".
    std::string n = std::to_string(value);
    if (n.size() < digits) out.append(digits - n.size(), '0');
    out += n;
}

std::string nameAt(const auto& names, int oneBased) {
    // Names are 1-based. A value of 0 or anything past the list gives an empty string.
    if (oneBased < 1 || oneBased > static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(oneBased - 1)];
}

// Whether the hour at pos is shown on a 12-hour dial: an am/pm mark follows before the next hour.
bool twelveHourDial(std::string_view fmt, std::size_t pos) {
    // Only the first unquoted a/A or h/H after the hour decides. "hh:nn am/pm" is 12-hour, while
    // "hh:nn aaa" and "hh 'am/pm'" are not.
    bool quoted = false;
    for (; pos < fmt.size(); ++pos) {
        const char c = fmt[pos];
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == 'a' || c == 'A')) {
            const std::string_view rest = fmt.substr(pos);
            return startsWithNoCase(rest, "am/pm") || startsWithNoCase(rest, "a/p") || startsWithNoCase(rest, "ampm");
        } else if (!quoted && (c == 'h' || c == 'H')) {
            return false;
        }
    }
    return false;
}

void appendFormat(std::string& out, std::string_view fmt, const Parts& t, int level) {
    const TFormatSettings& fs = FormatSettings();
    // Formats may name other formats ("c", "ddddd", "t"); a setting that names itself must not recurse forever.
    auto nested = [&](const std::string& inner) {
        // At most two nested expansions: level 0 expands into level 1 and that into level 2, where
        // a further format name writes nothing.
        if (level < 2) appendFormat(out, inner, t, level + 1);
    };
    // Holds the last letter token. Separators such as ':' leave it unchanged, so in "hh:mm" the mm
    // still follows H and means minutes.
    char lastToken = ' ';
    std::size_t i = 0;
    while (i < fmt.size()) {
        const char starter = fmt[i++];
        // Letters match case-insensitively, but repeat counts runs of the exact character written,
        // so "Mm" is two one-letter tokens.
        char token = toUpper(starter);
        if (isUpper(token)) {
            // "m" straight after an hour means minutes.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        // Consumes the rest of the run of starter and returns the run's length, starter included.
        auto repeat = [&] {
            std::size_t n = 1;
            while (i < fmt.size() && fmt[i] == starter) ++n, ++i;
            return n;
        };
        switch (token) {
            case 'Y':
                // y and yy give the last two digits; three or more letters give the full year
                // padded to four.
                if (repeat() <= 2) appendNumber(out, t.year % 100, 2);
                else appendNumber(out, t.year, 4);
                break;
            case 'M': {
                const std::size_t n = repeat();
                // m and mm give the number; mmm gives short month names and mmmm or longer gives
                // long ones.
                if (n <= 2) appendNumber(out, t.month, n);
                else out += nameAt(n == 3 ? fs.ShortMonthNames : fs.LongMonthNames, t.month);
                break;
            }
            case 'D': {
                const std::size_t n = repeat();
                // d and dd give the number, ddd and dddd the weekday names, ddddd the short date
                // format, and six or more the long one.
                if (n <= 2) appendNumber(out, t.day, n);
                else if (n == 3) out += nameAt(fs.ShortDayNames, t.dayOfWeek);
                else if (n == 4) out += nameAt(fs.LongDayNames, t.dayOfWeek);
                else nested(n == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
                break;
            }
            case 'H': {
                const std::size_t n = std::min<std::size_t>(repeat(), 2);
                int h = t.hour;
                // Looks ahead from just after the run. On a 12-hour dial, 0 shows as 12 and 13 to
                // 23 as 1 to 11.
                if (twelveHourDial(fmt, i)) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
                appendNumber(out, h, n);
                break;
            }
            case 'N': appendNumber(out, t.minute, std::min<std::size_t>(repeat(), 2)); break;
            case 'S': appendNumber(out, t.second, std::min<std::size_t>(repeat(), 2)); break;
            case 'Z': appendNumber(out, t.msec, std::min<std::size_t>(repeat(), 3)); break;
            // t expands ShortTimeFormat; tt or longer expands LongTimeFormat.
            case 'T': nested(repeat() == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat); break;
            case 'A': {
                // The match starts at the 'a' itself. The extra letters are skipped by the fixed
                // counts below, not by repeat.
                const std::string_view rest = fmt.substr(i - 1);
                const bool pm = t.hour >= 12;
                // The mark keeps the letter case the pattern writes it in.
                if (startsWithNoCase(rest, "am/pm")) {
                    // Copies the two letters from the pattern itself: at 15:00, "AM/PM" gives "PM"
                    // and "am/pm" gives "pm".
                    out += rest.substr(pm ? 3 : 0, 2);
                    i += 4;
                } else if (startsWithNoCase(rest, "a/p")) {
                    // "a/p" writes its own first or third letter.
                    out += rest[pm ? 2 : 0];
                    i += 2;
                } else if (startsWithNoCase(rest, "ampm")) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 3;
                } else if (startsWithNoCase(rest, "aaaa")) {
                    out += nameAt(fs.LongDayNames, t.dayOfWeek);
                    i += 3;
                } else if (startsWithNoCase(rest, "aaa")) {
                    out += nameAt(fs.ShortDayNames, t.dayOfWeek);
                    i += 2;
                } else {
                    // Any other a is written as itself.
                    out += starter;
                }
                break;
            }
            case 'C':
                repeat();
                nested(fs.ShortDateFormat);
                // The time is added only when hours, minutes or seconds are non-zero. Milliseconds
                // alone do not count.
                if (t.hour != 0 || t.minute != 0 || t.second != 0) {
                    out += ' ';
                    nested(fs.LongTimeFormat);
                }
                break;
            case '/': out += fs.DateSeparator; break;
            case ':': out += fs.TimeSeparator; break;
            case '\'':
            case '"': {
                // Text between matching quotes is copied as it is. An unclosed quote takes the
                // rest of the pattern.
                const std::size_t close = fmt.find(starter, i);
                const std::size_t end = close == std::string_view::npos ? fmt.size() : close;
                out += fmt.substr(i, end - i);
                i = close == std::string_view::npos ? fmt.size() : close + 1;
                break;
            }
            // Unknown letters and any other character are copied unchanged.
            default: out += starter; break;
        }
    }
}

// ---- parsing

class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) {}

    // Only spaces are skipped, before every token; a tab makes the parse fail.
    void blanks() {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    bool atEnd() {
        blanks();
        return pos_ >= s_.size();
    }
    // Up to four digits; digits counts how many were read.
    bool number(int& value, int& digits) {
        blanks();
        value = 0;
        digits = 0;
        // Reading stops after four digits, so "12345" leaves the 5 unread and the later atEnd
        // check fails.
        while (pos_ < s_.size() && digits < 4 && isDigit(s_[pos_])) {
            value = value * 10 + (s_[pos_++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    bool number(int& value) {
        int digits = 0;
        return number(value, digits);
    }
    bool character(char c) {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        blanks();
        if (!startsWithNoCase(s_.substr(pos_), w)) return false;
        pos_ += w.size();
        return true;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// The year in local time.
int currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

bool scanDate(Scanner& in, TDateTime& result) {
    const TFormatSettings& fs = FormatSettings();
    // The order comes from the first of d, m or y in ShortDateFormat: "dd/mm/yyyy" gives DMY, and
    // a format without these letters keeps MDY.
    enum class Order { MDY, DMY, YMD } order = Order::MDY;
    for (char c : fs.ShortDateFormat) {
        const char u = toUpper(c);
        if (u == 'D') order = Order::DMY;
        else if (u == 'Y') order = Order::YMD;
        if (u == 'D' || u == 'M' || u == 'Y') break;
    }
    int n1 = 0, n2 = 0, n3 = 0, firstDigits = 0, yearDigits = 0;
    // At least two numbers joined by DateSeparator are required.
    if (!in.number(n1, firstDigits) || !in.character(fs.DateSeparator) || !in.number(n2)) return false;
    int y = 0, m = 0, d = 0;
    if (in.character(fs.DateSeparator)) {
        int digits3 = 0;
        if (!in.number(n3, digits3)) return false;
        switch (order) {
            case Order::MDY: m = n1, d = n2, y = n3, yearDigits = digits3; break;
            case Order::DMY: d = n1, m = n2, y = n3, yearDigits = digits3; break;
            // For YMD, the first field's digit count decides the century handling.
            case Order::YMD: y = n1, m = n2, d = n3, yearDigits = firstDigits; break;
        }
    } else {
        // Two numbers are month and day of the current year.
        y = currentYear();
        // The current year is already complete, so no century window applies.
        yearDigits = 4;
        // A YMD order also reads two numbers as month then day.
        if (order == Order::DMY) d = n1, m = n2;
        else m = n1, d = n2;
    }
    // Only years written with at most two digits are windowed, so "0005" stays year 5.
    if (y <= 99 && yearDigits <= 2) {
        const int base = currentYear() - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        // With base 1980, 85 becomes 1985 and stays. 5 becomes 1905, which is below base, so it
        // moves to 2005. A window of 0 keeps the base's century.
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    // Month and day ranges are checked only here, by TryEncodeDate.
    return TryEncodeDate(y, m, d, result);
}

bool scanTime(Scanner& in, TDateTime& result) {
    const TFormatSettings& fs = FormatSettings();
    int h = 0, n = 0, s = 0, ms = 0;
    // Only the hour is required: "9" parses as 09:00 and "9:30" as 09:30.
    if (!in.number(h)) return false;
    if (in.character(fs.TimeSeparator)) {
        if (!in.number(n)) return false;
        if (in.character(fs.TimeSeparator)) {
            if (!in.number(s)) return false;
            if (in.character('.') && !in.number(ms)) return false;
        }
    }
    int pmOffset = -1;
    // The settings' strings are tried first, then plain AM and PM in any case.
    if (in.word(fs.TimeAMString) || in.word("AM")) pmOffset = 0;
    else if (in.word(fs.TimePMString) || in.word("PM")) pmOffset = 12;
    if (pmOffset >= 0) {
        if (h > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Hours above 12 with a mark are
        // refused.
        h = h % 12 + pmOffset;
    }
    return TryEncodeTime(h, n, s, ms, result);
}

std::tm toTm(const Parts& p) {
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // -1 lets mktime work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return tm;
}

}  // namespace

// ---- strings and numbers

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    do {
        // Digits are gathered lowest first and reversed at the end: 255 with digits 4 gives "FF",
        // padded to "FF00", then reversed to "00FF". Zero still yields one digit.
        out += kHex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // Width is clamped to 0..32, and longer values are never cut.
    const auto width = static_cast<std::size_t>(std::clamp(digits, 0, 32));
    if (out.size() < width) out.append(width - out.size(), '0');
    std::reverse(out.begin(), out.end());
    return out;
}

std::int32_t StrToInt(std::string_view text) {
    // Leading spaces are allowed. Trailing ones are not, and fail as bad digits.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // One sign, then an optional $ or 0x prefix for hexadecimal.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // An empty string, or a sign or prefix with no digits, is an error.
    if (i >= text.size()) convertError("integer value", text);
    // Hexadecimal takes the whole 32 bits, as a bit pattern; decimal must fit the signed range.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (isDigit(c)) digit = c - '0';
        else if (hex && toUpper(c) >= 'A' && toUpper(c) <= 'F') digit = toUpper(c) - 'A' + 10;
        if (digit < 0) convertError("integer value", text);
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so overflow is caught before value can wrap.
        if (value > limit) convertError("integer value", text);
    }
    // Negation wraps in unsigned arithmetic: "-5" gives 2^64-5, whose low 32 bits 0xFFFFFFFB read
    // as -5. "$FFFFFFFF" gives -1.
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - value : value);
    return static_cast<std::int32_t>(bits);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        // Only conversion errors fall back; any other exception propagates.
        return fallback;
    }
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // Only ASCII letters change; other bytes are kept.
    for (char& c : out) c = toUpper(c);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLower(c);
    return out;
}

char UpCase(char c) { return toUpper(c); }

std::string Trim(std::string_view text) {
    // Every byte up to space counts as blank, control characters included. Bytes at or above 0x80
    // are kept because of the unsigned cast.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// ---- dates

TFormatSettings& FormatSettings() {
    // One settings object for the process, read by every format and parse call.
    static TFormatSettings settings;
    return settings;
}

bool IsLeapYear(int year) { return civil::isLeapYear(year); }

int DaysInAMonth(int year, int month) { return civil::daysInMonth(year, month); }

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // The day is checked against the real month length, so 29 February passes only in leap years.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    const std::int64_t days = civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // civil::daysFromCivil counts from 1 January 1970; adding kUnixDay moves the count onto the
    // TDateTime day scale.
    result = static_cast<TDateTime>(days + kUnixDay);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    const std::int64_t ms = ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    // The result is a fraction of a day: 06:00 is 21,600,000 / 86,400,000 = 0.25.
    result = static_cast<TDateTime>(ms) / static_cast<TDateTime>(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result = 0;
    // These are throwing wrappers over the Try forms.
    if (!TryEncodeDate(year, month, day, result)) throw EConvertError("Invalid argument to date encode");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result)) throw EConvertError("Invalid argument to time encode");
    return result;
}

// Values outside years 1 to 9999 give year, month and day 0.
void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
    const Parts p = decodeAll(value);
    year = static_cast<std::uint16_t>(p.year);
    month = static_cast<std::uint16_t>(p.month);
    day = static_cast<std::uint16_t>(p.day);
}

void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& msec) {
    const Parts p = decodeAll(value);
    hour = static_cast<std::uint16_t>(p.hour);
    minute = static_cast<std::uint16_t>(p.minute);
    second = static_cast<std::uint16_t>(p.second);
    msec = static_cast<std::uint16_t>(p.msec);
}

// Returns 1 for Sunday to 7 for Saturday, and 0 when the date is out of range.
int DayOfWeek(TDateTime value) { return decodeAll(value).dayOfWeek; }

TDateTime Now() {
    timespec ts{};
    // Wall-clock seconds are split into local fields, and milliseconds come from the nanoseconds
    // of the same reading.
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    // A leap second of 60 is clamped to 59 so EncodeTime accepts it.
    return combine(
        EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
        EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1'000'000)));
}

// trunc keeps the day for dates before 1899 too, since combine puts their time further from zero.
TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
    const TDateTime now = Now();
    return now - std::trunc(now);
}

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
    std::string out;
    // An empty pattern means "c": the short date, plus the long time when it is not midnight.
    appendFormat(out, pattern.empty() ? std::string_view("c") : pattern, decodeAll(value), 0);
    return out;
}

// ddddd and tt expand to ShortDateFormat and LongTimeFormat.
std::string DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
std::string TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

TDateTime StrToDate(std::string_view text) {
    Scanner in(text);
    TDateTime result = 0;
    // Trailing text after a valid date makes the whole input invalid.
    if (!scanDate(in, result) || !in.atEnd()) convertError("date", text);
    return result;
}

TDateTime StrToTime(std::string_view text) {
    Scanner in(text);
    TDateTime result = 0;
    if (!scanTime(in, result) || !in.atEnd()) convertError("time", text);
    return result;
}

TDateTime StrToDateTime(std::string_view text) {
    Scanner in(text);
    TDateTime date = 0, time = 0;
    if (!scanDate(in, date)) convertError("date and time", text);
    // The time is optional, so a date alone gives midnight. If a time is present, it must parse
    // and end the text.
    if (!in.atEnd() && (!scanTime(in, time) || !in.atEnd())) convertError("date and time", text);
    return combine(date, time);
}

// ---- files

int FileOpen(const std::string& path, int mode) {
    int flags = O_RDONLY;
    // Only the low two bits of mode choose the access. Values other than fmOpenWrite and
    // fmOpenReadWrite open read-only.
    if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // A directory can be opened on POSIX but is refused here, and its descriptor is closed.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int FileCreate(const std::string& path) {
    // Existing files are truncated, and 0666 is further reduced by the process umask.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? -1 : fd;
}

void FileClose(int handle) {
    // Negative handles, as returned on failure, are ignored.
    if (handle >= 0) ::close(handle);
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
    // 0 or any unknown origin seeks from the start.
    const int whence = origin == 2 ? SEEK_END : origin == 1 ? SEEK_CUR : SEEK_SET;
    const off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
}

std::int32_t FileRead(int handle, void* buffer, std::int32_t count) {
    // A negative count, or a null buffer with a positive count, fails without touching the
    // descriptor. A short transfer is returned as it is.
    if (count < 0 || (count > 0 && !buffer)) return -1;
    const ssize_t n = ::read(handle, buffer, static_cast<std::size_t>(count));
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

std::int32_t FileWrite(int handle, const void* buffer, std::int32_t count) {
    if (count < 0 || (count > 0 && !buffer)) return -1;
    const ssize_t n = ::write(handle, buffer, static_cast<std::size_t>(count));
    return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Directories and an empty path are not counted as files.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int FileGetAttr(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    int attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= faDirectory;
    // Read-only means the owner's write bit is clear; group and other bits are not looked at.
    if ((st.st_mode & S_IWUSR) == 0) attributes |= faReadOnly;
    const std::string name = ExtractFileName(path);
    // Dot names are hidden, except "." (too short) and "..".
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= faHidden;
    return attributes;
}

int FileSetAttr(const std::string& path, int attributes) {
    struct stat st {};
    // Returns 0 on success and the errno value on failure.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return errno;
    // 07777 keeps the permission and special bits and drops the file type for chmod.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits; clearing it restores only the owner's.
    if (attributes & faReadOnly) mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else mode |= S_IWUSR;
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

std::int32_t FileGetDate(int handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return -1;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    // The packed year holds 7 bits counted from 1980, so only 1980 to 2107 fit.
    if (tm.tm_year + 1900 < 1980 || tm.tm_year + 1900 > 2107) return -1;
    const auto date =
        static_cast<std::uint32_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are stored halved, so 13 seconds reads back as 12.
    const auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (std::min(tm.tm_sec, 59) / 2));
    return static_cast<std::int32_t>((date << 16) | time);
}

int FileSetDate(int handle, std::int32_t dosDateTime) {
    TDateTime value = 0;
    try {
        value = FileDateToDateTime(dosDateTime);
    } catch (const EConvertError&) {
        // A packed value with month 0, day 0, hour 24 or the like fails EncodeDate or EncodeTime
        // and reports EINVAL.
        return EINVAL;
    }
    // The stored fields are taken as local time, and mktime turns them into seconds since the
    // epoch.
    std::tm tm = toTm(decodeAll(value));
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return EINVAL;
    // Both the access and the modification time are set.
    const timespec times[2] = {{t, 0}, {t, 0}};
    return ::futimens(handle, times) == 0 ? 0 : errno;
}

TDateTime FileDateToDateTime(std::int32_t dosDateTime) {
    const auto v = static_cast<std::uint32_t>(dosDateTime);
    const auto date = v >> 16, time = v & 0xFFFF;
    // Bits 25 to 31 hold the year from 1980, 21 to 24 the month and 16 to 20 the day. Bits 11 to
    // 15 hold the hour, 5 to 10 the minute and 0 to 4 the halved seconds.
    return EncodeDate(static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 0xF),
                      static_cast<int>(date & 0x1F)) +
           EncodeTime(static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 0x3F),
                      static_cast<int>((time & 0x1F) * 2), 0);
}

std::int32_t DateTimeToFileDate(TDateTime value) {
    const Parts p = decodeAll(value);
    // Returns 0 when the year is outside the packed range or the value could not be decoded.
    if (p.year < 1980 || p.year > 2107) return 0;
    const auto date = static_cast<std::uint32_t>(((p.year - 1980) << 9) | (p.month << 5) | p.day);
    const auto time = static_cast<std::uint32_t>((p.hour << 11) | (p.minute << 5) | (p.second / 2));
    return static_cast<std::int32_t>((date << 16) | time);
}

std::string ExtractFileName(std::string_view path) {
    // Backslash, slash and colon all separate, so "C:name" and "dir\name" both give "name".
    const std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ExtractFilePath(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/:");
    // The separator stays on the path, and a path with no separator gives an empty string.
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

}  // namespace kavel::rtl
