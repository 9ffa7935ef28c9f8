// LOGIN_CONTROL through the emulated server: written whole, read back into the caller's record, and guarded
// by the property's security.
#include <gtest/gtest.h>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;
using namespace kavel::rtl;

// BOB with an empty LOGIN_CONTROL readable by the object and written by the supervisor, as NetWare makes it.
class LoginControlTest : public BinderyTest {
protected:
    // BOB is object 16777218. Security 50 is 0x32: read level 2 for the object and write level 3
    // for the supervisor. zeroblob(128) makes one segment of 128 zero bytes, which storedHex shows
    // as 256 '0' characters.
    void SetUp() override {
        BinderyTest::SetUp();
        emu::execute("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                     "('FS3', 16777218, 'LOGIN_CONTROL', 0, 50, zeroblob(128))");
    }
    // Returns the stored value as hex, two characters per byte, so byte offsets must be doubled
    // when slicing the result.
    static std::string storedHex() {
        return scalar("SELECT hex(value) FROM properties WHERE server = 'FS3' AND object = 16777218 AND "
                      "name = 'LOGIN_CONTROL'");
    }
};

TEST_F(LoginControlTest, writtenRestrictionsReadBack) {
    aliceIsSupervisor();
    NwProp::TNWLoginControl c;
    c.AccountExpires = EncodeDate(2030, 6, 30);
    c.AccountDisabled = true;
    c.MinPasswordLength = 6;
    c.MaxConnections = 2;
    c.PasswordInterval = 40;
    c.GraceLogins = c.GraceReset = 3;
    // The name is sent padded and in lower case, while the read below uses "BOB". The read-back
    // therefore only works if setLoginControl trims and upper-cases the name onto the same row.
    ASSERT_TRUE(NwProp::setLoginControl(0, " bob ", 0x0100, c));

    NwProp::TNWLoginControl back;
    ASSERT_TRUE(NwProp::getLoginControl(0, "BOB", 0x0100, back));
    EXPECT_EQ(back.AccountExpires, c.AccountExpires);
    EXPECT_TRUE(back.AccountDisabled);
    EXPECT_EQ(back.MinPasswordLength, 6);
    EXPECT_EQ(back.MaxConnections, 2);
    EXPECT_EQ(back.PasswordInterval, 40);
    EXPECT_EQ(back.GraceLogins, 3);
}

TEST_F(LoginControlTest, writingLiftsEveryTimeRestriction) {
    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::setLoginControl(0, "BOB", 0x0100, NwProp::TNWLoginControl{}));
    // At two hex characters per byte, substr(28, 84) covers bytes 14 through 55 of the value: 42
    // bytes that must all be 0xFF after an empty record is written.
    EXPECT_EQ(storedHex().substr(2 * 14, 2 * 42), std::string(84, 'F'));
}

TEST_F(LoginControlTest, aPasswordWithoutExpiryKeepsTheCallersDate) {
    aliceIsSupervisor();
    NwProp::TNWLoginControl c;
    c.PasswordExpires = 12345;
    c.AccountExpires = 678;
    // The stored record is all zeros, so the read must leave the caller's 12345 and 678 in place
    // instead of overwriting them.
    ASSERT_TRUE(NwProp::getLoginControl(0, "BOB", 0x0100, c));
    EXPECT_EQ(c.PasswordExpires, 12345);
    EXPECT_EQ(c.AccountExpires, 678);
}

TEST_F(LoginControlTest, anotherUsersRestrictionsAreNeitherReadNorWritten) {
    NwProp::TNWLoginControl c;
    // There is no aliceIsSupervisor here, so the caller is neither BOB, who may read, nor the
    // supervisor, who may write.
    EXPECT_FALSE(NwProp::getLoginControl(0, "BOB", 0x0100, c));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_PROPERTY_READ_PRIVILEGE));

    EXPECT_FALSE(NwProp::setLoginControl(0, "BOB", 0x0100, NwProp::TNWLoginControl{}));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_PROPERTY_WRITE_PRIVILEGE));
    // The 256 zeros show that the refused write left the whole segment untouched.
    EXPECT_EQ(storedHex(), std::string(256, '0'));
}

TEST_F(LoginControlTest, aMissingPropertyLeavesTheRecord) {
    NwProp::TNWLoginControl c;
    c.MinPasswordLength = 99;
    // CAROL has no LOGIN_CONTROL row, so the read fails and the 99 set beforehand must survive.
    EXPECT_FALSE(NwProp::getLoginControl(0, "CAROL", 0x0100, c));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_SUCH_PROPERTY));
    EXPECT_EQ(c.MinPasswordLength, 99);
}

}  // namespace
