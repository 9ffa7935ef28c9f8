// Broadcast modes and messages against the small network: FS3 connection 5 (BOB) accepts messages,
// connection 7 (BOB at another station) refuses them, connection 4 is attached but not logged in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calls_fixture.h"

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using kavel_test::operator<<;
using kavel_test::FS3;
using ::testing::HasSubstr;

// ---- modes

TEST_F(CallsTest, broadcastModeReadsBackWhatWasSet) {
    // Setting through FS3 and reading through 0 shows that 0 stands for the primary, FS3.
    ASSERT_TRUE(kavel::setBroadcastMode(FS3, nwBroadcastOff));
    EXPECT_EQ(kavel::getBroadcastMode(0), nwBroadcastOff);
    ASSERT_TRUE(kavel::setBroadcastMode(FS3, nwBroadcastStored));
    EXPECT_EQ(kavel::getBroadcastMode(FS3), nwBroadcastStored);
    EXPECT_EQ(kavel::lasterror, 0);
}

TEST_F(CallsTest, castOffAndCastOnSwitchReception) {
    // castOff may be given 0 because it replaces 0 with the primary; castOn is given FS3
    // explicitly, since castOn(0) would pass 0 on unchanged and fail.
    ASSERT_TRUE(kavel::castOff(0));
    EXPECT_EQ(kavel::getBroadcastMode(0), nwBroadcastOff);
    ASSERT_TRUE(kavel::castOn(FS3));
    EXPECT_EQ(kavel::getBroadcastMode(0), nwBroadcastOn);
}

// Which operations stand connection 0 for the primary connection and which pass it on as given.
struct HandleCase {
    // Label used as the test's name in output.
    const char* name;
    // The client function whose single call is inspected.
    const char* function;
    bool (*call)();
    // Text expected in that call's arguments; "conn=0" means 0 went on unchanged, and "conn=1"
    // means it was replaced by the primary's handle.
    const char* connSent;
};

class BroadcastHandle : public CallsTest, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(BroadcastHandle, zeroIsReplacedOnlyWhereTheOperationSaysSo) {
    const HandleCase& c = GetParam();
    // The result is taken before the trace is inspected, since argsOfOnly also checks that exactly
    // one call was made.
    const bool ok = c.call();
    EXPECT_THAT(argsOfOnly(c.function), HasSubstr(c.connSent));
    // Where 0 is passed on as given, the client rejects it, so the operation must fail and keep
    // INVALID_CONNECTION.
    if (std::string(c.connSent) == "conn=0") {
        EXPECT_FALSE(ok);
        EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    } else {
        EXPECT_TRUE(ok);
    }
}

// getBroadcastMode and getBroadcastMessage return no success flag, so their lambdas treat a
// lasterror of zero as success.
INSTANTIATE_TEST_SUITE_P(
    Operations, BroadcastHandle,
    ::testing::Values(
        HandleCase{"SetBroadcastMode", "NWSetBroadcastMode", [] { return kavel::setBroadcastMode(0, 2); }, "conn=0"},
        HandleCase{"CastOn", "NWEnableBroadcasts", [] { return kavel::castOn(0); }, "conn=0"},
        HandleCase{"CastOff", "NWDisableBroadcasts", [] { return kavel::castOff(0); }, "conn=1"},
        HandleCase{"GetBroadcastMode", "NWCCGetConnInfo",
                   [] { kavel::getBroadcastMode(0); return kavel::lasterror == 0; }, "conn=1"},
        HandleCase{"GetBroadcastMessage", "NWGetBroadCastMessage",
                   [] { kavel::getBroadcastMessage(0); return kavel::lasterror == 0; }, "conn=1"},
        HandleCase{"BroadcastToConsole", "NWBroadcastToConsole",
                   [] { return kavel::broadcastToConsole(0, "hello"); }, "conn=1"},
        HandleCase{"BroadcastToConn", "NWSendBroadcastMessage",
                   [] { return kavel::broadcastToConn(0, 5, "hello"); }, "conn=1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- messages to one connection

TEST_F(CallsTest, aMessageToOurOwnConnectionWaitsUntilFetched) {
    // The first fetch is empty because nothing is waiting at the start; the second fetch after
    // delivery is empty again because fetching consumes the message.
    EXPECT_EQ(kavel::getBroadcastMessage(0), "");
    // Connection 2 on the primary is this station's own connection, so the message comes back to
    // it.
    ASSERT_TRUE(kavel::broadcastToConn(0, 2, "Lunch at noon"));
    EXPECT_EQ(kavel::getBroadcastMessage(0), "Lunch at noon");
    EXPECT_EQ(kavel::getBroadcastMessage(0), "");
}

TEST_F(CallsTest, aMessageLongerThanTheClientBufferIsCutTo127Characters) {
    std::string message;
    // Builds 300 characters cycling through a to z, so any cut point shows up in the compared
    // prefix.
    for (int i = 0; i < 300; ++i) message += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(kavel::broadcastToConn(0, 2, message));
    EXPECT_EQ(kavel::getBroadcastMessage(0), message.substr(0, 127));
}

struct ConnMessageCase {
    const char* name;
    // Connection number on FS3 to send to.
    std::uint16_t connNumber;
    // Whether the station is expected to accept the message.
    bool delivered;
};

class MessageToConnection : public CallsTest, public ::testing::WithParamInterface<ConnMessageCase> {};

TEST_P(MessageToConnection, isDeliveredOnlyWhereItCanBeShown) {
    // broadcastToConn answers true only when that station accepted the message.
    EXPECT_EQ(kavel::broadcastToConn(FS3, GetParam().connNumber, "hello"), GetParam().delivered);
    // A refusal is the station's answer, not a failed call.
    EXPECT_EQ(kavel::lasterror, 0);
}

INSTANTIATE_TEST_SUITE_P(Stations, MessageToConnection,
                         ::testing::Values(ConnMessageCase{"Accepting", 5, true},
                                           ConnMessageCase{"Refusing", 7, false},
                                           ConnMessageCase{"NotLoggedIn", 4, false},
                                           ConnMessageCase{"Unused", 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, aFailedSendReportsItsCode) {
    // A failure of the send itself, unlike a refusal, gives false and leaves the client's code in
    // lasterror.
    emu::failCall("NWSendBroadcastMessage", nwerr::NO_CONNECTION_TO_SERVER);
    EXPECT_FALSE(kavel::broadcastToConn(FS3, 5, "hello"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_CONNECTION_TO_SERVER));
}

// ---- messages to a user

TEST_F(CallsTest, lineMessageReachesAUserLoggedInTwiceThoughOneStationRefuses) {
    // The lower-case name is looked up as "BOB". A single send covers both of his connections, but
    // only connection 5 stores the message, while 7 keeps a NULL message.
    EXPECT_TRUE(kavel::sendLineMessage(0, "bob", "Meeting moved"));
    EXPECT_THAT(argsOfOnly("NWGetObjectConnectionNumbers"), HasSubstr("\"BOB\""));
    EXPECT_EQ(emu::callCount("NWSendBroadcastMessage"), 1u);
    EXPECT_EQ(emu::query("SELECT message FROM connections WHERE server = 'FS3' AND number = 5"),
              std::vector<emu::Row>{{"Meeting moved"}});
    EXPECT_EQ(emu::query("SELECT message IS NULL FROM connections WHERE server = 'FS3' AND number = 7"),
              std::vector<emu::Row>{{"1"}});
    // Connection 5 now has a message waiting and 7 still refuses, so the next one reaches nobody.
    EXPECT_FALSE(kavel::sendLineMessage(0, "BOB", "Second"));
}

TEST_F(CallsTest, lineMessageToSomeoneNotLoggedInIsNotSent) {
    // Neither name has a connection to send to, so no send is made and the result is false.
    EXPECT_FALSE(kavel::sendLineMessage(0, "CAROL", "hello"));
    EXPECT_FALSE(kavel::sendLineMessage(0, "NOBODY", "hello"));
    EXPECT_EQ(emu::callCount("NWSendBroadcastMessage"), 0u);
    EXPECT_EQ(kavel::lasterror, 0);  // neither call's code is kept
}

TEST_F(CallsTest, lineMessageWhoseSendFailsAsAWholeReachedNobody) {
    // The send fails as a whole, so no station got the message; the result is false and, unlike
    // broadcastToConn, the code is not kept.
    emu::failCall("NWSendBroadcastMessage", nwerr::NO_CONNECTION_TO_SERVER);
    EXPECT_FALSE(kavel::sendLineMessage(0, "BOB", "hello"));
    EXPECT_EQ(kavel::lasterror, 0);
}

TEST_F(CallsTest, lineMessageToOurselvesArrives) {
    // ALICE's own connection is among her connections, so the message can be fetched here.
    ASSERT_TRUE(kavel::sendLineMessage(0, "ALICE", "note to self"));
    EXPECT_EQ(kavel::getBroadcastMessage(0), "note to self");
}

// ---- console

TEST_F(CallsTest, consoleMessagesAreAcceptedAndFailuresReported) {
    // The console table records the text that was accepted.
    EXPECT_TRUE(kavel::broadcastToConsole(FS3, "Backup starts at 22:00"));
    EXPECT_EQ(emu::query("SELECT text FROM console WHERE server = 'FS3' ORDER BY id DESC LIMIT 1"), std::vector<emu::Row>{{"Backup starts at 22:00"}});
    // A refused console message gives false and keeps the client's code.
    emu::failCall("NWBroadcastToConsole", nwerr::NOT_BINDERY_ADMIN);
    EXPECT_FALSE(kavel::broadcastToConsole(FS3, "again"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NOT_BINDERY_ADMIN));
}

TEST_F(CallsTest, aLongConsoleMessageIsCutTo127Characters) {
    // 200 characters go in, and the console row must hold only the first 127.
    const std::string message(200, '!');
    ASSERT_TRUE(kavel::broadcastToConsole(0, message));
    EXPECT_EQ(emu::query("SELECT text FROM console WHERE server = 'FS3' ORDER BY id DESC LIMIT 1"), std::vector<emu::Row>{{std::string(127, '!')}});
}

}  // namespace
