// A client without the directory libraries: the unit loads nothing, every operation gives its empty result
// and leaves the load failure in lasterror, and the client-calls unit's fallbacks find nothing to fall to.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/nds/Nwnds.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::NdsTest;
using nds_test::operator<<;

// Replaces the fixture's SetUp, so the load failure is still in lasterror when the test reads it.
class NoDirectory : public NdsTest {
protected:
    // The fixture clears lasterror after loading; this test looks at what loading left.
    void SetUp() override {
        // Calls NetworkTest::SetUp directly, skipping NdsTest::SetUp, which would clear lasterror
        // and the trace.
        NetworkTest::SetUp();
        nds_ = std::make_unique<TNWNDS>();
    }
};

// Loading left 0xFFFF, shown as the four-digit text "FFFF". ndsInit and ndsClose both fail and
// leave that code in place; resetLastError brings the text to "0000".
TEST_F(NoDirectory, loadingReportsTheMissingLibraryAndNdsIsUnusable) {
    EXPECT_EQ(nds_->getLastError(), "FFFF");
    EXPECT_FALSE(ndsInit());
    EXPECT_FALSE(ndsClose());
    EXPECT_EQ(lasterror, 0xFFFF);
    nds_->resetLastError();
    EXPECT_EQ(nds_->getLastError(), "0000");
}

// emptyResult calls one operation and is true only when that call gave its empty, zero or false
// result.
struct Operation {
    const char* name;
    std::function<bool()> emptyResult;
};

// Uses the plain fixture, which clears lasterror after loading, so each case can check that the
// call itself records nothing.
class EveryOperation : public NdsTest, public ::testing::WithParamInterface<Operation> {};

TEST_P(EveryOperation, givesItsEmptyResultAndRecordsNothing) {
    // Set to a marker value; an unusable operation must leave it at 0x1234.
    lasterror = 0x1234;
    EXPECT_TRUE(GetParam().emptyResult());
    EXPECT_EQ(lasterror, 0x1234);
}

INSTANTIATE_TEST_SUITE_P(
    NoDirectory, EveryOperation,
    ::testing::Values(
        Operation{"ndsGetContextHandle", [] { return ndsGetContextHandle() == 0; }},
        Operation{"ndsCopyContext", [] { return ndsCopyContext(1) == 0; }},
        Operation{"ndsFreeContext", [] { return !ndsFreeContext(1); }},
        Operation{"ndsGetContextName", [] { return ndsGetContextName().empty(); }},
        Operation{"ndsSetContext", [] { return !ndsSetContext("O=KAVEL"); }},
        Operation{"ndsSetContextName",
                  [] {
                      // The handle is passed by reference, so the case also checks that the failed
                      // call leaves it at 1.
                      NWDSContextHandle c = 1;
                      return !ndsSetContextName(c, "O=KAVEL") && c == 1;
                  }},
        Operation{"ndsSetContextFlags", [] { return !ndsSetContextFlags(0x04); }},
        Operation{"ndsGetContextFlags", [] { return ndsGetContextFlags() == 0; }},
        Operation{"ndsSetUserContextFlags",
                  [] {
                      NWDSContextHandle c = 1;
                      return !ndsSetUserContextFlags(c, 0x04);
                  }},
        Operation{"resetKavelContext",
                  [] {
                      // Run for its effect only; afterwards no context name can be read.
                      resetKavelContext();
                      return ndsGetContextName().empty();
                  }},
        Operation{"ndsExpandName", [] { return ndsExpandName("ADMIN").empty(); }},
        Operation{"ndsAbbreviateName", [] { return ndsAbbreviateName("CN=ADMIN.O=KAVEL").empty(); }},
        Operation{"ndsGetTypelessName", [] { return ndsGetTypelessName("CN=ADMIN.O=KAVEL").empty(); }},
        Operation{"ndsGetRootName", [] { return ndsGetRootName("CN=ADMIN.O=KAVEL").empty(); }},
        Operation{"ndsWhoAmI", [] { return ndsWhoAmI().empty(); }},
        Operation{"ndsGetServerDN", [] { return ndsGetServerDN(0).empty(); }},
        Operation{"ndsGetBinderyContextName", [] { return ndsGetBinderyContextName(0).empty(); }},
        Operation{"ndsGetObjID", [] { return ndsGetObjID(0, "ADMIN").empty(); }},
        Operation{"ndsGetObjNumber", [] { return ndsGetObjNumber(0, "ADMIN") == 0; }},
        Operation{"ndsGetObjName", [] { return ndsGetObjName(0, 1).empty(); }},
        Operation{"ndsLogin", [] { return !ndsLogin("O=KAVEL", "ADMIN", "SECRET"); }},
        Operation{"ndsLogout", [] { return !ndsLogout(); }},
        Operation{"ndsPassCheck", [] { return !ndsPassCheck("", "ADMIN", "SECRET"); }},
        Operation{"ndsChangePassword", [] { return !ndsChangePassword("", "ADMIN", "NEW", "OLD"); }},
        Operation{"ndsConnectToServer", [] { return ndsConnectToServer("FS4A") == 0; }},
        Operation{"ndsDetach", [] { return !ndsDetach(2); }},
        Operation{"ndsAuthenticateServerConn", [] { return !ndsAuthenticateServerConn(2); }},
        Operation{"ndsAuthenticateObject", [] { return ndsAuthenticateObject("", "ADMIN") == 0; }},
        Operation{"ndsCanAuthenticate", [] { return !ndsCanAuthenticate(""); }},
        Operation{"ndsisDSServer", [] { return !ndsisDSServer(2); }},
        Operation{"ndsGetServerTreeName", [] { return ndsGetServerTreeName(2).empty(); }},
        Operation{"ndsGetPreferredDSServer", [] { return ndsGetPreferredDSServer() == 0; }},
        Operation{"ndsSetPreferredTreeName", [] { return !ndsSetPreferredTreeName("KAVEL_TREE"); }},
        Operation{"ndsGetDSBuildLevel", [] { return ndsGetDSBuildLevel(2).empty(); }},
        Operation{"ndsGetTreeList", [] { return ndsGetTreeList().empty(); }},
        Operation{"ndsList", [] { return ndsList("", "O=KAVEL").empty(); }},
        Operation{"ndsGetMyGroups", [] { return ndsGetMyGroups("", "ADMIN").empty(); }},
        Operation{"ndsGetMultiAttr",
                  [] {
                      TNWDSValueList values;
                      // A failed read must also leave the output list empty.
                      return !ndsGetMultiAttr("", "ADMIN", dsaGroupMembership, values) && values.empty();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// With the switch on but no directory, the kavel fallbacks give bindery answers only: "0" and 0
// for an unknown name, and ALICE's bindery ID.
TEST_F(NdsTest, binderyLookupsFindNothingMoreWithTheDirectorySwitchOn) {
    kavel::setAutoNDS(true);
    EXPECT_EQ(kavel::getObjName(0, 0x7F000000), "");
    EXPECT_EQ(kavel::getObjNumber(0, "NOBODY", 0x0100), 0u);
    EXPECT_EQ(kavel::getObjID(0, "NOBODY", 0x0100), "0");
    EXPECT_EQ(kavel::getObjID(0, "ALICE", 0x0100), "1000001");
    EXPECT_TRUE(kavel::getMyGroups(0, "ALICE").empty());
    // Without the directory no server counts as one of its servers.
    std::uint32_t conn = 0;
    // Choosing FS4A still succeeds, but isNDS stays false because no directory server can be
    // found.
    ASSERT_TRUE(kavel::setPreferredServer("FS4A", conn));
    EXPECT_FALSE(kavel::isNDS);
}

}  // namespace
