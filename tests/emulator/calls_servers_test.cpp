// The servers' client functions where the library's wrappers do not show what they do: the clock and who may
// set it, the extended information, the connection counts, the console, and the unpacked dates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <kavel/client/nwbuffer.h>

#include "calls/api.h"
#include "emulator_fixture.h"
#include "model/types.h"

using namespace emu::api;
using namespace emulator_test;

namespace {

using Servers = SmallNetwork;

}  // namespace

// The year is counted from 1900, so 101 sets 2001. The seven bytes read back are year, month, day,
// hours, minutes, seconds and weekday, and only the seconds byte may move between the set and the
// read.
TEST_F(Servers, settingTheClockChangesEveryLaterReadAndIsKept) {
    ASSERT_EQ(NWSetFileServerDateAndTime(FS3, 101, 2, 3, 4, 5, 6), 0u);
    nuint8 now[7];
    ASSERT_EQ(NWGetFileServerDateAndTime(FS3, now), 0u);
    EXPECT_EQ(now[0], 101);
    EXPECT_EQ(now[1], 2);
    EXPECT_EQ(now[2], 3);
    EXPECT_EQ(now[3], 4);
    EXPECT_EQ(now[4], 5);
    EXPECT_LE(now[5], 8);  // a second or two may pass
    EXPECT_EQ(now[6], 6);  // 3 February 2001 was a Saturday

    // The offset is what the network keeps; other servers keep theirs.
    const std::int64_t offset = std::stoll(value("SELECT clock_offset FROM servers WHERE name = 'FS3'"));
    // The stored offset is a count of seconds added to the host clock, so host time plus the
    // offset read from the table must fall in 2001 again. FS4A's row still holding "0" shows that
    // the set touched FS3 alone.
    EXPECT_EQ(emu::DateTime::fromSeconds(emu::DateTime::hostNow().toSeconds() + offset).year, 2001);
    EXPECT_EQ(value("SELECT clock_offset FROM servers WHERE name = 'FS4A'"), "0");
}

// 1998 has no 29 February and hour 24 does not exist. Both are refused while the default user, who
// may set the clock, is logged in, so these codes come from the dates and not from rights. BOB has
// no console rights, and the offset still reading "0" shows that none of the three calls changed
// it.
TEST_F(Servers, theClockTakesOnlyRealDatesFromAConsoleOperator) {
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 2, 29, 0, 0, 0), nwerr::INVALID_DATE_TIME);
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 1, 1, 24, 0, 0), nwerr::INVALID_DATE_TIME);
    logInAs("BOB");
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 1, 1, 0, 0, 0), nwerr::NOT_BINDERY_ADMIN);
    EXPECT_EQ(value("SELECT clock_offset FROM servers WHERE name = 'FS3'"), "0");
}

TEST_F(Servers, aClockFarOffInTheStoreStillReadsWithoutOverflow) {
    // Adding the largest 64-bit offset to host time would overflow, yet the read must still
    // succeed and report the highest year its byte can hold.
    emu::execute("UPDATE servers SET clock_offset = 9223372036854775807 WHERE name = 'FS3'");
    nuint8 now[7];
    ASSERT_EQ(NWGetFileServerDateAndTime(FS3, now), 0u);
    EXPECT_EQ(now[0], 255);  // the year byte's end
}

TEST_F(Servers, onlyANetWare4ServerAnswersTheExtendedInformation) {
    std::array<nuint8, 160> info{};
    // FS3 refuses the request outright, while FS4A fills the 160-byte buffer, which is read here
    // at offsets 0, 140 and 144.
    EXPECT_EQ(NWGetFileServerInfo(FS3, info.data()), nwerr::REQUEST_NOT_SUPPORTED);
    ASSERT_EQ(NWGetFileServerInfo(FS4A, info.data()), 0u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 0), 5240100u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 140), 12u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 144), 40u);
}

TEST_F(Servers, connectionsInUseComeFromTheTable) {
    nuint16 inUse = 0, peak = 0, volumes = 0;
    // Null pointers mark outputs the caller does not want; only the peak, in-use and volume counts
    // are asked for.
    ASSERT_EQ(NWGetFileServerInformation(FS3, nullptr, nullptr, nullptr, nullptr, nullptr, &peak, &inUse, &volumes,
                                         nullptr, nullptr),
              0u);
    EXPECT_EQ(inUse, 5);
    EXPECT_EQ(peak, 9);
    EXPECT_EQ(volumes, 2);
}

TEST_F(Servers, consoleMessagesAreKeptAndCutTo127Characters) {
    const std::string longText(200, 'x');
    ASSERT_EQ(NWBroadcastToConsole(FS3, "Printer jammed"), 0u);
    ASSERT_EQ(NWBroadcastToConsole(FS4A, longText.c_str()), 0u);
    EXPECT_EQ(emu::query("SELECT text, sender, connection FROM console WHERE server = 'FS3'"),
              std::vector<emu::Row>({{"Printer jammed", "ALICE", "2"}}));
    // FS4A was sent 200 characters and keeps the first 127; the FS3 row also records the logged-in
    // sender and its connection number.
    EXPECT_EQ(value("SELECT text FROM console WHERE server = 'FS4A'"), std::string(127, 'x'));
}

struct PackedCase {
    nuint32 packed;
    nuint16 year;
    nuint8 month, day;
    nuint16 hours;
    nuint8 minutes, seconds;
};

class Unpack : public ::testing::TestWithParam<PackedCase> {};

// NWUnpackDateTime checks no ranges, so a month of 13 or 15, a day of 0 and an hour of 31 come
// back as the bits hold them.
TEST_P(Unpack, passesOnWhateverTheBitsSay) {
    NW_DATE date{};
    NW_TIME time{};
    ASSERT_EQ(NWUnpackDateTime(GetParam().packed, &date, &time), 0u);
    EXPECT_EQ(date.year, GetParam().year);
    EXPECT_EQ(date.month, GetParam().month);
    EXPECT_EQ(date.day, GetParam().day);
    EXPECT_EQ(time.hours, GetParam().hours);
    EXPECT_EQ(time.minutes, GetParam().minutes);
    EXPECT_EQ(time.seconds, GetParam().seconds);
}

// Top seven bits are years after 1980, then four month bits, five day bits, five hour bits, six
// minute bits and five bits of seconds halved. For example, pack(1998, 1, 31, 13, 45, 29) puts 18
// in the year field and 29 in the seconds field, which unpacks as 58 seconds.
constexpr nuint32 pack(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s2) {
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | s2;
}

// The all-ones word unpacks to each field's largest value: 1980 + 127 = 2107, month 15, day 31,
// hour 31, minute 63 and 31 × 2 = 62 seconds. Zero gives 1980 with every other field 0.
INSTANTIATE_TEST_SUITE_P(Packed, Unpack,
                         ::testing::Values(PackedCase{pack(1998, 1, 31, 13, 45, 29), 1998, 1, 31, 13, 45, 58},
                                           PackedCase{pack(1980, 13, 0, 31, 63, 31), 1980, 13, 0, 31, 63, 62},
                                           PackedCase{0xFFFFFFFF, 2107, 15, 31, 31, 63, 62},
                                           PackedCase{0, 1980, 0, 0, 0, 0, 0}));
