/*
 * Exercises the runtime routines of kavel/framework/sysutils.h: integer and hexadecimal
 * conversion, ASCII-only case changes and trimming, the serial day count that EncodeDate and
 * DecodeDate share, time fractions, the FormatDateTime pattern language, date and time parsing
 * driven by the global format settings, and thin wrappers over file handles and attributes. Tests
 * that change FormatSettings() use the WithFormatSettings fixture, which copies the settings when
 * it is built and writes them back in TearDown. The parameterised suites take their cases from the
 * kDates and kFormats tables and name each instance after the case's name field. The file tests
 * work in a per-process temporary directory that SetUp creates and TearDown removes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>

#include <kavel/framework/sysutils.h>

using namespace kavel::rtl;

namespace fs = std::filesystem;

namespace {

// Gives only the year of a serial date, for comparing against the current year. A value outside
// the calendar yields 0, because DecodeDate writes zeros there.
int yearOf(TDateTime value) {
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return y;
}

// The member initializer copies the global settings when gtest constructs the fixture, before the
// test body runs. TearDown assigns that copy back, so a separator or format changed by one test
// does not reach the next.
class WithFormatSettings : public testing::Test {
protected:
    void TearDown() override { FormatSettings() = saved_; }

private:
    TFormatSettings saved_ = FormatSettings();
};

// ---- numbers and text

TEST(IntToHex, padsToDigitsInUpperCase) {
    // The width is a minimum, not a limit. Zero pads up to it, more digits than it are kept whole
    // (ABCDE), and a width of zero or below gives the bare digits.
    EXPECT_EQ(IntToHex(std::uint64_t{0}, 4), "0000");
    EXPECT_EQ(IntToHex(0x89FCu, 4), "89FC");
    EXPECT_EQ(IntToHex(0xABCDEu, 4), "ABCDE");  // never cut
    EXPECT_EQ(IntToHex(255u, 0), "FF");
    EXPECT_EQ(IntToHex(255u, -3), "FF");
    // Signed values print their two's-complement bits at the width of their own type, so int32 -1
    // gives eight F and int16 -2 gives four digits.
    EXPECT_EQ(IntToHex(std::int32_t{-1}, 4), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int16_t{-2}, 2), "FFFE");
    // A width far past any type's digits is capped, and the result here is 32 characters long.
    EXPECT_EQ(IntToHex(std::uint64_t{1}, 1000).size(), 32u);
}

TEST(StrToInt, readsDecimalAndHexadecimal) {
    EXPECT_EQ(StrToInt("123"), 123);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToInt(" 42"), 42);
    // Both ends of the int32 range are accepted exactly.
    EXPECT_EQ(StrToInt("-2147483648"), INT_MIN);
    EXPECT_EQ(StrToInt("2147483647"), INT_MAX);
    // Both $ and 0x mark hexadecimal, in either letter case. Hex is read as 32 bits, so $FFFFFFFF
    // wraps to -1, and a minus sign may stand before the $.
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x1f"), 31);
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt("-$10"), -16);
}

TEST(StrToInt, raisesConvertErrorOnBadText) {
    // Rejected inputs are empty or blank text, a lone sign, trailing characters (including a
    // trailing blank, though a leading one is allowed), a fraction, one past either int32 end, a
    // hex prefix with no digits, hex wider than 32 bits, and a number far past 64 bits.
    for (const char* bad : {"", " ", "-", "abc", "12a", "12 ", "1.5", "2147483648", "-2147483649", "$", "$1FFFFFFFF",
                            "0x", "99999999999999999999999"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << '"' << bad << '"';
    // StrToIntDef returns the given default where StrToInt would throw.
    EXPECT_EQ(StrToIntDef("x", -5), -5);
    EXPECT_EQ(StrToIntDef("9", -5), 9);
}

TEST(CaseAndTrim, changeAsciiOnly) {
    // Only ASCII letters change case. Bytes above 127, such as \xE9, are left as they are, so the
    // result does not depend on a locale.
    EXPECT_EQ(UpperCase("abc\xE9z"), "ABC\xE9Z");
    EXPECT_EQ(LowerCase("ABC\xC9Z"), "abc\xC9z");
    EXPECT_EQ(UpCase('q'), 'Q');
    EXPECT_EQ(UpCase('\xE9'), '\xE9');
    // Control characters and spaces go from both ends, and the blank inside is kept.
    EXPECT_EQ(Trim("\t\r\n x y \x01"), "x y");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // bytes above 127 are no blanks
}

// ---- encoding and decoding dates

struct DateCase {
    const char* name;
    int y, m, d;
    // Days counted from 30 December 1899 as day 0, negative before it.
    double serial;
};

// Lets gtest print a failing case as y-m-d instead of raw struct bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.y << "-" << c.m << "-" << c.d; }

// 1900 counts as no leap year. So 1 January 1900 is 2, 1 February is 2 + 31 = 33, and 1 March is
// 33 + 28 = 61. The table also pins both ends of the calendar, 1 January of year 1 and 31 December
// 9999.
const DateCase kDates[] = {
    {"day_zero", 1899, 12, 30, 0},
    {"day_before_zero", 1899, 12, 29, -1},
    {"1900_01_01", 1900, 1, 1, 2},
    {"1900_is_no_leap_year", 1900, 3, 1, 61},
    {"leap_day_2000", 2000, 2, 29, 36585},
    {"after_leap_day_2000", 2000, 3, 1, 36586},
    {"unix_epoch", 1970, 1, 1, 25569},
    {"leap_day_2004", 2004, 2, 29, 38046},
    {"first_day", 1, 1, 1, -693593},
    {"last_day", 9999, 12, 31, 2958465},
};

class DateEncoding : public testing::TestWithParam<DateCase> {};

TEST_P(DateEncoding, encodesAndDecodes) {
    const DateCase& c = GetParam();
    // Serials of whole days are exact in a double, so exact equality is used.
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    std::uint16_t y = 0, m = 0, d = 0;
    // The time never moves the day; before 1899 it counts away from zero.
    DecodeDate(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75, y, m, d);
    // Comparing vectors shows all three parts at once when a case fails.
    EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({c.y, c.m, c.d}));
}

// Instance names come from the name field, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Dates, DateEncoding, testing::ValuesIn(kDates),
                         [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

TEST(EncodeDate, raisesConvertErrorOnInvalidDates) {
    // Each row is invalid once: 29 February in a non-leap year (1900 included), month 0 or 13, day
    // 31 in a 30-day month, day 0, and years 0, negative, or past 9999.
    const int bad[][3] = {{2001, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 0, 1}, {2000, 4, 31},
                          {2000, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
    for (const auto& b : bad) {
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
        // TryEncodeDate reports the same inputs by returning false instead of throwing.
        TDateTime unused = 0;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], unused));
    }
}

TEST(EncodeTime, encodesTheFractionAndRejectsInvalidTimes) {
    // A time is a fraction of a day, so 6:00 is exactly 0.25. The last millisecond of the day is
    // not exact in binary, hence EXPECT_DOUBLE_EQ below.
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86'399'999.0 / 86'400'000.0);
    // Each field is one past its range, and the hour and millisecond are also tried negative.
    const int bad[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
    for (const auto& b : bad) EXPECT_THROW(EncodeTime(b[0], b[1], b[2], b[3]), EConvertError);
}

TEST(DecodeTime, roundsToTheMillisecond) {
    std::uint16_t h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(EncodeTime(13, 7, 9, 45), h, n, s, ms);
    EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({13, 7, 9, 45}));

    // 23:59:59.9995 is the next day's midnight, not 24:00.
    const TDateTime late = EncodeDate(2000, 2, 28) + 86'399'999.5 / 86'400'000.0;
    // Half a millisecond before midnight rounds up. DecodeTime gives 0:00:00.000, and DecodeDate
    // on the same value moves to 29 February, so the two decoders agree on the day.
    DecodeTime(late, h, n, s, ms);
    EXPECT_EQ(std::vector<int>({h, n, s, ms}), std::vector<int>({0, 0, 0, 0}));
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(late, y, m, d);
    EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({2000, 2, 29}));
}

TEST(NegativeDates, keepTheDayWholeAndTheTimePositive) {
    // -1.25 is 29 December 1899 06:00.
    std::uint16_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    // The day is the whole part taken toward zero (-1 is 29 December) and the time is the
    // fraction's magnitude (0.25 is 06:00). FormatDateTime and StrToDateTime follow the same rule.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n}), std::vector<int>({1899, 12, 29, 6, 0}));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
    EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
    // Day 0 is a Saturday (7) and days count from Sunday as 1, so day -1 is 6.
    EXPECT_EQ(DayOfWeek(-1), 6);  // a Friday
}

TEST(DecodeDate, givesZerosOutsideTheCalendar) {
    // One day past either end of the calendar, huge values, NaN and infinity all decode to 0-0-0.
    for (double v : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        // Outputs start at 9 so the test sees DecodeDate overwrite them.
        std::uint16_t y = 9, m = 9, d = 9;
        DecodeDate(v, y, m, d);
        EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({0, 0, 0})) << v;
    }
    // With no month or day, both name fields format as empty text, leaving only the literal space.
    EXPECT_EQ(FormatDateTime("mmmm dddd", std::numeric_limits<double>::quiet_NaN()), " ");
}

TEST(DayOfWeek, countsFromSunday) {
    EXPECT_EQ(DayOfWeek(0), 7);                         // Saturday 30 December 1899
    EXPECT_EQ(DayOfWeek(EncodeDate(1998, 1, 5)), 2);    // a Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 2)), 1);    // a Sunday
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    // A month outside 1..12 gives 0 days rather than an exception.
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2000, 13), 0);
}

TEST(NowDateTime, agreeWithTheSystemClock) {
    const TDateTime now = Now();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Local time from the POSIX C library is the reference clock.
    localtime_r(&t, &tm);
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    // Around midnight the two clocks may read different days.
    if (tm.tm_hour != 23 || tm.tm_min != 59) {
        EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}));
    }
    // Date has no fraction, and Time holds only the fraction, in [0, 1).
    EXPECT_EQ(Date(), std::trunc(Date()));
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    // Now is read first, so the sum of the later calls may run ahead; the tolerance is 1/24 of a
    // day, one hour.
    EXPECT_NEAR(now, Date() + Time(), 1.0 / 24);
}

// ---- formatting

struct FormatCase {
    const char* name;
    const char* pattern;
    const char* expected;
};

// A format case prints as its quoted pattern.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.pattern << '"'; }

// Monday 5 January 1998 13:07:09.045.
const FormatCase kFormats[] = {
    {"long_time", "hh:mm:ss", "13:07:09"},
    {"twelve_hour_a_p", "hh:mm a/p", "01:07 p"},
    {"am_pm_keeps_case", "h:nn AM/PM", "1:07 PM"},
    {"am_pm_lower", "h:nn am/pm", "1:07 pm"},
    {"ampm_setting", "h:nn ampm", "1:07 PM"},
    {"day", "d", "5"},
    {"day_two_digits", "dd", "05"},
    {"day_short_name", "ddd", "Mon"},
    {"day_long_name", "dddd", "Monday"},
    {"short_date", "ddddd", "1/5/1998"},
    {"long_date", "dddddd", "Monday, January 5, 1998"},
    {"month", "m", "1"},
    {"month_two_digits", "mm", "01"},
    {"month_short_name", "mmm", "Jan"},
    {"month_long_name", "mmmm", "January"},
    {"year_two_digits", "yy", "98"},
    {"year", "yyyy", "1998"},
    {"hour", "h", "13"},
    {"minute", "n", "7"},
    {"second", "s", "9"},
    {"msec", "z", "45"},
    {"msec_three_digits", "zzz", "045"},
    {"m_after_h_is_minutes_across_text", "h 'at' m", "13 at 7"},
    {"m_after_d_is_month", "h d m", "13 5 1"},
    {"quoted_text", "'hh' hh \"d\"d", "hh 13 d5"},
    {"unclosed_quote", "d 'dd", "5 dd"},
    {"separators", "m/d/yy hh:nn", "1/5/98 13:07"},
    {"c_date_and_time", "c", "1/5/1998 1:07:09 PM"},
    {"empty_is_c", "", "1/5/1998 1:07:09 PM"},
    {"t_short_time", "t", "1:07 PM"},
    {"tt_long_time", "tt", "1:07:09 PM"},
    {"day_names_aaa", "aaa aaaa", "Mon Monday"},
    {"lone_a", "a x", "a x"},
};

// Expected strings rest on the default settings as these cases show them: month-first short date
// m/d/yyyy, a long date with names, and 12-hour times with AM/PM. An m right after an h is minutes
// even across quoted text, and after a d it is the month. The empty pattern acts as c. An a that
// starts no am/pm form is literal.
class FormatDateTimePatterns : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimePatterns, formatLikeTheFramework) {
    // Monday 5 January 1998 13:07:09.045 built from its two parts, so a wrong formatter cannot
    // hide behind a wrong encoder.
    const TDateTime value = EncodeDate(1998, 1, 5) + EncodeTime(13, 7, 9, 45);
    EXPECT_EQ(FormatDateTime(GetParam().pattern, value), GetParam().expected);
}

// Shares the Dates prefix with the date suite; the test class keeps the full names apart.
INSTANTIATE_TEST_SUITE_P(Dates, FormatDateTimePatterns, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

using FormatDateTimeSettings = WithFormatSettings;

TEST_F(FormatDateTimeSettings, midnightNoonAndDateOnly) {
    const TDateTime day = EncodeDate(2000, 2, 29);
    // Midnight shows as 12 a and noon as 12 p, and the letter's case follows the pattern's.
    EXPECT_EQ(FormatDateTime("h a/p", day), "12 a");
    EXPECT_EQ(FormatDateTime("h a/p", day + 0.5), "12 p");
    EXPECT_EQ(FormatDateTime("hh A/P", day + EncodeTime(23, 0, 0, 0)), "11 P");
    EXPECT_EQ(FormatDateTime("c", day), "2/29/2000");  // no time at midnight
}

TEST_F(FormatDateTimeSettings, separatorsAndFormatsComeFromTheSettings) {
    // In a pattern, / and : are placeholders replaced by DateSeparator and TimeSeparator.
    // DateToStr formats through ShortDateFormat, so it yields 05.01.1998.
    FormatSettings().DateSeparator = '.';
    FormatSettings().TimeSeparator = '-';
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    const TDateTime value = EncodeDate(1998, 1, 5) + EncodeTime(13, 7, 9, 0);
    EXPECT_EQ(FormatDateTime("d/m/yyyy h:nn", value), "5.1.1998 13-07");
    EXPECT_EQ(DateToStr(value), "05.01.1998");
    // A format naming itself must not recurse without end.
    FormatSettings().ShortDateFormat = "ddddd";
    // A short date format that names itself gives empty text.
    EXPECT_EQ(FormatDateTime("ddddd", value), "");
}

// ---- parsing

using StrToDateParsing = WithFormatSettings;

TEST_F(StrToDateParsing, readsMonthFirstByDefault) {
    // Leading zeros and blanks around the fields are allowed.
    EXPECT_EQ(StrToDate("1/5/1998"), EncodeDate(1998, 1, 5));
    EXPECT_EQ(StrToDate("01/05/1998"), EncodeDate(1998, 1, 5));
    EXPECT_EQ(StrToDate(" 1 / 5 / 1998 "), EncodeDate(1998, 1, 5));
    EXPECT_EQ(StrToDate("2/29/2000"), EncodeDate(2000, 2, 29));
    EXPECT_EQ(StrToDate("1/5/0098"), EncodeDate(98, 1, 5));  // four digits are taken as written
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(StrToDate("3/4"), y, m, d);  // no year: this year
    EXPECT_EQ(std::vector<int>({m, d}), std::vector<int>({3, 4}));
    EXPECT_EQ(y, yearOf(Date()));
}

TEST_F(StrToDateParsing, readsByTheOrderOfTheShortDateFormat) {
    // The order of d, m and y in ShortDateFormat decides how fields are read. The separator must
    // be DateSeparator, which is why 1/5/1998 is refused here.
    FormatSettings().ShortDateFormat = "dd.mm.yyyy";
    FormatSettings().DateSeparator = '.';
    EXPECT_EQ(StrToDate("5.1.1998"), EncodeDate(1998, 1, 5));
    EXPECT_THROW(StrToDate("1/5/1998"), EConvertError);
    FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    FormatSettings().DateSeparator = '-';
    EXPECT_EQ(StrToDate("1998-01-05"), EncodeDate(1998, 1, 5));
}

TEST_F(StrToDateParsing, putsTwoDigitYearsInTheCenturyWindow) {
    const int thisYear = yearOf(Date());
    // With a window of 50 a two-digit year is one of the fifty years before this one or this or the 49 after.
    for (int yy : {0, 1, 49, 50, 98, 99}) {
        // The loop starts fifty years back and steps up until the last two digits match. For a
        // current year of 2030, it starts at 1980, so 98 gives 1998 and 0 gives 2000.
        int expected = thisYear - 50;
        while (expected % 100 != yy) ++expected;
        std::uint16_t y = 0, m = 0, d = 0;
        DecodeDate(StrToDate("1/5/" + std::string(yy < 10 ? "0" : "") + std::to_string(yy)), y, m, d);
        EXPECT_EQ(y, expected) << yy;
    }
    // A window of 0 puts every two-digit year into the current century.
    FormatSettings().TwoDigitYearCenturyWindow = 0;
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(StrToDate("1/5/99"), y, m, d);
    EXPECT_EQ(y, thisYear / 100 * 100 + 99);
}

TEST(StrToDate, raisesConvertErrorOnBadText) {
    // Rejected inputs are trailing text, an impossible day, an empty field, month 13, a missing
    // year, the wrong separator, a five-digit year, a leading separator, a fourth field, and all
    // zeros.
    for (const char* bad : {"", "abc", "1/5/1998x", "2/30/2000", "1//1998", "13/1/1998", "1/5/", "1-5-1998",
                            "1/5/19980", "/5/1998", "1/5/1998/2", "0/0/0"})
        EXPECT_THROW(StrToDate(bad), EConvertError) << '"' << bad << '"';
}

TEST(StrToTime, readsHoursMinutesSecondsAndAmPm) {
    // Minutes and seconds are optional, and a fraction after the dot is milliseconds. am/pm may
    // follow with or without a blank in either case; 12 am is midnight and 12 pm is noon.
    EXPECT_EQ(StrToTime("9"), EncodeTime(9, 0, 0, 0));
    EXPECT_EQ(StrToTime("09:15"), EncodeTime(9, 15, 0, 0));
    EXPECT_EQ(StrToTime("9:15:30"), EncodeTime(9, 15, 30, 0));
    EXPECT_EQ(StrToTime("9:15:30.250"), EncodeTime(9, 15, 30, 250));
    EXPECT_EQ(StrToTime("9:15 pm"), EncodeTime(21, 15, 0, 0));
    EXPECT_EQ(StrToTime("9:15PM"), EncodeTime(21, 15, 0, 0));
    EXPECT_EQ(StrToTime("12:00 am"), EncodeTime(0, 0, 0, 0));
    EXPECT_EQ(StrToTime("12:30 PM"), EncodeTime(12, 30, 0, 0));
    EXPECT_EQ(StrToTime(" 23:59:59 "), EncodeTime(23, 59, 59, 0));
}

TEST(StrToTime, raisesConvertErrorOnBadText) {
    // Refused inputs are hours of 24 or more, a minute or second of 60, pm after an hour above 12,
    // a trailing or doubled separator, an unknown suffix, a sign, and trailing text.
    for (const char* bad : {"", " ", "abc", "25:00", "24:00", "9:60", "9:15:60", "13:00 pm", "9:", "9:15x",
                            "00000", "9::15", "9:15 xm", "-1:00"})
        EXPECT_THROW(StrToTime(bad), EConvertError) << '"' << bad << '"';
}

TEST(StrToDateTime, readsADateAndAnOptionalTime) {
    // The time after the date is optional. A bad time fails the whole text, and a time alone is
    // not a date time.
    EXPECT_EQ(StrToDateTime("1/5/1998"), EncodeDate(1998, 1, 5));
    EXPECT_EQ(StrToDateTime("1/5/1998 13:07"), EncodeDate(1998, 1, 5) + EncodeTime(13, 7, 0, 0));
    EXPECT_THROW(StrToDateTime("1/5/1998 25:00"), EConvertError);
    EXPECT_THROW(StrToDateTime("13:07"), EConvertError);
}

// ---- files

class FileRoutines : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps parallel test processes apart.
        dir_ = fs::temp_directory_path() / ("kavel-sysutils-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // Gives the owner back full rights on f before removal, because a test can leave it
        // read-only. The error_code overload keeps a missing f from throwing.
        fs::permissions(dir_ / "f", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(FileRoutines, createWriteSeekAndRead) {
    const std::string path = (dir_ / "f").string();
    EXPECT_FALSE(FileExists(path));
    // Handles are plain ints, and a negative one means failure.
    const int out = FileCreate(path);
    ASSERT_GE(out, 0);
    EXPECT_EQ(FileWrite(out, "hello world", 11), 11);
    FileClose(out);
    EXPECT_TRUE(FileExists(path));

    const int in = FileOpen(path, fmOpenRead | fmShareDenyNone);
    ASSERT_GE(in, 0);
    // Origin 2 seeks from the end and origin 0 from the start; each call returns the new position.
    EXPECT_EQ(FileSeek(in, 0, 2), 11);
    EXPECT_EQ(FileSeek(in, 6, 0), 6);
    char buffer[8] = {};
    // Only the 5 bytes left after position 6 are read, though 8 were asked for.
    EXPECT_EQ(FileRead(in, buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "world");
    // A null buffer makes the read fail with -1.
    EXPECT_EQ(FileRead(in, nullptr, 4), -1);
    FileClose(in);

    // Opening a missing file or a directory gives -1, FileExists is false for a directory, and
    // creating fails when the parent folder is missing.
    EXPECT_EQ(FileOpen((dir_ / "missing").string(), fmOpenRead), -1);
    EXPECT_EQ(FileOpen(dir_.string(), fmOpenRead), -1);
    EXPECT_FALSE(FileExists(dir_.string()));
    EXPECT_EQ(FileCreate((dir_ / "no" / "f").string()), -1);
}

TEST_F(FileRoutines, attributes) {
    const std::string path = (dir_ / "f").string();
    // The handle is closed at once, which leaves an empty file.
    FileClose(FileCreate(path));
    EXPECT_EQ(FileGetAttr((dir_ / "missing").string()), -1);
    EXPECT_NE(FileGetAttr(dir_.string()) & faDirectory, 0);
    EXPECT_EQ(FileGetAttr(path) & (faDirectory | faReadOnly), 0);
    // FileSetAttr returns 0 on success and non-zero for a missing file; the read-only bit is set
    // and then cleared.
    EXPECT_EQ(FileSetAttr(path, faReadOnly), 0);
    EXPECT_NE(FileGetAttr(path) & faReadOnly, 0);
    EXPECT_EQ(FileSetAttr(path, 0), 0);
    EXPECT_EQ(FileGetAttr(path) & faReadOnly, 0);
    EXPECT_NE(FileSetAttr((dir_ / "missing").string(), 0), 0);
    FileClose(FileCreate((dir_ / ".hidden").string()));
    // A name that starts with a dot reports faHidden.
    EXPECT_NE(FileGetAttr((dir_ / ".hidden").string()) & faHidden, 0);
}

TEST_F(FileRoutines, dosDatesRoundTrip) {
    const TDateTime when = EncodeDate(1998, 1, 5) + EncodeTime(13, 7, 10, 0);
    const std::int32_t dos = DateTimeToFileDate(when);
    // The high word packs year-1980 in bits 9-15, the month in 5-8 and the day in 0-4. The low
    // word holds the hour in 11-15, the minute in 5-10 and seconds/2 in 0-4, so 10 seconds is
    // stored as 5. An even second lets the value round-trip exactly.
    EXPECT_EQ(dos, static_cast<std::int32_t>((((1998 - 1980) << 9 | 1 << 5 | 5) << 16) | (13 << 11 | 7 << 5 | 5)));
    EXPECT_EQ(FileDateToDateTime(dos), when);
    // Dates before 1980 give 0, and 0 decodes to month 0, which throws.
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
    EXPECT_THROW(FileDateToDateTime(0), EConvertError);  // month 0

    const int handle = FileCreate((dir_ / "f").string());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(FileSetDate(handle, dos), 0);
    EXPECT_EQ(FileGetDate(handle), dos);
    // A zero date is refused on a file, and an invalid handle reads as -1.
    EXPECT_NE(FileSetDate(handle, 0), 0);
    FileClose(handle);
    EXPECT_EQ(FileGetDate(-1), -1);
}

TEST(FileNames, splitAtTheLastSeparator) {
    // Backslash, colon and slash all separate. The path keeps its final separator, a bare name has
    // an empty path, and a trailing separator leaves an empty name.
    EXPECT_EQ(ExtractFileName("F:\\PUBLIC\\X.TXT"), "X.TXT");
    EXPECT_EQ(ExtractFilePath("F:\\PUBLIC\\X.TXT"), "F:\\PUBLIC\\");
    EXPECT_EQ(ExtractFileName("SYS:LOGIN"), "LOGIN");
    EXPECT_EQ(ExtractFilePath("SYS:LOGIN"), "SYS:");
    EXPECT_EQ(ExtractFileName("a/b/c"), "c");
    EXPECT_EQ(ExtractFilePath("a/b/c"), "a/b/");
    EXPECT_EQ(ExtractFileName("name"), "name");
    EXPECT_EQ(ExtractFilePath("name"), "");
    EXPECT_EQ(ExtractFileName("dir\\"), "");
}

}  // namespace
