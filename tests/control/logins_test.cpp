// Logging in against an account's LOGIN_CONTROL: the server refuses a disabled or expired account, a login
// outside the allowed hours and one beyond the account's connections, and lets an expired password through on
// its grace logins until none are left. BOB holds connections 5 and 7 on FS3 and has no password.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/bindery_records.h>
#include <kavel/client/nwerrors.h>
#include <kavel/server/NWServer.h>

#include "control_fixture.h"

namespace {

using control_test::code;
using control_test::ControlTest;
using control_test::FS3;
using Segment = std::array<std::uint8_t, nwrec::LOGIN_CONTROL_SIZE>;

// BOB's object ID as decimal text, spliced straight into the SQL below where it is compared with
// the object column.
constexpr const char* BOB = "16777218";

// A LOGIN_CONTROL that lets every login through: no expiry, no limit, every half hour of the week allowed.
Segment open() {
    // Value-initialised, so the disabled flag, both expiry dates, the connection limit and the
    // grace count all start at zero; only the time map is then filled.
    Segment s{};
    for (std::size_t i = 0; i < nwrec::LC_TIME_MAP_SIZE; ++i) s[nwrec::LC_TIME_MAP + i] = 0xFF;
    return s;
}

// Stores a date as three bytes: years since 1900, then month and day. For example, 2000-1-1
// becomes 100, 1, 1, and 2150 becomes 250. A year after 2155 no longer fits in the byte.
void putDay(Segment& s, std::size_t at, int year, int month, int day) {
    s[at] = static_cast<std::uint8_t>(year - 1900);
    s[at + 1] = static_cast<std::uint8_t>(month);
    s[at + 2] = static_cast<std::uint8_t>(day);
}

class LoginControlled : public ControlTest {
protected:
    // Replaces BOB's LOGIN_CONTROL on FS3 with s. Each byte becomes two uppercase hex digits for
    // an x'...' blob literal. The old row is deleted first, so the insert never meets an existing
    // property of the same name.
    static void keep(const Segment& s) {
        std::string hex;
        char byte[3];
        for (std::uint8_t b : s) {
            // The three-byte buffer holds the two hex digits and the terminating zero.
            std::snprintf(byte, sizeof byte, "%02X", b);
            hex += byte;
        }
        emu::execute(std::string("DELETE FROM properties WHERE server = 'FS3' AND object = ") + BOB +
                     " AND name = 'LOGIN_CONTROL'");
        emu::execute(std::string("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                                 "('FS3', ") + BOB + ", 'LOGIN_CONTROL', 0, 50, x'" + hex + "')");
    }
    // Reads one byte of the stored LOGIN_CONTROL. SQL substr counts from 1, hence at + 1. hex()
    // yields two digits, which stoi parses in base 16, so offset 0 reads substr(value, 1, 1).
    static int storedByte(std::size_t at) {
        return std::stoi(one(std::string("SELECT hex(substr(value, ") + std::to_string(at + 1) +
                             ", 1)) FROM properties WHERE server = 'FS3' AND object = " + BOB +
                             " AND name = 'LOGIN_CONTROL'"),
                         nullptr, 16);
    }
};

// One refused case: name becomes the test's suffix, set edits an open segment, and refusal is the
// error the login must report.
struct Restriction {
    const char* name;
    std::function<void(Segment&)> set;
    std::uint32_t refusal;
};

class Refused : public LoginControlled, public ::testing::WithParamInterface<Restriction> {};

// Records who the connection is logged in as before the attempt. The failed login must leave that
// identity in place rather than log the connection out.
TEST_P(Refused, loginFailsWithTheServersCodeAndTheConnectionKeepsItsUser) {
    Segment s = open();
    GetParam().set(s);
    keep(s);
    const std::string before = kavel::whoAmI(FS3);
    EXPECT_FALSE(NWServer::NWLogin("FS3", "BOB", "", 0));
    EXPECT_EQ(NWServer::lasterror, code(GetParam().refusal));
    EXPECT_EQ(kavel::whoAmI(FS3), before);
}

INSTANTIATE_TEST_SUITE_P(
    Account, Refused,
    ::testing::Values(
        Restriction{"disabled", [](Segment& s) { s[nwrec::LC_ACCOUNT_DISABLED] = 1; }, nwerr::ACCOUNT_DISABLED},
        Restriction{"expired", [](Segment& s) { putDay(s, nwrec::LC_ACCOUNT_EXPIRES, 2000, 1, 1); },
                    nwerr::ACCOUNT_DISABLED},
        Restriction{"noHourAllowed",
                    [](Segment& s) {
                        // Zeroing every time-map byte allows no half hour at all.
                        for (std::size_t i = 0; i < nwrec::LC_TIME_MAP_SIZE; ++i) s[nwrec::LC_TIME_MAP + i] = 0;
                    },
                    nwerr::LOGIN_TIME_RESTRICTED},
        Restriction{"connectionsInUse", [](Segment& s) { s[nwrec::LC_MAX_CONNECTIONS + 1] = 2; },
                    nwerr::MAXIMUM_LOGINS_EXCEEDED},
        Restriction{"passwordExpiredNoGrace", [](Segment& s) { putDay(s, nwrec::LC_PASSWORD_EXPIRES, 2000, 1, 1); },
                    nwerr::PASSWORD_EXPIRED_NO_GRACE}),
    [](const ::testing::TestParamInfo<Restriction>& info) { return std::string(info.param.name); });

// A limit of 3 against BOB's two connections leaves room for one more. Expiry dates in 2150 lie
// ahead, so neither date refuses the login.
TEST_F(LoginControlled, aFutureExpiryAndRoomForOneMoreConnectionLetTheLoginThrough) {
    Segment s = open();
    putDay(s, nwrec::LC_ACCOUNT_EXPIRES, 2150, 1, 1);
    putDay(s, nwrec::LC_PASSWORD_EXPIRES, 2150, 1, 1);
    s[nwrec::LC_MAX_CONNECTIONS + 1] = 3;
    keep(s);
    EXPECT_TRUE(NWServer::NWLogin("FS3", "BOB", "", 0));
    EXPECT_EQ(kavel::whoAmI(FS3), "BOB");
    EXPECT_NE(storedByte(nwrec::LC_LAST_LOGIN), 0);  // the login is noted
}

// The first login makes this connection BOB's third, reaching the limit of 3. Logging in again
// here adds no connection, so it still succeeds.
TEST_F(LoginControlled, loggingInAgainOnItsOwnConnectionIsNotCountedAgainstTheLimit) {
    Segment s = open();
    s[nwrec::LC_MAX_CONNECTIONS + 1] = 3;
    keep(s);
    ASSERT_TRUE(NWServer::NWLogin("FS3", "BOB", "", 0));  // BOB now holds three
    EXPECT_TRUE(NWServer::NWLogin("FS3", "BOB", "", 0));
}

// Starting with 2 grace logins, each login succeeds yet reports PASSWORD_EXPIRED and lowers the
// stored count: 2 to 1, then 1 to 0. The third login, with 0 left, is refused.
TEST_F(LoginControlled, anExpiredPasswordSpendsAGraceLoginEachTimeUntilNoneAreLeft) {
    Segment s = open();
    putDay(s, nwrec::LC_PASSWORD_EXPIRES, 2000, 1, 1);
    s[nwrec::LC_GRACE_LOGINS] = 2;
    keep(s);
    // left is the grace count expected after each pass: 1, then 0.
    for (int left = 1; left >= 0; --left) {
        // The login goes through, and the client hears that the password has expired.
        EXPECT_FALSE(NWServer::NWLogin("FS3", "BOB", "", 0));
        EXPECT_EQ(NWServer::lasterror, code(nwerr::PASSWORD_EXPIRED));
        EXPECT_EQ(kavel::whoAmI(FS3), "BOB");
        EXPECT_EQ(storedByte(nwrec::LC_GRACE_LOGINS), left);
    }
    EXPECT_FALSE(NWServer::NWLogin("FS3", "BOB", "", 0));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::PASSWORD_EXPIRED_NO_GRACE));
}

}  // namespace
