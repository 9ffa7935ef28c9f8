// Run-time routines of the host framework: exceptions, conversions, dates and files.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace kavel::rtl {

// ---- exceptions
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// ---- strings and numbers (case changes are ASCII only)
std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int digits);        // upper case, at least digits digits (at most 32)
// A signed value shows its two's complement in its own width: IntToHex(std::int32_t{-1}, 4) is "FFFFFFFF".
template <std::integral T>
std::string IntToHex(T value, int digits) {
    return IntToHex(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}
std::int32_t StrToInt(std::string_view text);                 // EConvertError on bad text; "$1F" is hex
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
char UpCase(char c);
std::string Trim(std::string_view text);                      // blanks and control codes at both ends

// ---- dates: days since 30 December 1899, the time of day as the fraction
// Before that day the whole part is still the day and the fraction's absolute value the time: -1.25 is
// 29 December 1899 06:00. Times are decoded to the nearest millisecond, so 23:59:59.9995 is the next day.
using TDateTime = double;

// Format settings the date routines read; defaults are those of a US workstation.
struct TFormatSettings {
    std::string ShortDateFormat = "m/d/yyyy";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    char DateSeparator = '/';
    std::string ShortTimeFormat = "h:nn AMPM";
    std::string LongTimeFormat = "h:nn:ss AMPM";
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // A two-digit year falls in the hundred years that begin this many years before the current one;
    // 0 puts it in the current century.
    int TwoDigitYearCenturyWindow = 50;
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames = {"January", "February", "March", "April", "May", "June", "July",
                                                  "August", "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};
TFormatSettings& FormatSettings();  // the process-wide settings

TDateTime EncodeDate(int year, int month, int day);           // EConvertError on an invalid date
TDateTime EncodeTime(int hour, int minute, int second, int msec);  // EConvertError on an invalid time
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// Year, month and day are all 0 for a value outside 1 January 1 … 31 December 9999.
void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second,
                std::uint16_t& msec);
int DayOfWeek(TDateTime value);                               // 1 = Sunday … 7 = Saturday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);                        // 28 … 31; 0 for a month that is not 1 … 12
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm a/p ampm c / : and 'quoted' text.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
TDateTime StrToDate(std::string_view text);                   // by ShortDateFormat's order; EConvertError
TDateTime StrToTime(std::string_view text);                   // h[:n[:s]] [am|pm]; EConvertError
TDateTime StrToDateTime(std::string_view text);               // a date, then optionally a time

// ---- files (handles are the host's; -1 on failure)
inline constexpr int fmOpenRead = 0x0000;
inline constexpr int fmOpenWrite = 0x0001;
inline constexpr int fmOpenReadWrite = 0x0002;
inline constexpr int fmShareDenyNone = 0x0040;
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;

int FileOpen(const std::string& path, int mode);
int FileCreate(const std::string& path);
void FileClose(int handle);
std::int64_t FileSeek(int handle, std::int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
std::int32_t FileRead(int handle, void* buffer, std::int32_t count);
std::int32_t FileWrite(int handle, const void* buffer, std::int32_t count);
bool FileExists(const std::string& path);
int FileGetAttr(const std::string& path);                     // fa… flags, -1 when missing
int FileSetAttr(const std::string& path, int attributes);     // 0 on success
std::int32_t FileGetDate(int handle);                         // DOS packed date-time, -1 on failure
int FileSetDate(int handle, std::int32_t dosDateTime);        // 0 on success
TDateTime FileDateToDateTime(std::int32_t dosDateTime);
std::int32_t DateTimeToFileDate(TDateTime value);
std::string ExtractFileName(std::string_view path);           // after the last '\', '/' or ':'
std::string ExtractFilePath(std::string_view path);           // up to and including it

}  // namespace kavel::rtl
