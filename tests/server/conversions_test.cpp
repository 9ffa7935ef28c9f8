// Clock ticks to day-and-clock text, and DOS-packed date-times through the client's NWUnpackDateTime.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "server_fixture.h"

using namespace kavel::rtl;

namespace {

using server_test::ServerTest;

// One row of the ticks table: a case label for gtest, the signed tick count handed in, and the
// exact text expected.
struct TicksCase {
    const char* name;
    std::int32_t ticks;
    const char* text;
};

// Plain TestWithParam without the network fixture, so these cases make no client calls through it.
class TicksToTimeString : public ::testing::TestWithParam<TicksCase> {};

// The text is days:hh:mm:ss with seconds truncated. For example, 1000 ticks is 1000 / 18.20648 =
// 54.93 s, shown as 54. 1573039 ticks is 86399.99 s, still day 0, while 1573040 is 86400.007 s,
// the first whole day. The -1 row is read as 4294967295 ticks, which gives 2730 days plus 8:40:22.
TEST_P(TicksToTimeString, givesDaysAndClock) {
    EXPECT_EQ(NWServer::ticksToTimeString(GetParam().ticks), GetParam().text);
}

// One tick is 1/18.20648 s; each row sits on a truncation edge or a carry into the next field.
INSTANTIATE_TEST_SUITE_P(
    Ticks, TicksToTimeString,
    ::testing::Values(TicksCase{"Zero", 0, "0:00:00:00"},
                      TicksCase{"JustUnderOneSecond", 18, "0:00:00:00"},
                      TicksCase{"OneSecond", 19, "0:00:00:01"},
                      TicksCase{"ThousandTicks", 1000, "0:00:00:54"},
                      TicksCase{"JustUnderOneHour", 65536, "0:00:59:59"},
                      TicksCase{"LastSecondOfFirstDay", 1573039, "0:23:59:59"},
                      TicksCase{"FirstSecondOfSecondDay", 1573040, "1:00:00:00"},
                      TicksCase{"HoursWrapIntoDays", 1573100, "1:00:00:03"},
                      TicksCase{"SeveralDays", 3347200, "2:03:04:06"},
                      TicksCase{"LargestSigned", std::numeric_limits<std::int32_t>::max(), "1365:04:20:11"},
                      // The counter is unsigned at the server: past 2^31 it must not turn into nonsense.
                      TicksCase{"CounterPastSignedRange", -1, "2730:08:40:22"}),
    [](const auto& info) { return std::string(info.param.name); });

// DOS packing: date in the high word, time in the low word, seconds stored halved.
constexpr std::uint32_t pack(int year, int month, int day, int hours, int minutes, int halfSeconds) {
    // The year counts from 1980 in the top 7 bits, the month takes 4 bits and the day 5. For
    // example, 31 January 1998 is (18 << 9) | (1 << 5) | 31 = 9216 + 32 + 31 = 9279.
    const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    // The hour takes the top 5 bits, minutes 6 and half-seconds 5. Rows pass seconds already
    // halved, so 15 here expects 30 s.
    const auto time = static_cast<std::uint32_t>((hours << 11) | (minutes << 5) | halfSeconds);
    // Out-of-range rows still fit their bit fields (month 15 in 4 bits, hour 31 in 5, minute 61 in
    // 6, half-second 31 in 5), so invalid values reach the unpacker intact instead of spilling
    // into a neighbouring field.
    return date << 16 | time;
}

struct PackedCase {
    const char* name;
    std::uint32_t packed;
    // The date expected, or year 0 for 1 January 1980; the time expected, or hour -1 for none.
    int year, month, day;
    int hour, minute, second;
};

// This suite uses the server fixture because the conversion goes through the emulated client's
// NWUnpackDateTime, called once per case.
class PackedDateTime : public server_test::ServerTest, public ::testing::WithParamInterface<PackedCase> {};

TEST_P(PackedDateTime, convertsWhatIsValidAndFallsBackOnTheRest) {
    const PackedCase& c = GetParam();
    // Date and time fall back separately. For example, April31 expects 1 January 1980 at 8:30,
    // keeping the valid time, and Hour24 expects 31 January 1998 with no time added. AllZero gives
    // exactly the epoch, 29221.0.
    TDateTime expected = c.year != 0 ? EncodeDate(c.year, c.month, c.day) : EncodeDate(1980, 1, 1);
    if (c.hour >= 0) expected += EncodeTime(c.hour, c.minute, c.second, 0);

    EXPECT_DOUBLE_EQ(NWServer::nwDateTimeToTDateTime(c.packed), expected);
    EXPECT_EQ(emu::callCount("NWUnpackDateTime"), 1u);
    // Invalid fields are not a failure: even the NothingValid row leaves lasterror at zero.
    EXPECT_EQ(NWServer::lasterror, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, PackedDateTime,
    ::testing::Values(
        PackedCase{"LastDayOfJanuary", pack(1998, 1, 31, 10, 20, 15), 1998, 1, 31, 10, 20, 30},
        PackedCase{"LastDayOfApril", pack(1998, 4, 30, 0, 0, 0), 1998, 4, 30, 0, 0, 0},
        PackedCase{"LeapDay", pack(2000, 2, 29, 23, 59, 29), 2000, 2, 29, 23, 59, 58},
        PackedCase{"LastDayOfDecember", pack(1999, 12, 31, 12, 0, 0), 1999, 12, 31, 12, 0, 0},
        PackedCase{"FirstPackableMoment", pack(1980, 1, 1, 0, 0, 0), 1980, 1, 1, 0, 0, 0},
        PackedCase{"LastPackableYear", pack(2107, 12, 31, 1, 2, 3), 2107, 12, 31, 1, 2, 6},
        PackedCase{"April31", pack(1998, 4, 31, 8, 30, 0), 0, 0, 0, 8, 30, 0},
        PackedCase{"February29OfCommonYear", pack(1999, 2, 29, 8, 30, 0), 0, 0, 0, 8, 30, 0},
        PackedCase{"Day0", pack(1998, 1, 0, 9, 15, 0), 0, 0, 0, 9, 15, 0},
        PackedCase{"Month0", pack(1998, 0, 10, 9, 15, 0), 0, 0, 0, 9, 15, 0},
        PackedCase{"Month13", pack(1998, 13, 10, 9, 15, 0), 0, 0, 0, 9, 15, 0},
        PackedCase{"Month15", pack(1998, 15, 31, 9, 15, 0), 0, 0, 0, 9, 15, 0},
        PackedCase{"Hour24", pack(1998, 1, 31, 24, 0, 0), 1998, 1, 31, -1, 0, 0},
        PackedCase{"Hour31", pack(1998, 1, 31, 31, 0, 0), 1998, 1, 31, -1, 0, 0},
        PackedCase{"Minute60", pack(1998, 1, 31, 10, 60, 0), 1998, 1, 31, -1, 0, 0},
        PackedCase{"Second60", pack(1998, 1, 31, 10, 20, 30), 1998, 1, 31, -1, 0, 0},
        PackedCase{"NothingValid", pack(1998, 14, 0, 25, 61, 31), 0, 0, 0, -1, 0, 0},
        PackedCase{"AllZero", 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, packedDatesStartAtTheDosEpoch) {
    // 1 January 1980 is day 29221 of the framework's calendar.
    EXPECT_DOUBLE_EQ(NWServer::nwDateTimeToTDateTime(0), 29221.0);
}

// When the client call itself fails, even a valid packed value is discarded: only the bare epoch
// date comes back, and the client's code stays in lasterror.
TEST_F(ServerTest, failedUnpackingGivesTheEpochWithoutTimeAndKeepsTheCode) {
    emu::failCall("NWUnpackDateTime", nwerr::INVALID_PARAMETER);
    EXPECT_DOUBLE_EQ(NWServer::nwDateTimeToTDateTime(pack(1998, 1, 31, 10, 20, 15)), EncodeDate(1980, 1, 1));
    EXPECT_EQ(NWServer::lasterror, static_cast<std::int32_t>(nwerr::INVALID_PARAMETER));
}

}  // namespace
