/*
 * Tests the Nwtools date and time helpers: stepping time text by quarter hours and date text by
 * days, calendar parts, the last day of a month, long-date and twelve-hour formatting, and
 * conversion between seconds since 1970 and TDateTime. The stepping cases are tables run as
 * parameterised suites, and invalid text must raise EConvertError. Tests that change the
 * process-wide FormatSettings use a fixture that puts them back, since other tests here expect the
 * defaults.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <kavel/tools/Nwtools.h>

using namespace kavel::rtl;

using namespace Nwtools;

namespace {

// Tests that change the process-wide format settings put them back.
class WithFormatSettings : public testing::Test {
protected:
    void TearDown() override { FormatSettings() = saved_; }

private:
    // Copied when the fixture is constructed, before the test body can change anything; TearDown
    // writes it back.
    TFormatSettings saved_ = FormatSettings();
};

// The name becomes the gtest test name, so it may hold only letters, digits and underscores and
// must be unique within its table.
struct StepCase {
    const char* name;
    const char* text;
    int direction;
    const char* expected;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << '"' << c.text << "\" " << c.direction; }

// Traced from the rows: a positive direction steps forward, and zero or a negative one steps back.
// Hours run on a twelve-hour dial: 0 reads as 12, and hours above 12 count as 12 (13:10 gives
// 12:25). Going forward, 12:45 wraps to 01:00; 10:07 keeps its offset and becomes 10:22, while
// 10:40 and 10:50 stop at 11:00. Going back, 10:07 stops at 10:00 rather than crossing the hour.
// Only the first five characters of the trimmed text count.
const StepCase kTimeSteps[] = {
    {"forward_to_full_hour", "10:40", 1, "11:00"},
    {"forward_to_twelve", "11:45", 1, "12:00"},
    {"forward_past_twelve_is_one", "12:45", 1, "01:00"},
    {"forward_afternoon_clamped_to_twelve", "13:10", 1, "12:25"},
    {"forward_from_midnight", "00:00", 1, "12:15"},
    {"forward_keeps_offset_from_quarter", "10:07", 1, "10:22"},
    {"forward_late_minute_rolls_hour", "10:50", 1, "11:00"},
    {"forward_from_23_59", "23:59", 1, "01:00"},
    {"back_from_full_hour", "10:00", 0, "09:45"},
    {"back_negative_direction", "10:30", -5, "10:15"},
    {"back_from_one", "01:00", -1, "12:45"},
    {"back_from_midnight", "00:00", -1, "12:45"},
    {"back_from_quarter_to_full", "10:15", -1, "10:00"},
    {"back_from_early_minute_to_full", "10:07", -1, "10:00"},
    {"back_sixteen_minutes", "10:16", -1, "10:01"},
    {"back_from_twelve", "12:00", -1, "11:45"},
    {"short_hour_is_centred", "9:15", 1, "09:30"},
    {"seconds_beyond_five_chars_ignored", "09:15:30", 1, "09:30"},
    {"surrounding_blanks", " 9:15 ", 1, "09:30"},
};

class TimeTextInc : public testing::TestWithParam<StepCase> {};

TEST_P(TimeTextInc, stepsAQuarterHour) {
    EXPECT_EQ(timeTextInc(GetParam().text, GetParam().direction), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Nwtools, TimeTextInc, testing::ValuesIn(kTimeSteps),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Hour 23 is accepted by the table above but 25 raises, as do minute 75, a letter in a digit's
// place, a missing hour and text with no colon.
TEST(TimeTextIncBadText, raisesConvertError) {
    for (const char* bad : {"", "abc", "25:00", "10:75", "1x:00", ":15", "99999", "12:6O"})
        EXPECT_THROW(timeTextInc(bad, 1), EConvertError) << '"' << bad << '"';
}

// The output drops leading zeros and is month/day/year. 2000 has a leap day and 1900 has none,
// direction 0 steps back, and the last row steps back across the 1899 boundary, below which
// TDateTime values are negative.
const StepCase kDateSteps[] = {
    {"into_new_century", "12/31/1999", 1, "1/1/2000"},
    {"back_to_leap_day", "3/1/2000", 0, "2/29/2000"},
    {"onto_leap_day", "2/28/2000", 1, "2/29/2000"},
    {"1900_has_no_leap_day", "2/28/1900", 1, "3/1/1900"},
    {"back_into_old_year", "1/1/2000", -1, "12/31/1999"},
    {"leading_zeros_dropped", "01/05/1998", 1, "1/6/1998"},
    {"across_1899_boundary", "12/30/1899", -1, "12/29/1899"},
};

class DateTextInc : public testing::TestWithParam<StepCase> {};

TEST_P(DateTextInc, stepsADay) { EXPECT_EQ(datetextInc(GetParam().text, GetParam().direction), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Nwtools, DateTextInc, testing::ValuesIn(kDateSteps),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Dates that do not exist, a foreign separator and trailing text raise; so does a step past the
// last or first date the calendar holds.
TEST(DateTextIncBadText, raisesConvertError) {
    for (const char* bad : {"", "x", "2/29/2001", "13/1/2000", "1/32/2000", "1-5-1998", "1/5/1998 x"})
        EXPECT_THROW(datetextInc(bad, 1), EConvertError) << '"' << bad << '"';
    EXPECT_THROW(datetextInc("12/31/9999", 1), EConvertError);
    EXPECT_THROW(datetextInc("1/1/0001", -1), EConvertError);
}

using DateTextIncFormats = WithFormatSettings;

// Input is read by ShortDateFormat and DateSeparator, yet the result stays month/day/year:
// 5.1.1998 is 5 January, so stepping back gives 1/4/1998.
TEST_F(DateTextIncFormats, readsByShortDateFormatAndWritesMonthFirst) {
    FormatSettings().ShortDateFormat = "dd.mm.yyyy";
    FormatSettings().DateSeparator = '.';
    EXPECT_EQ(datetextInc("31.12.1999", 1), "1/1/2000");
    EXPECT_EQ(datetextInc("5.1.1998", 0), "1/4/1998");
}

TEST(CalendarParts, readEachPartOfADateTime) {
    const TDateTime d = EncodeDate(1998, 1, 5) + EncodeTime(13, 7, 9, 0);
    EXPECT_EQ(day(d), 5);
    EXPECT_EQ(month(d), 1);
    EXPECT_EQ(year(d), 1998);
    EXPECT_EQ(hour(d), 13);
    EXPECT_EQ(minute(d), 7);
    EXPECT_EQ(second(d), 9);
}

// 86,399,999.6 ms is four tenths short of a full day; rounding to the millisecond gives 86,400,000
// ms, so every part reads midnight of 1 January 2000.
TEST(CalendarParts, roundToTheMillisecondIntoTheNextDay) {
    const TDateTime d = EncodeDate(1999, 12, 31) + (86'399'999.6 / 86'400'000.0);
    EXPECT_EQ(year(d), 2000);
    EXPECT_EQ(day(d), 1);
    EXPECT_EQ(hour(d), 0);
    EXPECT_EQ(second(d), 0);
}

TEST(LastDay, countsTheDaysOfTheMonth) {
    for (int d : {1, 15, 29}) EXPECT_EQ(lastDay(EncodeDate(2000, 2, d)), 29) << d;
    EXPECT_EQ(lastDay(EncodeDate(1900, 2, 1)), 28);
    EXPECT_EQ(lastDay(EncodeDate(2100, 2, 10)), 28);
    EXPECT_EQ(lastDay(EncodeDate(2004, 2, 10)), 29);
    EXPECT_EQ(lastDay(EncodeDate(1998, 4, 30) + 0.75), 30);
    EXPECT_EQ(lastDay(EncodeDate(1998, 12, 1)), 31);
    EXPECT_EQ(lastDay(EncodeDate(1899, 12, 1)), 31);  // negative TDateTime
}

// NaN and a value far beyond the calendar give 0 rather than raising.
TEST(LastDay, givesZeroForAValueThatIsNoDate) {
    EXPECT_EQ(lastDay(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(lastDay(1e12), 0);
}

// Runs on the default format settings; times show a two-digit twelve-hour hour, 12 for both
// midnight and noon, and a single a or p.
TEST(FormDateAndTime, useLongDateFormatAndTwelveHourDial) {
    const TDateTime d = EncodeDate(1998, 1, 5);
    EXPECT_EQ(formDate(d), "Monday, January 5, 1998");
    EXPECT_EQ(formTime(d + EncodeTime(13, 7, 0, 0)), "01:07 p");
    EXPECT_EQ(formTime(d + EncodeTime(0, 5, 0, 0)), "12:05 a");
    EXPECT_EQ(formTime(d + EncodeTime(12, 0, 0, 0)), "12:00 p");
}

using FormDateSettings = WithFormatSettings;

TEST_F(FormDateSettings, followsTheLongDateSetting) {
    FormatSettings().LongDateFormat = "d mmmm yyyy";
    EXPECT_EQ(formDate(EncodeDate(2000, 2, 29)), "29 February 2000");
}

TEST(NWDate, convertsSecondsSince1970) {
    EXPECT_EQ(NWDateToDelphiDate(0), EncodeDate(1970, 1, 1));
    EXPECT_EQ(FormatDateTime("m/d/yyyy hh:nn:ss", NWDateToDelphiDate(86399)), "1/1/1970 23:59:59");
    EXPECT_EQ(FormatDateTime("m/d/yyyy hh:nn:ss", NWDateToDelphiDate(-1)), "12/31/1969 23:59:59");
    EXPECT_EQ(FormatDateTime("m/d/yyyy hh:nn:ss", NWDateToDelphiDate(-86401)), "12/30/1969 23:59:59");
    EXPECT_EQ(FormatDateTime("m/d/yyyy hh:nn:ss", NWDateToDelphiDate(INT_MIN)), "12/13/1901 20:45:52");
    EXPECT_EQ(FormatDateTime("m/d/yyyy hh:nn:ss", NWDateToDelphiDate(INT_MAX)), "1/19/2038 03:14:07");
}

// 1/2/1970 12:00 is 86,400 + 43,200 = 129,600 seconds; the 999 ms are cut, not rounded up.
TEST(NWDate, convertsBackDroppingFractionsOfASecond) {
    EXPECT_EQ(delphiDateToNWDate(EncodeDate(1970, 1, 2) + EncodeTime(12, 0, 0, 0)), 129600);
    EXPECT_EQ(delphiDateToNWDate(EncodeDate(1970, 1, 2) + EncodeTime(12, 0, 0, 999)), 129600);
    EXPECT_EQ(delphiDateToNWDate(EncodeDate(1969, 12, 31) + EncodeTime(23, 59, 59, 0)), -1);
}

// ASSERT stops the day-long loop at its first failure instead of reporting thousands; float error
// just below a whole second must still count as that second.
TEST(NWDate, roundTripsEverySecond) {
    for (std::int32_t secs : {INT_MIN, -86401, -86400, -1, 0, 1, 59, 86399, 86400, 129600, 1'000'000'007, INT_MAX})
        EXPECT_EQ(delphiDateToNWDate(NWDateToDelphiDate(secs)), secs) << secs;
    // Every second of a day, where a cut without rounding loses one now and then.
    for (std::int32_t secs = 900'000'000; secs < 900'000'000 + 86400; ++secs)
        ASSERT_EQ(delphiDateToNWDate(NWDateToDelphiDate(secs)), secs) << secs;
}

// Dates outside the signed 32-bit range saturate to INT_MAX or INT_MIN, and NaN gives 0.
TEST(NWDate, clampsDatesBeyondThe32BitRange) {
    EXPECT_EQ(delphiDateToNWDate(EncodeDate(2100, 1, 1)), INT_MAX);
    EXPECT_EQ(delphiDateToNWDate(EncodeDate(1800, 1, 1)), INT_MIN);
    EXPECT_EQ(delphiDateToNWDate(1e300), INT_MAX);
    EXPECT_EQ(delphiDateToNWDate(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
