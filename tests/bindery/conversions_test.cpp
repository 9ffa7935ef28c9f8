// The unit's conversions: trustee rights to and from the client's byte, rights texts, the LOGIN_CONTROL
// segment, and security levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <kavel/bindery/NwProp.h>

using namespace kavel::rtl;

namespace {

using NwProp::TNWLoginControl;
using NwProp::TNWTrusteeRights;

// Names a right, the member to set through a pointer-to-member, and the byte that right alone must
// give.
struct RightsRow {
    const char* name;
    bool TNWTrusteeRights::*field;
    std::uint8_t byte;
};
std::ostream& operator<<(std::ostream& out, const RightsRow& row) { return out << row.name; }

class RightsByte : public ::testing::TestWithParam<RightsRow> {};

// Starts from default rights, so each run relies on every other field being false.
TEST_P(RightsByte, eachRightAloneSetsItsBit) {
    TNWTrusteeRights rights;
    rights.*GetParam().field = true;
    EXPECT_EQ(NwProp::rightsByte(rights), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Rights, RightsByte,
                         ::testing::Values(RightsRow{"Supervisor", &TNWTrusteeRights::Supervisor, 0xA0},
                                           RightsRow{"Read", &TNWTrusteeRights::Read, 0x01},
                                           RightsRow{"Open", &TNWTrusteeRights::Open, 0x04},
                                           RightsRow{"Write", &TNWTrusteeRights::Write, 0x02},
                                           RightsRow{"Create", &TNWTrusteeRights::Create, 0x08},
                                           RightsRow{"Erase", &TNWTrusteeRights::Erase, 0x10},
                                           RightsRow{"Modify", &TNWTrusteeRights::Modify, 0x80},
                                           RightsRow{"FileScan", &TNWTrusteeRights::FileScan, 0x40},
                                           RightsRow{"AccessControl", &TNWTrusteeRights::AccessControl, 0x20}),
                         [](const auto& info) { return std::string(info.param.name); });

// Supervisor is written as 0xA0 but read back from 0x20 alone: 0x20 gives Supervisor without
// Modify, and 0x80 gives Modify without Supervisor.
TEST(Rights, supervisorIsReadBackFromTheAccessControlBitAlone) {
    const TNWTrusteeRights fromAccess = NwProp::rightsFromByte(0x20);
    EXPECT_TRUE(fromAccess.Supervisor);
    EXPECT_TRUE(fromAccess.AccessControl);
    EXPECT_FALSE(fromAccess.Modify);

    const TNWTrusteeRights fromModify = NwProp::rightsFromByte(0x80);
    EXPECT_FALSE(fromModify.Supervisor);
    EXPECT_TRUE(fromModify.Modify);

    const TNWTrusteeRights all = NwProp::rightsFromByte(0xFF);
    // With every bit set, reading and writing again gives the same byte.
    EXPECT_EQ(NwProp::rightsByte(all), 0xFF);
}

TEST(Rights, textsPutEachLetterInItsPlace) {
    // The letters run S R W C E M F A: 0xDB is 0x80 + 0x40 + 0x10 + 0x08 + 0x02 + 0x01, so every
    // letter shows but S and A.
    EXPECT_EQ(NwProp::rightsText(0xDB), "-RWCEMF-");  // a home directory: all but access control
    EXPECT_EQ(NwProp::rightsText(0x20), "S------A");
    EXPECT_EQ(NwProp::rightsText(0xFF), "SRWCEMFA");
    EXPECT_EQ(NwProp::rightsText(0x04), "--------");  // Open has no letter
    EXPECT_EQ(NwProp::rightsText(0x41), "-R----F-");
}

// ---- LOGIN_CONTROL

using Segment = std::uint8_t[nwrec::LOGIN_CONTROL_SIZE];

// Every multi-byte field gets distinct bytes, so a swapped byte order shows up in the encoded
// segment.
TNWLoginControl sample() {
    TNWLoginControl c;
    c.AccountExpires = EncodeDate(1999, 12, 31);
    c.AccountDisabled = true;
    c.PasswordExpires = EncodeDate(1998, 6, 15);
    c.GraceLogins = 6;
    c.PasswordInterval = 0x0102;
    c.GraceReset = 7;
    c.MinPasswordLength = 8;
    c.MaxConnections = 0x0304;
    c.LastLogin = EncodeDate(1998, 3, 2) + EncodeTime(8, 15, 30, 0);
    c.RestrictionFlags = 0x02;
    c.MaxDiskBlocks = 0x0A0B0C0D;
    c.BadLoginCount = 0x0506;
    c.NextResetValue = -2;
    return c;
}

TEST(LoginControl, fieldsGoToTheirBytesInTheirByteOrders) {
    Segment s;
    std::memset(s, 0xEE, sizeof s);  // leftovers would show
    NwProp::encodeLoginControl(sample(), s);

    // Dates are written as year minus 1900, month and day; PasswordInterval 0x0102 and
    // MaxConnections 0x0304 come out high byte first.
    const std::uint8_t head[14] = {99, 12, 31, 1, 98, 6, 15, 6, 0x01, 0x02, 7, 8, 0x03, 0x04};
    EXPECT_EQ(std::memcmp(s, head, sizeof head), 0);
    // MaxDiskBlocks and NextResetValue come out low byte first (-2 as FE FF FF FF) while
    // BadLoginCount 0x0506 comes out high byte first; bytes 14 to 55 are left to the
    // time-restriction test.
    const std::uint8_t tail[20] = {98, 3, 2, 8, 15, 30, 0x02, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x05, 0x06, 0, 0,
                                   0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(s + 56, tail, sizeof tail), 0);
    // Every byte from 76 to the end of the segment must be zero rather than the 0xEE filler.
    for (std::size_t i = 76; i < sizeof s; ++i) EXPECT_EQ(s[i], 0) << "byte " << i;
}

// Even an all-default record writes 0xFF over the whole time map, clearing every restriction, and
// leaves bytes 13 and 56 zero.
TEST(LoginControl, writingAlwaysClearsTheTimeRestrictions) {
    Segment s;
    NwProp::encodeLoginControl(TNWLoginControl{}, s);
    for (std::size_t i = nwrec::LC_TIME_MAP; i < nwrec::LC_TIME_MAP + nwrec::LC_TIME_MAP_SIZE; ++i)
        EXPECT_EQ(s[i], 0xFF) << "byte " << i;
    EXPECT_EQ(s[13], 0);
    EXPECT_EQ(s[56], 0);
}

TEST(LoginControl, absentDatesAreWrittenAsNoDate) {
    // An account without an expiry date must not come back expiring in 2155 (the date 0 is in 1899).
    Segment s;
    NwProp::encodeLoginControl(TNWLoginControl{}, s);
    // Bytes 0-2 and 4-6 are the two expiry dates and 56-61 the last login; all must be zero for
    // default dates.
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u, 56u, 57u, 58u, 59u, 60u, 61u}) EXPECT_EQ(s[i], 0) << "byte " << i;

    TNWLoginControl back;
    back.AccountExpires = 1234;
    // A zero date in the segment leaves the caller's AccountExpires, here 1234, as it was.
    NwProp::decodeLoginControl(s, back);
    EXPECT_EQ(back.AccountExpires, 1234);
}

TEST(LoginControl, readingGivesBackWhatWasWritten) {
    Segment s;
    const TNWLoginControl written = sample();
    NwProp::encodeLoginControl(written, s);
    TNWLoginControl read;
    // The round trip must reproduce each field; LastLogin is compared as a double because it
    // carries a time of day.
    NwProp::decodeLoginControl(s, read);
    EXPECT_EQ(read.AccountExpires, written.AccountExpires);
    EXPECT_EQ(read.AccountDisabled, true);
    EXPECT_EQ(read.PasswordExpires, written.PasswordExpires);
    EXPECT_EQ(read.GraceLogins, 6);
    EXPECT_EQ(read.PasswordInterval, 0x0102);
    EXPECT_EQ(read.GraceReset, 7);
    EXPECT_EQ(read.MinPasswordLength, 8);
    EXPECT_EQ(read.MaxConnections, 0x0304);
    EXPECT_DOUBLE_EQ(read.LastLogin, written.LastLogin);
    EXPECT_EQ(read.RestrictionFlags, 0x02);
    EXPECT_EQ(read.MaxDiskBlocks, 0x0A0B0C0D);
    EXPECT_EQ(read.BadLoginCount, 0x0506);
    EXPECT_EQ(read.NextResetValue, -2);
}

// Dates that are empty or impossible are skipped, leaving the caller's fields, while
// AccountDisabled is always overwritten from byte 3.
TEST(LoginControl, emptyOrImpossibleDatesKeepTheCallersValues) {
    Segment s = {};
    s[3] = 2;                          // only 1 means disabled
    s[4] = 0;                          // no password expiry
    s[0] = 98, s[1] = 13, s[2] = 1;    // month 13
    s[56] = 98, s[57] = 2, s[58] = 30;  // 30 February
    TNWLoginControl c;
    c.AccountExpires = 11;
    c.PasswordExpires = 22;
    c.LastLogin = 33;
    c.AccountDisabled = true;
    NwProp::decodeLoginControl(s, c);
    EXPECT_EQ(c.AccountExpires, 11);
    EXPECT_EQ(c.PasswordExpires, 22);
    EXPECT_EQ(c.LastLogin, 33);
    EXPECT_FALSE(c.AccountDisabled);
}

// A year byte holds year minus 1900: 2155 gives 255 and 2000 gives 100.
TEST(LoginControl, yearsAreKeptToOneByte) {
    TNWLoginControl c;
    c.AccountExpires = EncodeDate(2155, 1, 2);
    c.PasswordExpires = EncodeDate(2000, 1, 1);
    Segment s;
    NwProp::encodeLoginControl(c, s);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[4], 100);
}

// ---- security levels

struct LevelRow {
    const char* name;
    std::uint8_t security;
    std::uint8_t read;
    std::uint8_t write;
};
std::ostream& operator<<(std::ostream& out, const LevelRow& row) { return out << row.name; }

class SecurityLevels : public ::testing::TestWithParam<LevelRow> {};

// The read level is the low nibble, while the write level is the high nibble left in place: 0x31
// gives read 1 and write 0x30, that is 48.
TEST_P(SecurityLevels, decodeBothNibbles) {
    EXPECT_EQ(NwProp::securityReadLevel(GetParam().security), GetParam().read);
    EXPECT_EQ(NwProp::securityWriteLevel(GetParam().security), GetParam().write);
}

INSTANTIATE_TEST_SUITE_P(Bytes, SecurityLevels,
                         ::testing::Values(LevelRow{"anyone", 0x00, 0, 0}, LevelRow{"loggedReadSupervisorWrite", 0x31, 1, 48},
                                           LevelRow{"objectBoth", 0x22, 2, 32}, LevelRow{"supervisorBoth", 0x33, 3, 48},
                                           LevelRow{"netware", 0x44, 4, 64}, LevelRow{"loggedWrite", 0x10, 0, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
