/*
 * Implements the Nwtools helpers: ASCII-only trimming, field cutting, padding and case-blind
 * search and replace; date parts and quarter-hour or one-day stepping on TDateTime values;
 * conversion between TDateTime and 32-bit second counts; small file probes through the winapi
 * layer; and the standard message boxes. Trimming is built from the string_view helpers lTrimmed
 * and rTrimmed, so intermediate steps copy nothing and only the final result becomes a
 * std::string. Every box except noYesBox goes through showDialog, which turns ';' into line breaks
 * with strTran and shows the arrow cursor while the box is open.
 */
#include <kavel/tools/Nwtools.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <kavel/framework/dialogs.h>
#include <kavel/platform/winapi.h>

namespace Nwtools {

using namespace kavel::rtl;

namespace {

// Only 'a'..'z' and 'A'..'Z' are folded; every other byte, including bytes above 127, passes
// through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Texts read from fixed client buffers end in padding of zeros or the codes 1 and 2.
bool trailingBlank(char c) { return c == ' ' || c == '\0' || c == '\1' || c == '\2'; }

// Only the space character counts as leading blank; an empty or all-space view gives an empty view
// instead of calling substr with npos.
std::string_view lTrimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

// Walks back over every trailingBlank byte, so "AB \0\2" becomes "AB"; leading bytes are never
// touched.
std::string_view rTrimmed(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0 && trailingBlank(s[end - 1])) --end;
    return s.substr(0, end);
}

// Compares byte by byte after folding, so it is exact apart from ASCII case; strTran calls it for
// each candidate window.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// 5 gives "05" and 12 stays "12"; text of two or more characters, such as "123", is kept whole.
std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

// Returns MessageDlg's modal result unchanged, which YNCBox passes on to its caller.
int showDialog(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    const std::string lines = strTran(text, ";", "\n");
    // Whatever cursor the caller had (often the hourglass of a long operation), a box wants the arrow.
    TCursorScope arrow(crDefault);
    return MessageDlg(lines, type, buttons, 0);
}

// Formats d with one pattern and parses the digits back, so "yyyy" on 31 December 1999 gives
// "1999" and then 1999.
std::int32_t partOf(const char* pattern, TDateTime d) { return StrToInt(FormatDateTime(pattern, d)); }

}  // namespace

// ---- trimming and cutting

std::string lTrim(std::string_view s) { return std::string(lTrimmed(s)); }

std::string rTrim(std::string_view s) { return std::string(rTrimmed(s)); }

// rTrimmed runs first, so trailing padding codes are gone before leading spaces are cut.
std::string allTrim(std::string_view s) { return std::string(lTrimmed(rTrimmed(s))); }

// Fields count from 1 and n of 1 or less gives the first. Text without delim gives all of s for
// any n, and an n past the last field gives the last one. For "a, b ,c" with n 2, the first cut is
// at 1, rest becomes "b ,c", its cut is at 2, and the result is "b".
std::string strExtract(std::string_view s, char delim, std::int32_t n) {
    std::size_t cut = s.find(delim);
    if (cut == std::string_view::npos) return allTrim(s);
    if (n <= 1) return allTrim(s.substr(0, cut));
    std::string_view rest = s;
    for (std::int32_t i = 1; i < n; ++i) {
        rest = lTrimmed(rTrimmed(rest.substr(cut + 1)));
        cut = rest.find(delim);
        if (cut == std::string_view::npos) break;
    }
    return allTrim(cut == std::string_view::npos ? rest : rest.substr(0, cut));
}

// Both c and each byte of s are folded, so 'a' counts every 'a' and every 'A'.
std::int32_t charCount(std::string_view s, char c) {
    const char u = upper(c);
    return static_cast<std::int32_t>(std::count_if(s.begin(), s.end(), [u](char x) { return upper(x) == u; }));
}

// An n beyond the text's length gives the whole text, because substr clamps its count.
std::string leftString(std::string_view s, std::int32_t n) {
    if (n <= 0) return {};
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

// keep is capped at the text's size, so s.size() - keep can never underflow.
std::string rightString(std::string_view s, std::int32_t n) {
    if (n <= 0) return {};
    const auto keep = std::min(s.size(), static_cast<std::size_t>(n));
    return std::string(s.substr(s.size() - keep));
}

// Blank input gives a lone "\", and a trailing backslash is never doubled.
std::string setPath(std::string_view path) {
    std::string dir = UpperCase(allTrim(path));
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

// The candidate name is base, then characters 2 to 8 of the tick count's decimal text, then "1": a
// tick text of "123456789" gives "23456781". A one-digit tick count gives just "1". A blank dir
// leaves base empty, so the name is relative to the working directory.
std::string fUnique(std::string_view dir) {
    std::string base = allTrim(dir);
    if (!base.empty() && base.back() != '/') base += '/';
    // An embedded NUL would cut the path short at c_str(), so such a name is refused before any
    // file is touched.
    if (base.find('\0') != std::string::npos) throw EInOutError("Invalid directory name");
    for (;;) {
        const std::string ticks = std::to_string(winapi::GetTickCount());
        const std::string name = base + (ticks.size() > 1 ? ticks.substr(1, 7) : std::string()) + "1";
        if (!FileExists(name)) {
            // Exclusive creation: a file that appears between the test and the creation is never truncated.
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                return name;
            }
            // EEXIST means another creator got the name first, so the loop tries again after the
            // wait; any other error ends the loop with the system's message.
            if (errno != EEXIST)
                throw EInOutError("Cannot create file \"" + name + "\". " + std::strerror(errno));
        }
        // The name only changes when the tick count does.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- padding and case

std::string padL(std::string_view s, std::int32_t width, char pad) {
    // A text longer than width keeps its rightmost width characters: padL("12345", 3, '0') gives
    // "345". A width of zero or less gives an empty string.
    std::string t = allTrim(s);
    if (static_cast<std::int64_t>(t.size()) < width)
        return std::string(static_cast<std::size_t>(width) - t.size(), pad) + t;
    return rightString(t, width);
}

// A text longer than width keeps its leftmost width characters; a width of zero or less gives an
// empty string.
std::string padR(std::string_view s, std::int32_t width, char pad) {
    std::string t = allTrim(s);
    if (static_cast<std::int64_t>(t.size()) < width)
        return t + std::string(static_cast<std::size_t>(width) - t.size(), pad);
    return leftString(t, width);
}

std::string padC(std::string_view s, std::int32_t width, char pad) {
    std::string t = allTrim(s);
    if (static_cast<std::int64_t>(t.size()) >= width) return leftString(t, width);
    const std::size_t missing = static_cast<std::size_t>(width) - t.size();
    // The extra pad of an odd count goes in front: padC("9:30", 5, '0') has one pad missing, puts
    // it in front and gives "09:30", the form timeTextInc parses.
    const std::size_t front = (missing + 1) / 2;
    return std::string(front, pad) + t + std::string(missing - front, pad);
}

// Upper case only follows a space or the start of the text, so "o'neil-smith" becomes
// "O'neil-smith".
std::string proper(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = (i == 0 || out[i - 1] == ' ') ? upper(out[i]) : lower(out[i]);
    return out;
}

// ---- tests, searching and replacing

std::string iif(bool flag, std::string_view a, std::string_view b) { return std::string(flag ? a : b); }

// Returns true when something other than blanks remains after allTrim, and false for empty or
// all-blank text.
bool strEmpty(std::string_view s) { return !allTrim(s).empty(); }

std::string strTran(std::string_view s, std::string_view find, std::string_view replacement) {
    if (find.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t p = 0;
    while (p < s.size()) {
        // After a match the scan jumps past it, so matches never overlap: strTran("aaa", "aa",
        // "b") gives "ba".
        if (s.size() - p >= find.size() && equalNoCase(s.substr(p, find.size()), find)) {
            out += replacement;
            p += find.size();
        } else {
            out += s[p++];
        }
    }
    return out;
}

bool between(std::int32_t v, std::int32_t low, std::int32_t high) { return low <= v && v <= high; }

std::int32_t maxLong(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

std::int32_t minLong(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// Text without a comma is added as one line without trimming, so an empty s gives one empty line.
TStringList delim2StrList(std::string_view s) {
    TStringList list;
    if (s.find(',') == std::string_view::npos) {
        list.add(s);
        return list;
    }
    // One pass gives the fields strExtract(s, ',', 1 … count + 1) would, without rescanning s for each.
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = s.find(',', start);
        // Adjacent or trailing commas give empty lines: "a,,b," gives "a", "", "b" and "".
        list.add(allTrim(s.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start)));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return list;
}

// Positions are 1-based, so the last 'c' of "abc" gives 3 and 0 is free to mean no such character.
std::int32_t rat(char c, std::string_view s) {
    const std::size_t at = s.rfind(c);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

bool stringListPos(const TStringList& list, std::string_view text, std::uint16_t& index) {
    if (text.empty()) return false;
    const std::string wanted = UpperCase(text);
    const int last = std::min(list.count(), static_cast<int>(std::numeric_limits<std::uint16_t>::max()) + 1);
    for (int i = 0; i < last; ++i) {
        // Matches any substring of a line, with both sides upper-cased, so "ice" finds "ALICE".
        if (UpperCase(list[i]).find(wanted) != std::string::npos) {
            index = static_cast<std::uint16_t>(i);
            return true;
        }
    }
    return false;
}

std::string aSub(const char* chars, std::uint16_t start, std::uint16_t count) {
    if (count == 0 || chars == nullptr) return {};
    // Copies exactly count bytes from chars + start, NULs included; the bytes are not checked.
    return std::string(chars + start, count);
}

std::string space(std::uint16_t n) { return std::string(n, ' '); }

// ---- dates and times

std::string formDate(TDateTime d) { return FormatDateTime(FormatSettings().LongDateFormat, d); }

std::string formTime(TDateTime d) { return FormatDateTime("hh:mm a/p", d); }

std::int32_t day(TDateTime d) { return partOf("d", d); }
std::int32_t month(TDateTime d) { return partOf("m", d); }
std::int32_t year(TDateTime d) { return partOf("yyyy", d); }
std::int32_t hour(TDateTime d) { return partOf("h", d); }
std::int32_t minute(TDateTime d) { return partOf("n", d); }
std::int32_t second(TDateTime d) { return partOf("s", d); }

// DecodeDate gives year, month and day, and DaysInAMonth gives the length of that month.
std::int32_t lastDay(TDateTime d) {
    // The month's length straight from the calendar: stepping day by day from d never ends for a value
    // that is no date at all.
    std::uint16_t y = 0, m = 0, dd = 0;
    DecodeDate(d, y, m, dd);
    return DaysInAMonth(y, m);
}

std::string timeTextInc(std::string_view s, std::int32_t direction) {
    std::uint16_t h = 0, m = 0, sec = 0, ms = 0;
    // padC pads short input to five characters, so "9:30" is read as "09:30".
    DecodeTime(StrToTime(padC(s, 5, '0')), h, m, sec, ms);
    // Plain ints are used so the hour can fall to -1 or rise past 12 before the checks below.
    int hourValue = h, minuteValue = m;
    // A direction of zero steps back, like a negative one.
    if (direction > 0) {
        minuteValue += 15;
        // A step up past 45 rolls over to the next hour, and from 12 the next hour is 1: "12:45"
        // goes up to "01:00".
        if (minuteValue > 45) {
            minuteValue = 0;
            hourValue = hourValue >= 12 ? 1 : hourValue + 1;
        }
    } else if (minuteValue == 0) {
        minuteValue = 45;
        --hourValue;
    } else if (minuteValue <= 15) {
        minuteValue = 0;
    } else {
        minuteValue -= 15;
    }
    // Any hour outside 1..12, whether 0 after stepping back from "1:00" or 13 to 23 from a 24-hour
    // input, comes out as 12, so "1:00" stepped back gives "12:45".
    if (hourValue < 0 || hourValue > 12) hourValue = 12;
    if (hourValue == 0) hourValue = 12;
    return twoDigits(hourValue) + ":" + twoDigits(minuteValue);
}

std::string datetextInc(std::string_view s, std::int32_t direction) {
    // A direction of zero moves back a day, like a negative one.
    const TDateTime moved = StrToDate(s) + (direction > 0 ? 1 : -1);
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(moved, y, m, d);
    // A decoded year of 0 means the step left the range DecodeDate can express, so no text is
    // built.
    if (y == 0) throw EConvertError("'" + std::string(s) + "' cannot be moved beyond the calendar");
    return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

// 25569 is the day number of 1 January 1970 in this date system: 90000 seconds give 25570 plus
// 3600/86400 of a day.
TDateTime NWDateToDelphiDate(std::int32_t secs) {
    return 25569.0 + static_cast<double>(secs / 86400) + static_cast<double>(secs % 86400) / 86400.0;
}

std::int32_t delphiDateToNWDate(TDateTime d) {
    // NaN matches no second count, so it maps to 0, the 1970 epoch.
    if (std::isnan(d)) return 0;
    const double whole = std::trunc(d);
    // Past a billion days the result is far beyond the 32-bit range anyway, so it saturates before
    // the int64 multiplication below could overflow.
    if (std::fabs(whole) > 1e9)
        return whole < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    // Seconds are cut after rounding to the millisecond: the fraction of a date made from whole seconds
    // lies a hair below its second as often as above, and must not lose it.
    std::int64_t days = static_cast<std::int64_t>(whole);
    // A fraction of 0.5 becomes 43,200,000 ms, so 25570.5 ends as 86400 + 43200 = 129600 seconds.
    std::int64_t ms = std::llround(std::fabs(d - whole) * 86'400'000.0);
    // Rounding can reach a full day, as a fraction of 0.9999999999 does, and that day is carried
    // into days.
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        ++days;
    }
    const std::int64_t secs = (days - 25569) * 86400 + ms / 1000;
    // Dates inside a billion days can still exceed 32 bits, so the result is clamped to the
    // nearest end.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(secs, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// ---- files

bool canOpen(const std::string& path) {
    // An embedded NUL would hide part of the path from _lopen, so such a path is refused.
    if (path.find('\0') != std::string::npos) return false;
    const winapi::HFILE file = winapi::_lopen(path.c_str(), winapi::OF_READ | winapi::OF_SHARE_DENY_NONE);
    // A handle of zero or less is treated as a failure to open.
    if (file <= 0) return false;
    winapi::_lclose(file);
    return true;
}

std::int32_t sizeofFile(const std::string& path) {
    if (path.size() > 255 || path.find('\0') != std::string::npos || !FileExists(path)) return 0;
    const winapi::HFILE file = winapi::_lopen(path.c_str(), winapi::OF_READ);
    if (file <= 0) return 0;
    // Seeking to the end returns the end's offset, which is the file's size in bytes; the handle
    // is closed before the result is checked.
    const std::int32_t size = winapi::_llseek(file, 0, winapi::FILE_END);
    winapi::_lclose(file);
    return size < 0 ? 0 : size;
}

// ---- message boxes

bool yesNoBox(const std::string& text) {
    // Only Yes counts as true; No and closing the box both give false.
    return showDialog(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
}

// Unlike the other boxes, this one goes straight to MessageBox, where MB_DEFBUTTON2 picks the
// second button, No, as the default.
bool noYesBox(const std::string& text) {
    const std::string lines = strTran(text, ";", "\n");
    // A box wants the arrow, as in showDialog.
    TCursorScope arrow(crDefault);
    return MessageBox(lines, "Confirm", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::int32_t YNCBox(const std::string& text) {
    // The modal result is returned as it is, so callers compare it with the Yes, No and Cancel
    // result codes.
    return showDialog(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
}

void okBox(const std::string& text) { showDialog(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}); }

// Shows the error icon with Cancel as its only button.
void alertBox(const std::string& text) { showDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel}); }

}  // namespace Nwtools
