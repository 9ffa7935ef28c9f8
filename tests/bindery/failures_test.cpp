// Every client function the unit calls, made to fail: the operation gives its failure result, and the code
// reaches lasterror unless the operation keeps such codes to itself.
#include <gtest/gtest.h>

#include <functional>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;
using namespace kavel::rtl;

// The one error code every row makes its client function return.
constexpr std::uint32_t kInjected = nwerr::SERVER_OUT_OF_MEMORY;

struct FailureRow {
    const char* name;
    const char* function;
    // Each lambda turns the operation's result or outputs into a single bool, so a row's test can
    // only see success or failure.
    std::function<bool()> succeeds;  // the operation's own report of success
    bool kept;                       // the code reaches lasterror
};
std::ostream& operator<<(std::ostream& out, const FailureRow& row) { return out << row.name; }

NwProp::TNWTrusteeRights readOnly() {
    NwProp::TNWTrusteeRights r;
    r.Read = true;
    return r;
}

// Rows marked false expect lasterror to stay 0 after the injected failure. deleteTrusteeRight and
// addTrusteeToFile each appear twice, once failing NWParseNetWarePath and once failing the call
// that follows it.
const FailureRow kRows[] = {
    FailureRow{"createObject", "NWCreateObject", [] { return NwProp::createObject(0, "NEW", 0x0200, "", "", true, 1, 0x30); }, false},
    FailureRow{"deleteObject", "NWDeleteObject", [] { return NwProp::deleteObject(0, "CAROL"); }, true},
    FailureRow{"renameObject", "NWRenameObject", [] { return NwProp::renameObject(0, "CAROL", "KAROL", 0x0100); }, true},
    FailureRow{"changeNWPassword", "NWChangeObjectPassword", [] { return NwProp::changeNWPassword(0, "CAROL", "a", ""); }, true},
    FailureRow{"changeObjectSecurity", "NWChangeObjectSecurity", [] { return NwProp::changeObjectSecurity(0, "CAROL", 1, 0x30); }, true},
    FailureRow{"getObjectInfo", "NWScanObject",
     [] {
         bool p = false;
         std::uint8_t r = 0, w = 0;
         return NwProp::getObjectInfo(0, "CAROL", p, r, w);
     },
     true},
    FailureRow{"createProperty", "NWCreateProperty", [] { return NwProp::createProperty(0, "CAROL", 0x0100, "X", 0, true, 1, 0x30); }, true},
    FailureRow{"deleteProperty", "NWDeleteProperty", [] { return NwProp::deleteProperty(0, "CAROL", "GROUPS_I'M_IN"); }, true},
    FailureRow{"changePropertySecurity", "NWChangePropertySecurity",
     [] { return NwProp::changePropertySecurity(0, "CAROL", "GROUPS_I'M_IN", 1, 0x30); }, true},
    FailureRow{"getPropertyList", "NWScanProperty", [] { return !NwProp::getPropertyList(0, "CAROL", "*").empty(); }, false},
    FailureRow{"writeItemProperty", "NWWritePropertyValue",
     [] { return NwProp::writeItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", "x"); }, true},
    FailureRow{"readItemProperty", "NWReadPropertyValue",
     [] {
         // v starts non-empty, so the row reports failure only when the operation empties v.
         std::string v = "x";
         NwProp::readItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", v);
         return !v.empty();
     },
     true},
    FailureRow{"readSetProperty", "NWReadPropertyValue",
     [] { return !NwProp::readSetProperty(0, "STAFF", 0x0200, "GROUP_MEMBERS").empty(); }, true},
    FailureRow{"readObjNamesFromSet", "NWReadPropertyValue",
     [] { return !NwProp::readObjNamesFromSet(0, "STAFF", 0x0200, "GROUP_MEMBERS").empty(); }, true},
    FailureRow{"addObjectToSet", "NWAddObjectToSet", [] { return NwProp::addObjectToSet(0, "STAFF", "GROUP_MEMBERS", "CAROL"); }, true},
    FailureRow{"deleteObjectFromSet", "NWDeleteObjectFromSet",
     [] { return NwProp::deleteObjectFromSet(0, "STAFF", "GROUP_MEMBERS", "BOB"); }, true},
    FailureRow{"setLoginControl", "NWWritePropertyValue",
     [] { return NwProp::setLoginControl(0, "BOB", 0x0100, NwProp::TNWLoginControl{}); }, true},
    FailureRow{"getLoginControl", "NWReadPropertyValue",
     [] {
         NwProp::TNWLoginControl c;
         return NwProp::getLoginControl(0, "BOB", 0x0100, c);
     },
     true},
    FailureRow{"getAccountStatus", "NWGetAccountStatus",
     [] {
         // This row alone passes FS3 rather than 0 as its connection.
         NwProp::TNWAccountStatus s{};
         return NwProp::getAccountStatus(FS3, "BOB", 0x0100, s);
     },
     true},
    FailureRow{"compareObjectAccessRights", "NWGetBinderyAccessLevel",
     [] {
         bool r = false, w = false;
         NwProp::compareObjectAccessRights(0, "BOB", r, w);
         return r && w;  // the supervisor reads and writes; untouched outputs say nothing was answered
     },
     true},
    FailureRow{"getTrusteeList", "NWScanObjectTrusteePaths", [] { return !NwProp::getTrusteeList(0, "ALICE").empty(); }, false},
    FailureRow{"getObjectDirRights", "NWParseNetWarePath",
     [] {
         NwProp::TNWTrusteeRights r;
         // The path is parsed first, so failing NWParseNetWarePath must stop the operation before
         // any rights are read.
         return NwProp::getObjectDirRights(0, "ALICE", "SYS:USERS\\ALICE", r);
     },
     false},
    FailureRow{"getEffectiveRights", "NWGetEffectiveRights",
     [] {
         NwProp::TNWTrusteeRights r;
         return NwProp::getEffectiveRights(0, "SYS:PUBLIC", r);
     },
     false},
    FailureRow{"modifyTrusteeRights", "NWAddTrusteeToDirectory",
     [] { return NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "PUBLIC", readOnly()); }, true},
    FailureRow{"deleteTrusteeRightParse", "NWParseNetWarePath",
     [] { return NwProp::deleteTrusteeRight(0, "ALICE", "SYS:", "USERS\\ALICE"); }, true},
    FailureRow{"deleteTrusteeRight", "NWDeleteTrusteeFromDirectory",
     [] { return NwProp::deleteTrusteeRight(0, "ALICE", "SYS:", "USERS\\ALICE"); }, true},
    FailureRow{"addTrusteeToFileParse", "NWParseNetWarePath",
     [] { return NwProp::addTrusteeToFile(0, "SYS:PUBLIC\\README.TXT", "BOB", readOnly()); }, true},
    FailureRow{"addTrusteeToFile", "NWAddTrustee",
     [] { return NwProp::addTrusteeToFile(0, "SYS:PUBLIC\\README.TXT", "BOB", readOnly()); }, true},
    FailureRow{"getObjectEffectiveRights", "NWGetObjectEffectiveRights",
     [] {
         std::uint16_t bits = 0;
         return NwProp::getObjectEffectiveRights(0, "BOB", 0x0100, "SYS:PUBLIC", bits);
     },
     true},
};

class FailingCall : public BinderyTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailingCall, givesTheFailureResult) {
    // ALICE is made supervisor so that any failure comes from the injected code, not from missing
    // rights.
    aliceIsSupervisor();
    emu::failCall(GetParam().function, kInjected);
    EXPECT_FALSE(GetParam().succeeds());
    // At least one call must reach the failed function, so a row whose operation never calls it
    // cannot pass.
    EXPECT_GE(emu::callCount(GetParam().function), 1u);
    // lasterror must hold exactly the injected code, as code() converts it, or stay at the 0 the
    // fixture set.
    EXPECT_EQ(NwProp::lasterror, GetParam().kept ? code(kInjected) : 0);
}

TEST_P(FailingCall, succeedsWhenNothingFails) {
    aliceIsSupervisor();
    // Adds ACCOUNT_BALANCE and LOGIN_CONTROL values of zeros for object 16777218, so operations
    // that read those properties find stored values.
    emu::execute("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                 "('FS3', 16777218, 'ACCOUNT_BALANCE', 0, 50, zeroblob(8)), "
                 "('FS3', 16777218, 'LOGIN_CONTROL', 0, 50, zeroblob(128))");
    // The same lambdas must report success here, which shows that the failures above come only
    // from the injection.
    EXPECT_TRUE(GetParam().succeeds()) << NwProp::lasterror;
}

// Each instance is named after its row, so a failure report names the operation.
INSTANTIATE_TEST_SUITE_P(Operations, FailingCall, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
