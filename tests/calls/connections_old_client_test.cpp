// An older client without the connection-control (NWCC…) functions: every operation that has an older
// calls-library way still answers, the others give their empty results and leave lasterror alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "calls_fixture.h"

using namespace kavel::rtl;

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using kavel_test::FS3;
using kavel_test::FS4A;
using kavel_test::NO_SUCH_HANDLE;
using ::testing::HasSubstr;

// Without NWCC functions, the start asks NWGetPrimaryConnectionID once and never calls the
// reference function, and still finds FS3.
TEST_F(CallsTest, startFindsThePrimaryConnectionThroughTheCallsLibrary) {
    kavel::TKavel fresh;
    EXPECT_EQ(emu::callCount("NWGetPrimaryConnectionID"), 1u);
    EXPECT_EQ(emu::callCount("NWCCGetPrimConnRef"), 0u);
    EXPECT_TRUE(kavel::nwInit());
    EXPECT_EQ(kavel::getPrimaryServerID(), FS3);
    EXPECT_EQ(kavel::lasterror, 0);
}

TEST_F(CallsTest, serverNameFallsBackToTheFileServerName) {
    // Both names come from NWGetFileServerName, one call each, and 0 is replaced by the primary
    // FS3 on this path.
    EXPECT_EQ(kavel::getServerName(0), "FS3");
    EXPECT_EQ(kavel::getServerName(FS4A), "FS4A");
    EXPECT_EQ(emu::callCount("NWGetFileServerName"), 2u);
    // A failed lookup falls back to "LOCAL" and keeps the client's code.
    EXPECT_EQ(kavel::getServerName(NO_SUCH_HANDLE), "LOCAL");
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(CallsTest, connectionNumberFallsBackToTheCallsLibrary) {
    // Each number comes from one NWGetConnectionNumber call: 2 for this station on FS3 and 3 on
    // FS4A.
    EXPECT_EQ(kavel::getConnectID(0), 2);
    EXPECT_EQ(kavel::getConnectID(FS4A), 3);
    EXPECT_EQ(emu::callCount("NWGetConnectionNumber"), 2u);
    EXPECT_EQ(kavel::whoAmI(0), "ALICE");
    EXPECT_EQ(kavel::getConnectID(NO_SUCH_HANDLE), 0);
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(CallsTest, allConnectInfoFallsBackToTheStatusRecord) {
    unsigned char record[nwrec::CONN_INFO_SIZE];
    // The record is zeroed so that unwritten bytes read as 0 and the server name is terminated.
    std::memset(record, 0, sizeof record);
    ASSERT_TRUE(kavel::getAllConnectInfo(FS4A, record));
    std::uint32_t number = 0;
    // memcpy reads the number from a byte offset without depending on alignment.
    std::memcpy(&number, record + nwrec::CONN_INFO_CONN_NUMBER, sizeof number);
    EXPECT_EQ(number, 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + nwrec::CONN_INFO_SERVER_NAME), "FS4A");
    EXPECT_EQ(emu::callCount("NWGetConnectionStatus"), 1u);

    // Unlike getServerName, this path does not replace 0 with the primary, so the client rejects
    // it.
    EXPECT_FALSE(kavel::getAllConnectInfo(0, record));  // 0 goes on unchanged
    EXPECT_THAT(argsOf("NWGetConnectionStatus").back(), HasSubstr("conn=0"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(CallsTest, connectInfoThroughTheStatusRecordHasNoTree) {
    kavel::TNWConnectInfo info;
    ASSERT_TRUE(kavel::getConnectInfo(FS4A, 3, info));
    EXPECT_EQ(info.serverName, "FS4A");
    // The status record carries no tree, so treeName stays empty.
    EXPECT_EQ(info.treeName, "");
    EXPECT_EQ(info.objectName, "ADMIN");
}

TEST_F(CallsTest, connectedServersComeFromTheConnectionList) {
    const TStringList list = kavel::getConnectedServerList();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], "FS3");
    // This path stores the connection handle where the NWCC path would store a connection number.
    EXPECT_EQ(list.objects(0), FS3);  // the handle, as this path knows no connection numbers
    EXPECT_EQ(list[1], "FS4A");
    EXPECT_EQ(list.objects(1), FS4A);
    EXPECT_EQ(kavel::lasterror, 0);  // this path ends without a code
}

TEST_F(CallsTest, connectionListFailureGivesAnEmptyListAndNoCode) {
    emu::failCall("NWGetConnectionList", nwerr::INVALID_PARAMETER);
    EXPECT_TRUE(kavel::getConnectedServerList().empty());
    EXPECT_EQ(kavel::lasterror, 0);
}

// The handle is looked up by name, written to conn and handed to NWSetPrimaryConnectionID.
TEST_F(CallsTest, preferredServerFallsBackToConnectionHandleAndPrimaryID) {
    std::uint32_t conn = 0;
    ASSERT_TRUE(kavel::setPreferredServer("FS4A", conn));
    ASSERT_FALSE(argsOf("NWGetConnectionHandle").empty());
    EXPECT_THAT(argsOf("NWGetConnectionHandle").front(), HasSubstr("\"FS4A\""));
    EXPECT_THAT(argsOfOnly("NWSetPrimaryConnectionID"), HasSubstr("conn=2"));
    EXPECT_EQ(conn, FS4A);
    // The new primary is then kept, so asking for it reaches no client function, and connection 0
    // now answers as FS4A's user, ADMIN.
    emu::clearTrace();
    EXPECT_EQ(kavel::getPrimaryServerID(), FS4A);
    EXPECT_TRUE(emu::trace().empty());
    EXPECT_EQ(kavel::whoAmI(0), "ADMIN");
}

TEST_F(CallsTest, preferredServerThatCannotBeFoundIsNotMadePrimary) {
    std::uint32_t conn = 0;
    // An unknown name sets a code and stops before NWSetPrimaryConnectionID, so FS3 stays primary.
    EXPECT_FALSE(kavel::setPreferredServer("NOSUCH", conn));
    EXPECT_NE(kavel::lasterror, 0);
    EXPECT_EQ(emu::callCount("NWSetPrimaryConnectionID"), 0u);
    EXPECT_EQ(kavel::getPrimaryServerID(), FS3);
}

TEST_F(CallsTest, operationsWithoutAnOlderWayLeaveAnEarlierFailureAlone) {
    // The preset code must survive: operations with no older way make no client call at all.
    kavel::lasterror = code(nwerr::NO_SUCH_OBJECT);
    EXPECT_EQ(kavel::getBroadcastMode(0), 0);
    unsigned char record[nwrec::CONN_INFO_SIZE] = {};
    EXPECT_FALSE(kavel::getAllConnectRefInfo(FS3, record));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
    EXPECT_TRUE(emu::trace().empty());
}

// ---- the calls-library ways made to fail: the operation gives its failure result and keeps the code

struct OldWayFailure {
    const char* name;
    const char* clientFunction;
    // Returns true when the operation gave its failure result.
    std::function<bool()> failedAsDocumented;
};
using kavel_test::operator<<;

class OldWayFails : public CallsTest, public ::testing::WithParamInterface<OldWayFailure> {};

TEST_P(OldWayFails, givesTheFailureResultAndTheCode) {
    const OldWayFailure& c = GetParam();
    // Each case makes its one older client function fail with INVALID_CONNECTION.
    emu::failCall(c.clientFunction, nwerr::INVALID_CONNECTION);
    EXPECT_TRUE(c.failedAsDocumented());
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    // The check is "at least once" because a case may reach its function more than once, as the
    // start and a later query both do in primaryConnection.
    EXPECT_GE(emu::callCount(c.clientFunction), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    OldClient, OldWayFails,
    ::testing::Values(
        // A client that cannot name its primary connection leaves the network unavailable.
        OldWayFailure{"primaryConnection", "NWGetPrimaryConnectionID",
                      [] {
                          // A fresh TKavel makes the start itself meet the failure.
                          kavel::TKavel fresh;
                          return !kavel::nwInit() && kavel::getPrimaryServerID() == 0;
                      }},
        OldWayFailure{"serverName", "NWGetFileServerName", [] { return kavel::getServerName(FS4A) == "LOCAL"; }},
        OldWayFailure{"connectID", "NWGetConnectionNumber", [] { return kavel::getConnectID(FS4A) == 0; }},
        OldWayFailure{"allConnectInfo", "NWGetConnectionStatus",
                      [] {
                          unsigned char record[nwrec::CONN_INFO_SIZE];
                          // The record is filled with a marker byte, so an unchanged name byte
                          // proves nothing was written.
                          std::memset(record, 0xEE, sizeof record);
                          return !kavel::getAllConnectInfo(FS4A, record) && record[nwrec::CONN_INFO_SERVER_NAME] == 0xEE;
                      }},
        // The preferred server is not taken when the client cannot make it primary: connection 0 still means
        // the old primary.
        OldWayFailure{"setPrimary", "NWSetPrimaryConnectionID",
                      [] {
                          // conn starts at 0 and must still be 0, while FS3 stays primary.
                          std::uint32_t conn = 0;
                          return !kavel::setPreferredServer("FS4A", conn) && conn == 0 &&
                                 kavel::getPrimaryServerID() == FS3;
                      }}),
    [](const ::testing::TestParamInfo<OldWayFailure>& info) { return std::string(info.param.name); });

}  // namespace
