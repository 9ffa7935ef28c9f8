// The users of a server: statistics of a connection, the connections of an object, and the server clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "server_fixture.h"

using namespace kavel::rtl;

namespace {

using server_test::code;
using server_test::FS3;
using server_test::FS4A;
using server_test::holds;
using server_test::NO_SUCH_HANDLE;
using server_test::ServerTest;

// This sentinel goes into the time fields before a call, so a test can see which ones the
// operation left alone.
constexpr TDateTime kUntouched = 12345.5;

// Every numeric field starts at -7 and both times at kUntouched, so any field the operation writes
// shows a change.
NWServer::TNWUserStats untouchedStats() {
    NWServer::TNWUserStats stats;
    stats.LoginTime = stats.ProjectedTime = kUntouched;
    stats.ByteSumA = stats.ByteSumB = stats.Value64 = stats.Word48 = stats.Word46 = -7;
    return stats;
}

TEST_F(ServerTest, userStatsReadTheConnectionsRecord) {
    // This rewrites connection 2 of FS3; each inline note says what its value checks.
    emu::execute("UPDATE connections SET "
                 "bytes_read = 0xFFFFFFFFFFFF, "     // six bytes of 255: summed as unsigned bytes
                 "bytes_written = 0x010203040506, "  // 1 + 2 + … + 6
                 "requests = 0x80000001, "           // read back as a signed value
                 "open_files = 0xFFFE, "             // 16-bit values are not sign-extended
                 "locks = 3 WHERE server = 'FS3' AND number = 2");

    NWServer::TNWUserStats stats = untouchedStats();
    ASSERT_TRUE(NWServer::getUserStats(0, 2, stats));
    EXPECT_DOUBLE_EQ(stats.LoginTime, EncodeDate(1998, 3, 2) + EncodeTime(8, 15, 0, 0));
    // The six 0xFF bytes sum to 6 * 255 = 1530, which shows each byte is treated as unsigned.
    // bytes_written sums 1 + 2 + 3 + 4 + 5 + 6 = 21.
    EXPECT_EQ(stats.ByteSumA, 6 * 255);
    EXPECT_EQ(stats.ByteSumB, 21);
    // The stored 0x80000001 comes back as INT32_MIN + 1, that is -2147483647.
    EXPECT_EQ(stats.Value64, static_cast<std::int32_t>(0x80000001));
    EXPECT_EQ(stats.Word46, 0xFFFE);
    EXPECT_EQ(stats.Word48, 3);
    // Connection 0 reaches the client as conn=1.
    EXPECT_TRUE(holds(argsOf("NWGetUserInfo").at(0), "conn=1"));
}

// Zero and negative projected values leave ProjectedTime at the sentinel while LoginTime is still
// written. Only a positive value writes it.
TEST_F(ServerTest, projectedTimeIsWrittenOnlyForAPositiveValue) {
    const auto setProjected = [](std::int32_t projected) {
        emu::execute("UPDATE connections SET projected = " + std::to_string(projected) +
                     " WHERE server = 'FS3' AND number = 5");
    };
    for (std::int32_t projected : {0, -1, INT32_MIN}) {
        setProjected(projected);
        NWServer::TNWUserStats stats = untouchedStats();
        ASSERT_TRUE(NWServer::getUserStats(FS3, 5, stats));
        EXPECT_EQ(stats.ProjectedTime, kUntouched) << projected;
        EXPECT_NE(stats.LoginTime, kUntouched);
    }

    setProjected(2);
    NWServer::TNWUserStats stats = untouchedStats();
    // Reading the clock before and after the call brackets the moment used inside it, so the
    // bounds tolerate time passing during the call.
    const TDateTime before = Now();
    ASSERT_TRUE(NWServer::getUserStats(FS3, 5, stats));
    EXPECT_GE(stats.ProjectedTime, before + 2 * 18.6);
    EXPECT_LE(stats.ProjectedTime, Now() + 2 * 18.6);
}

// Neither failure, an unknown handle or a failing NWGetUserInfo, writes any field or sets
// lasterror. getUserConnList, by contrast, reports its failures.
TEST_F(ServerTest, userStatsFailureWritesNothingAndReportsNothing) {
    NWServer::TNWUserStats stats = untouchedStats();
    EXPECT_FALSE(NWServer::getUserStats(NO_SUCH_HANDLE, 2, stats));
    emu::failCall("NWGetUserInfo", nwerr::BAD_STATION_NUMBER);
    EXPECT_FALSE(NWServer::getUserStats(FS3, 2, stats));

    EXPECT_EQ(stats.LoginTime, kUntouched);
    EXPECT_EQ(stats.ByteSumA, -7);
    EXPECT_EQ(stats.Word46, -7);
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(ServerTest, userStatsOfAConnectionNotLoggedInHaveNoLoginTime) {
    // Connection 4 is attached without a login, so its record carries no login date at all.
    NWServer::TNWUserStats stats = untouchedStats();
    ASSERT_TRUE(NWServer::getUserStats(FS3, 4, stats));
    // LoginTime is still overwritten, with 0.0, rather than left at kUntouched.
    EXPECT_EQ(stats.LoginTime, 0.0);
}

TEST_F(ServerTest, userConnListHasEveryConnectionOfTheObject) {
    NWServer::TNWUserConnList list;
    std::fill(std::begin(list), std::end(list), 0xEEEE);
    std::uint16_t count = 99;
    ASSERT_TRUE(NWServer::getUserConnList(0, "BOB", count, list));

    // On success the count is replaced and the entries arrive in order, 5 then 7. Every later slot
    // is reset to zero, even though it started as 0xEEEE.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[1], 7);
    for (std::size_t i = 2; i < nwrec::USER_CONN_LIST_SIZE; ++i) EXPECT_EQ(list[i], 0) << i;

    // The type is looked up first; the client may fill 49 of the 50 entries.
    const std::string args = argsOf("NWGetObjectConnectionNumbers").back();
    EXPECT_TRUE(holds(args, "conn=1"));
    EXPECT_TRUE(holds(args, "\"BOB\""));
    EXPECT_TRUE(holds(args, "objectType=0x0100"));
    EXPECT_TRUE(holds(args, "maxConns=49"));
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(ServerTest, userConnListOfAnUnknownNameIsEmpty) {
    NWServer::TNWUserConnList list;
    std::fill(std::begin(list), std::end(list), 0xEEEE);
    std::uint16_t count = 99;
    EXPECT_FALSE(NWServer::getUserConnList(FS3, "NOBODY", count, list));
    // On failure the count keeps the caller's 99, but every list entry is still zeroed, and the
    // client's NO_SUCH_OBJECT code reaches lasterror.
    EXPECT_EQ(count, 99);
    for (std::uint16_t entry : list) EXPECT_EQ(entry, 0);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_OBJECT));
}

TEST_F(ServerTest, userConnListPassesTheNameUnchanged) {
    NWServer::TNWUserConnList list;
    std::uint16_t count = 0;
    // Lower-case "bob" is not found: the name is not upper-cased here, unlike in getServerHandle.
    EXPECT_FALSE(NWServer::getUserConnList(FS3, "bob", count, list));
    EXPECT_TRUE(holds(argsOf("NWGetObjectConnectionNumbers").back(), "\"bob\""));
}

TEST_F(ServerTest, userConnListNeverReportsMoreThanTheListHolds) {
    // Sixty logins of one object: the client stops at 49, and so does the count.
    emu::execute("UPDATE servers SET max_connections = 100 WHERE name = 'FS3'");
    // This adds 60 connections, numbered 20 to 79, all belonging to CAROL.
    for (std::uint16_t n = 20; n < 80; ++n)
        emu::execute("INSERT OR REPLACE INTO connections(server, number, object) VALUES ('FS3', " + std::to_string(n) +
                     ", (SELECT id FROM objects WHERE server = 'FS3' AND name = 'CAROL' AND type = 1))");
    NWServer::TNWUserConnList list;
    std::uint16_t count = 0;
    ASSERT_TRUE(NWServer::getUserConnList(FS3, "CAROL", count, list));
    EXPECT_EQ(count, 49);
    // The 49th entry, list[48], is 68 = 20 + 48, and list[49] stays zero because the client is
    // never given that slot.
    EXPECT_EQ(list[48], 68);
    EXPECT_EQ(list[49], 0);
}

TEST_F(ServerTest, serverClockSetIsWhatLaterReadsSee) {
    // ALICE is a console operator of FS3.
    ASSERT_TRUE(NWServer::setServerDateTime(0, EncodeDate(2001, 7, 4) + EncodeTime(13, 45, 30, 0)));
    // The year goes out as 2001 - 1900 = 101.
    EXPECT_TRUE(holds(argsOf("NWSetFileServerDateAndTime").at(0), "year=101"));

    EXPECT_DOUBLE_EQ(kavel::getServerDate(FS3), EncodeDate(2001, 7, 4));
    const TDateTime time = kavel::getServerTime(FS3);
    // The time is read back through kavel's getter. The one-minute window allows for the emulated
    // clock running on after the set.
    EXPECT_GE(time, EncodeTime(13, 45, 30, 0));
    EXPECT_LE(time, EncodeTime(13, 46, 30, 0));

    ASSERT_TRUE(NWServer::setServerDateTime(FS3, EncodeDate(1998, 12, 31) + EncodeTime(23, 59, 58, 0)));
    // This call's year is 1998 - 1900 = 98.
    EXPECT_TRUE(holds(argsOf("NWSetFileServerDateAndTime").at(1), "year=98"));
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(ServerTest, serverClockNeedsConsoleRights) {
    emu::execute("UPDATE set_slots SET member = 0 WHERE server = 'FS3' AND property = 'OPERATORS' "
                 "AND object = (SELECT id FROM objects WHERE server = 'FS3' AND name = 'FS3' AND type = 4) "
                 "AND member = (SELECT id FROM objects WHERE server = 'FS3' AND name = 'ALICE' AND type = 1)");
    // changes() confirms that exactly one slot was altered, so ALICE really lost her operator
    // membership.
    ASSERT_EQ(emu::query("SELECT changes()"), std::vector<emu::Row>{{"1"}});

    EXPECT_FALSE(NWServer::setServerDateTime(FS3, EncodeDate(2001, 7, 4)));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NOT_BINDERY_ADMIN));
}

TEST_F(ServerTest, serverClockRefusesWhatItsYearByteCannotHold) {
    // The client's year is one byte counted from 1900.
    for (TDateTime value : {EncodeDate(1899, 12, 31), EncodeDate(2156, 1, 1), EncodeDate(9999, 12, 31),
                            std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
        // lasterror is reset on each pass, so every rejected value must set INVALID_DATE_TIME
        // itself.
        NWServer::lasterror = 0;
        EXPECT_FALSE(NWServer::setServerDateTime(FS3, value)) << value;
        EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_DATE_TIME)) << value;
    }
    // Every bad value is refused before the client is asked.
    EXPECT_EQ(emu::callCount("NWSetFileServerDateAndTime"), 0u);

    // Both ends of the byte: 1900 itself must not wrap around to 2008.
    ASSERT_TRUE(NWServer::setServerDateTime(FS3, EncodeDate(2155, 12, 31)));
    ASSERT_TRUE(NWServer::setServerDateTime(FS3, EncodeDate(1900, 1, 1)));
    // The first call was 2155, which sends year=255, the byte's largest value.
    EXPECT_TRUE(holds(argsOf("NWSetFileServerDateAndTime").at(0), "year=255"));
    // The trailing space makes the match exact, so a longer number beginning with 0 would not
    // pass.
    EXPECT_TRUE(holds(argsOf("NWSetFileServerDateAndTime").at(1), "year=0 "));
}

}  // namespace
