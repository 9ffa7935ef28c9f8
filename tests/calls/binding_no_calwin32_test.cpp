// A workstation without the calls library: the unit says so once and then answers every question empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calls_fixture.h"
#include <kavel/framework/sysutils.h>

using namespace kavel::rtl;

namespace {

using kavel_test::CallsTest;
using kavel_test::code;

// Without the calls library both library handles stay null and the start leaves 0xFFFF in
// lasterror; nwInit then answers false and, as the check after it shows, leaves that code as it
// was.
TEST_F(CallsTest, missingCallsLibraryIsReportedAsFFFFAndTheConnectionLibraryIsNotTried) {
    EXPECT_EQ(kavel::hNWCalls, nullptr);
    EXPECT_EQ(kavel::hNWClx, nullptr);
    EXPECT_EQ(kavel_->getLastError(), "FFFF");
    EXPECT_FALSE(kavel::nwInit());
    EXPECT_EQ(kavel::lasterror, 0xFFFF);  // nwInit stops at the missing library

    // With no library there is no primary connection, so the query answers 0 and sets lasterror to
    // -1, which the error text shows as all eight hex digits rather than four.
    EXPECT_EQ(kavel::getPrimaryServerID(), 0u);
    EXPECT_EQ(kavel_->getLastError(), "FFFFFFFF");
    EXPECT_EQ(kavel::getKavelVersion(), "3.30 - 12 Aug 1997");
}

TEST_F(CallsTest, everyOperationGivesItsEmptyResultWithoutReachingTheClient) {
    // lasterror is preset to a value none of these operations would produce, so the check after
    // the calls proves that none of them wrote to it.
    kavel::lasterror = 0x1234;
    EXPECT_EQ(kavel::whoAmI(0), "");
    EXPECT_EQ(kavel::getObjName(0, 0x01000001), "");
    // longSwap gives 0 as well rather than a computed value, so its result also depends on the
    // library being present.
    EXPECT_EQ(kavel::longSwap(0x12345678), 0u);
    EXPECT_EQ(kavel::getObjNumber(0, "ALICE", 0x0100), 0u);
    // The empty result of getObjID is the text "0", not an empty string.
    EXPECT_EQ(kavel::getObjID(0, "ALICE", 0x0100), "0");
    EXPECT_EQ(kavel::getObjType(1, "ALICE"), 0);
    kavel::TNWConnectInfo info;
    EXPECT_FALSE(kavel::getConnectInfo(0, 2, info));
    kavel::TNWConnUsage usage;
    EXPECT_FALSE(kavel::getConnUsageStats(1, 2, usage));
    EXPECT_TRUE(kavel::getConnectedServerList().empty());
    EXPECT_EQ(kavel::maxConns(), 0);
    EXPECT_FALSE(kavel::isLoggedIn(0, "BOB"));
    EXPECT_EQ(kavel::setShellErrorMode(nwErrDOS), 0);
    EXPECT_TRUE(kavel::getUserList(0, true).empty());
    EXPECT_TRUE(kavel::getBinderyList(0, 0x0100).empty());
    // fullName still transforms its input: " alice " comes back trimmed and upper-cased as
    // "ALICE".
    EXPECT_EQ(kavel::fullName(0, " alice "), "ALICE");
    EXPECT_TRUE(kavel::getMemberList(0, "STAFF", true).empty());
    EXPECT_FALSE(kavel::secureEquiv(0, "ALICE", "alice"));
    EXPECT_TRUE(kavel::getMyGroups(0, "ALICE").empty());
    EXPECT_FALSE(kavel::isMember(0, "ALICE", "STAFF"));
    EXPECT_FALSE(kavel::isInList(1, "ALICE"));
    EXPECT_FALSE(kavel::nwPassCheck(0, "ALICE", "SECRET"));
    EXPECT_FALSE(kavel::isConsoleOperator(0));
    EXPECT_FALSE(kavel::isNWManager(0));
    EXPECT_EQ(kavel::getBroadcastMode(0), 0);
    EXPECT_FALSE(kavel::setBroadcastMode(0, nwBroadcastOff));
    EXPECT_FALSE(kavel::castOn(0));
    EXPECT_FALSE(kavel::castOff(0));
    EXPECT_EQ(kavel::getBroadcastMessage(0), "");
    EXPECT_FALSE(kavel::broadcastToConsole(0, "hello"));
    EXPECT_FALSE(kavel::broadcastToConn(0, 5, "hello"));
    EXPECT_FALSE(kavel::sendLineMessage(0, "BOB", "hello"));
    // conn starts at 7 so the check below can show that a failed setPreferredServer leaves its
    // out-parameter untouched.
    std::uint32_t conn = 7;
    EXPECT_FALSE(kavel::setPreferredServer("FS4A", conn));
    EXPECT_EQ(conn, 7u);
    // An operation whose entry point is missing stops before it would look for the primary connection.
    EXPECT_EQ(kavel::lasterror, 0x1234);
    // An empty trace confirms that no emulated client function was reached by any operation above.
    EXPECT_TRUE(emu::trace().empty());
}

// The connection queries preset "nothing answered"; so does every operation that needs the primary connection
// before it needs an entry point of its own.
TEST_F(CallsTest, connectionQueriesWithoutAnyEntryPointReportFFFFFFFF) {
    // Each row pairs a label for the failure message with a lambda that returns true when the
    // operation gave its empty result.
    const struct {
        const char* name;
        bool (*call)();
    } rows[] = {
        {"getServerName", [] { return kavel::getServerName(1) == "LOCAL"; }},
        {"getConnectID", [] { return kavel::getConnectID(1) == 0; }},
        {"getAllConnectInfo",
         [] {
             unsigned char record[256] = {};
             return !kavel::getAllConnectInfo(1, record);
         }},
        {"getObjType", [] { return kavel::getObjType(0, "ALICE") == 0; }},
        {"isInList", [] { return !kavel::isInList(0, "ALICE"); }},
        {"sList", [] { return kavel::sList().empty(); }},
    };
    for (const auto& row : rows) {
        // lasterror is cleared before each row, so a -1 seen afterwards can only come from that
        // row's call.
        kavel::lasterror = 0;
        EXPECT_TRUE(row.call()) << row.name;
        EXPECT_EQ(kavel::lasterror, -1) << row.name;
    }
}

TEST_F(CallsTest, serverClockFallsBackToTheWorkstationsClock) {
    // The date is read before the server call so that, if the day changes during the call, the
    // result can still match one of the two readings.
    const TDateTime before = Date();
    const TDateTime date = kavel::getServerDate(0);
    EXPECT_TRUE(date == before || date == Date());  // unless midnight passed in between
    const TDateTime time = kavel::getServerTime(0);
    // The time is a fraction of a day, so it must lie in [0, 1).
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
}

}  // namespace
