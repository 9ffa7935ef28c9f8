// Unit Nwtools: the toolkit every unit and control uses to clean, cut, pad and search texts, to work with
// dates and files, and to show the standard message boxes. Positions are 1-based; no function changes its
// argument. Case folding is ASCII only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>

namespace Nwtools {

using kavel::rtl::TDateTime;
using kavel::rtl::TObject;
using kavel::rtl::TStringList;

class TNWTools : public TObject {};

// ---- trimming and cutting
std::string lTrim(std::string_view s);                  // leading spaces off
std::string rTrim(std::string_view s);                  // trailing spaces and codes 0, 1, 2 off
std::string allTrim(std::string_view s);                // lTrim(rTrim(s))
std::string strExtract(std::string_view s, char delim, std::int32_t n);  // n-th field, trimmed
std::int32_t charCount(std::string_view s, char c);     // ignoring case
std::string leftString(std::string_view s, std::int32_t n);
std::string rightString(std::string_view s, std::int32_t n);
std::string setPath(std::string_view path);             // trimmed, upper case, ending in "\"
// Creates a new empty file in dir (the working directory when dir is blank) and returns its name; the
// directory keeps its letter case, as host file names depend on it. EInOutError when it cannot be created.
std::string fUnique(std::string_view dir);

// ---- padding and case
std::string padL(std::string_view s, std::int32_t width, char pad);  // right-justified
std::string padR(std::string_view s, std::int32_t width, char pad);  // left-justified
std::string padC(std::string_view s, std::int32_t width, char pad);  // centred, the odd pad in front
std::string proper(std::string_view s);                 // "hELLO wORLD" -> "Hello World"

// ---- tests, searching and replacing
std::string iif(bool flag, std::string_view a, std::string_view b);
bool strEmpty(std::string_view s);                      // true when s holds more than blanks
// Every occurrence of find, matched ignoring case, replaced; inserted text is never searched again.
// An empty find leaves s as it is.
std::string strTran(std::string_view s, std::string_view find, std::string_view replacement);
bool between(std::int32_t v, std::int32_t low, std::int32_t high);
std::int32_t maxLong(std::int32_t a, std::int32_t b);
std::int32_t minLong(std::int32_t a, std::int32_t b);
TStringList delim2StrList(std::string_view s);          // comma list to lines
std::int32_t rat(char c, std::string_view s);           // position of the last c, 0 when none
// The first line holding text, ignoring case; index is left alone when none does (or text is empty).
// Only the lines a 16-bit index can name are searched.
bool stringListPos(const TStringList& list, std::string_view text, std::uint16_t& index);
// chars[start] … chars[start + count - 1]; the caller keeps start + count within the array.
std::string aSub(const char* chars, std::uint16_t start, std::uint16_t count);
std::string space(std::uint16_t n);

// ---- dates and times
std::string formDate(TDateTime d);                      // the long date format
std::string formTime(TDateTime d);                      // "hh:mm a/p"
std::int32_t day(TDateTime d);
std::int32_t month(TDateTime d);
std::int32_t year(TDateTime d);
std::int32_t hour(TDateTime d);
std::int32_t minute(TDateTime d);
std::int32_t second(TDateTime d);
std::int32_t lastDay(TDateTime d);                      // 28, 29, 30 or 31; 0 for a value that is no date
// Both raise EConvertError when s is not a time or a date.
std::string timeTextInc(std::string_view s, std::int32_t direction);  // a quarter hour on or back, "hh:nn"
std::string datetextInc(std::string_view s, std::int32_t direction);  // a day on or back, as m/d/yyyy
TDateTime NWDateToDelphiDate(std::int32_t secs);        // seconds since 1 January 1970, local time
// Whole seconds since 1 January 1970; a date beyond the 32-bit range gives the nearest end of it.
std::int32_t delphiDateToNWDate(TDateTime d);

// ---- files
bool canOpen(const std::string& path);
std::int32_t sizeofFile(const std::string& path);       // 0 when missing, unreadable or over 2 GB; paths ≤ 255

// ---- message boxes (";" in a text starts a new line)
bool yesNoBox(const std::string& text);
bool noYesBox(const std::string& text);                 // No is the default
std::int32_t YNCBox(const std::string& text);           // 6 Yes, 7 No, 2 Cancel
void okBox(const std::string& text);
void alertBox(const std::string& text);

}  // namespace Nwtools
