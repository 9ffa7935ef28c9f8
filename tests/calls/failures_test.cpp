// Each client function the unit calls, made to fail: the operation gives its failure result and leaves the
// client's code in lasterror, except where the failure is the call's ordinary "no" (the end of a scan, not a
// member), which the unit takes quietly.
#include <gtest/gtest.h>

#include <functional>

#include <kavel/calls/kavel.h>
#include "calls_fixture.h"

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using kavel_test::FS3;

struct FailureCase {
    const char* name;
    const char* clientFunction;
    std::function<bool()> failedAsDocumented;  // true when the operation gave its failure result
    bool recorded = true;                      // false: a quiet call, lasterror keeps its 0
};
using kavel_test::operator<<;

class ClientFailure : public CallsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClientFailure, givesTheFailureResultAndTheCode) {
    const FailureCase& c = GetParam();
    emu::failCall(c.clientFunction, nwerr::NOT_BINDERY_ADMIN);
    EXPECT_TRUE(c.failedAsDocumented());
    EXPECT_EQ(kavel::lasterror, c.recorded ? code(nwerr::NOT_BINDERY_ADMIN) : 0);
    EXPECT_GE(emu::callCount(c.clientFunction), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kavel, ClientFailure,
    ::testing::Values(
        FailureCase{"consoleOperator", "NWCheckConsolePrivileges", [] { return !kavel::isConsoleOperator(FS3); }},
        FailureCase{"manager", "NWIsManager", [] { return !kavel::isNWManager(FS3); }},
        FailureCase{"membership", "NWIsObjectInSet", [] { return !kavel::isMember(FS3, "ALICE", "STAFF"); }, false},
        FailureCase{"binderyScan", "NWScanObject", [] { return kavel::getBinderyList(FS3, 0x0100).empty(); },
                    false},
        FailureCase{"objectName", "NWGetObjectName", [] { return kavel::getObjName(FS3, 0x00000001).empty(); }},
        FailureCase{"password", "NWVerifyObjectPassword", [] { return !kavel::nwPassCheck(FS3, "ALICE", "x"); }},
        FailureCase{"whoAmI", "NWGetConnectionInformation", [] { return kavel::whoAmI(FS3).empty(); }},
        FailureCase{"usageStats", "NWGetConnectionUsageStats",
                    [] {
                        kavel::TNWConnUsage usage;
                        return !kavel::getConnUsageStats(FS3, 2, usage);
                    }},
        FailureCase{"castOn", "NWEnableBroadcasts", [] { return !kavel::castOn(FS3); }},
        FailureCase{"castOff", "NWDisableBroadcasts", [] { return !kavel::castOff(FS3); }},
        FailureCase{"message", "NWGetBroadCastMessage", [] { return kavel::getBroadcastMessage(FS3).empty(); }},
        FailureCase{"connectedServers", "NWCCScanConnRefs", [] { return kavel::getConnectedServerList().count() == 0; }},
        // A connection whose server cannot be named is the workstation's own, as the client's tools say.
        FailureCase{"serverName", "NWCCGetConnInfo", [] { return kavel::getServerName(FS3) == "LOCAL"; }},
        FailureCase{"connectID", "NWCCGetConnInfo", [] { return kavel::getConnectID(FS3) == 0; }},
        FailureCase{"broadcastMode", "NWCCGetConnInfo", [] { return kavel::getBroadcastMode(FS3) == 0; }},
        FailureCase{"setBroadcastMode", "NWSetBroadcastMode",
                    [] {
                        const std::uint16_t before = kavel::getBroadcastMode(FS3);
                        return !kavel::setBroadcastMode(FS3, before == 2 ? 1 : 2) &&
                               kavel::getBroadcastMode(FS3) == before;
                    }},
        FailureCase{"connectInfo", "NWGetInetAddr",
                    [] {
                        kavel::TNWConnectInfo info;
                        info.objectName = "untouched";
                        return !kavel::getConnectInfo(FS3, 2, info) && info.objectName == "untouched";
                    }},
        FailureCase{"objectNumber", "NWGetObjectID", [] { return kavel::getObjNumber(FS3, "ALICE", 0x0100) == 0; }},
        FailureCase{"objectType", "NWGetObjectID", [] { return kavel::getObjType(FS3, "ALICE") == 0; }},
        FailureCase{"objectID", "NWGetObjectID", [] { return kavel::getObjID(FS3, "ALICE", 0x0100) == "0"; }, false},
        FailureCase{"loggedIn", "NWGetObjectConnectionNumbers", [] { return !kavel::isLoggedIn(FS3, "ALICE"); },
                    false},
        FailureCase{"lineMessage", "NWGetObjectConnectionNumbers",
                    [] {
                        return !kavel::sendLineMessage(FS3, "ALICE", "hello") &&
                               emu::callCount("NWSendBroadcastMessage") == 0;
                    },
                    false},
        // The client writes no maximum when it fails; its code is not looked at.
        FailureCase{"maxConns", "NWGetMaximumConnections", [] { return kavel::maxConns() == 0; }, false},
        FailureCase{"preferredServer", "NWCCSetPrefServerName",
                    [] {
                        std::uint32_t conn = 0;
                        return !kavel::setPreferredServer("FS3", conn) && conn == 0;
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
