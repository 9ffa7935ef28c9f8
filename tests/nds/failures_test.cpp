// Each directory client function the unit calls, made to fail: the operation gives its failure result and
// leaves in lasterror what it documents — the client's code where it records, nothing where it is silent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::FS4A;
using nds_test::NdsTest;
using nds_test::operator<<;

// Every case makes its client function fail with this code; cases that record a failure leave it
// in lasterror.
constexpr NWDSCCODE FAILURE = ndserr::NO_ACCESS;
constexpr const char* ADMIN = "CN=ADMIN.O=KAVEL";
constexpr const char* JSMITH = "CN=JSMITH.OU=SALES.O=KAVEL";

// Cases that need a login put this call before the check with &&, so a failed login makes the case
// fail instead of pass.
bool loggedIn() { return ndsLogin("O=KAVEL", "ADMIN", "SECRET"); }

// The reader gives its failure result and leaves its value alone.
bool fullNameRead() {
    std::string name = "unread";
    // Returns true unless the read both failed and left name as "unread", so the cases count only
    // !fullNameRead() as a clean failure.
    return ndsGetStringAttr("", JSMITH, dsaFullName, name) || name != "unread";
}

// A failed change leaves the object without the value.
bool titleAdded() {
    const bool added = ndsCreateStringAttr("", JSMITH, dsaTitle, "Seller");
    // Failures are cleared so that the read-back reaches the client and shows whether the value
    // was stored.
    emu::clearFailures();
    // lasterror is saved here and restored after the read-back, so the case checks the code the
    // add left, not the read's.
    const std::int32_t code = lasterror;
    std::string title;
    const bool kept = ndsGetStringAttr("", JSMITH, dsaTitle, title);
    lasterror = code;
    // True if the add reported success or the title is on JSMITH anyway.
    return added || kept;
}

// Builds a user NEWUSER in O=KAVEL with a surname and a password and returns whether
// ndsCreateObject succeeded; the add, key pair and value-writing cases all share it.
bool userCreated() {
    TNWDSObjectInfo info;
    info.ObjType = dsoUser;
    info.Context = "O=KAVEL";
    info.Name = info.CommonName = "NEWUSER";
    info.Surname = "New";
    info.Password = "PW";
    return ndsCreateObject(info);
}

// Returns whether ADMIN's entry rights over JSMITH could be read; the record starts zeroed.
bool entryRightsRead() {
    TNWDSRights rights{};
    return ndsGetEntryRights(ADMIN, JSMITH, rights);
}

struct FailureCase {
    const char* name;
    // The client function made to fail with FAILURE.
    const char* clientFunction;
    std::function<bool()> failed;  // true when the operation gave its failure result
    std::int32_t lastError = FAILURE;  // what the operation leaves in lasterror; 0 for the silent ones
};

class DirectoryClientFailure : public NdsTest, public ::testing::WithParamInterface<FailureCase> {};

// The call count check makes sure the operation reached the failed function, so a case cannot pass
// by failing earlier for another reason.
TEST_P(DirectoryClientFailure, givesTheFailureResultAndWhatItRecords) {
    const FailureCase& c = GetParam();
    emu::failCall(c.clientFunction, static_cast<std::uint32_t>(FAILURE));
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(lasterror, c.lastError);
    EXPECT_GE(emu::callCount(c.clientFunction), 1u);
}

// A check such as .empty(), == 0 or a false return relies on that being the operation's failure
// result. Under freeBuf, JSMITH's three groups must still come back, so a refused buffer release
// changes neither the result nor lasterror. remSecurityEquiv adds the equivalence first so the
// removal has something to remove; mapIDToName needs a nonzero number first so that only the name
// lookup fails. Several cases fail the same function, such as NWDSRead, NWDSInitBuf or
// NWDSPutAttrVal, because each operation reaches it on its own path.
INSTANTIATE_TEST_SUITE_P(
    Nwnds, DirectoryClientFailure,
    ::testing::Values(
        // loading, contexts and the unit's tables
        FailureCase{"localeconv", "NWLlocaleconv", [] { return !ndsInit(); }, 0},
        FailureCase{"initTables", "NWInitUnicodeTables", [] { return !ndsInit(); }, 0},
        FailureCase{"freeTables", "NWFreeUnicodeTables", [] { return !ndsClose(); }},
        FailureCase{"createContext", "NWDSCreateContext",
                    [] {
                        // With NWDSCreateContext failing, the reset leaves no default whose name
                        // can be read, so the name is empty and BAD_CONTEXT rather than FAILURE is
                        // recorded.
                        resetKavelContext();
                        return ndsGetContextName().empty();
                    },
                    ndserr::BAD_CONTEXT},
        FailureCase{"freeContext", "NWDSFreeContext", [] { return !ndsFreeContext(ndsGetContextHandle()); }, 0},
        FailureCase{"setContext", "NWDSSetContext", [] { return !ndsSetContext("O=KAVEL"); }},
        FailureCase{"getContext", "NWDSGetContext", [] { return ndsGetContextName().empty(); }},
        FailureCase{"duplicateContext", "NWDSDuplicateContext", [] { return !ndsPassCheck("", ADMIN, "SECRET"); }},
        FailureCase{"duplicateContextHandle", "NWDSDuplicateContextHandle",
                    [] {
                        NWDSContextHandle mine = ndsGetContextHandle();
                        const bool failed = !ndsSetContextName(mine, "O=KAVEL");
                        ndsFreeContext(mine);
                        // Besides failing, the call must leave the default at [Root]; the caller's
                        // handle is freed whatever happens.
                        return failed && ndsGetContextName() == "[Root]";
                    },
                    0},
        // reading values and listing
        FailureCase{"allocBuf", "NWDSAllocBuf", [] { return ndsList("", "O=KAVEL").empty(); }, 0},
        FailureCase{"initBuf", "NWDSInitBuf", [] { return ndsGetMyGroups("", JSMITH).empty(); }, 0},
        FailureCase{"putAttrName", "NWDSPutAttrName", [] { return ndsGetMyGroups("", JSMITH).empty(); }},
        FailureCase{"read", "NWDSRead", [] { return ndsGetMyGroups("", JSMITH).empty(); }},
        FailureCase{"getAttrCount", "NWDSGetAttrCount", [] { return ndsGetMyGroups("", JSMITH).empty(); }},
        FailureCase{"getAttrName", "NWDSGetAttrName", [] { return ndsGetMyGroups("", JSMITH).empty(); }},
        FailureCase{"computeAttrValSize", "NWDSComputeAttrValSize",
                    [] { return ndsGetMyGroups("", JSMITH).empty(); }, 0},
        FailureCase{"getAttrVal", "NWDSGetAttrVal", [] { return ndsGetMyGroups("", JSMITH).empty(); }},
        // a buffer the client will not free costs the operation nothing
        FailureCase{"freeBuf", "NWDSFreeBuf", [] { return ndsGetMyGroups("", JSMITH).count() == 3; }, 0},
        FailureCase{"list", "NWDSList", [] { return ndsList("", "O=KAVEL").empty(); }},
        FailureCase{"getObjectCount", "NWDSGetObjectCount", [] { return ndsList("", "O=KAVEL").empty(); }},
        FailureCase{"getObjectName", "NWDSGetObjectName", [] { return ndsList("", "O=KAVEL").empty(); }, 0},
        // one attribute value read, changed, or opened as a stream
        FailureCase{"readOneValue", "NWDSRead", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueInitBuf", "NWDSInitBuf", [] { return !fullNameRead(); }, 0},
        FailureCase{"readOneValueAllocBuf", "NWDSAllocBuf", [] { return !fullNameRead(); }, 0},
        FailureCase{"readOneValuePutAttrName", "NWDSPutAttrName", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueAttrCount", "NWDSGetAttrCount", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueAttrName", "NWDSGetAttrName", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueSize", "NWDSComputeAttrValSize", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueAttrVal", "NWDSGetAttrVal", [] { return !fullNameRead(); }},
        FailureCase{"readOneValueContext", "NWDSDuplicateContext", [] { return !fullNameRead(); }},
        FailureCase{"changeInitBuf", "NWDSInitBuf", [] { return !titleAdded(); }, 0},
        FailureCase{"changeAllocBuf", "NWDSAllocBuf", [] { return !titleAdded(); }, 0},
        FailureCase{"putChangeOfAValue", "NWDSPutChange", [] { return !titleAdded(); }},
        FailureCase{"putAttrValOfAChange", "NWDSPutAttrVal", [] { return !titleAdded(); }},
        FailureCase{"modifyObjectWithAValue", "NWDSModifyObject", [] { return !titleAdded(); }},
        FailureCase{"openStream", "NWDSOpenStream",
                    [] {
                        std::unique_ptr<kavel::rtl::THandleStream> stream;
                        // The stream pointer must stay empty as well as the call failing.
                        return !ndsOpenAttrStream("", JSMITH, dsaLoginScript, stream) && !stream;
                    }},
        // objects, searching, groups and rights; a user's key pair is not recorded
        FailureCase{"addObject", "NWDSAddObject", [] { return !userCreated(); }},
        FailureCase{"generateKeyPair", "NWDSGenerateObjectKeyPair", [] { return !userCreated(); }, 0},
        FailureCase{"putAttrValCreating", "NWDSPutAttrVal", [] { return !userCreated(); }},
        FailureCase{"removeObject", "NWDSRemoveObject", [] { return !ndsRemoveObject("", JSMITH); }},
        FailureCase{"search", "NWDSSearch", [] { return ndsSearch("O=KAVEL", "J").empty(); }},
        FailureCase{"allocFilter", "NWDSAllocFilter", [] { return ndsSearch("O=KAVEL", "J").empty(); }},
        FailureCase{"addFilterToken", "NWDSAddFilterToken", [] { return ndsSearch("O=KAVEL", "J").empty(); }},
        FailureCase{"putFilter", "NWDSPutFilter", [] { return ndsSearch("O=KAVEL", "J").empty(); }},
        // freed only when the filter could not be put: that failure is the one the search keeps
        FailureCase{"freeFilter", "NWDSFreeFilter",
                    [] {
                        // Failing NWDSPutFilter as well is what sends the search to
                        // NWDSFreeFilter, so both failures are active at once.
                        emu::failCall("NWDSPutFilter", static_cast<std::uint32_t>(ndserr::NOT_ENOUGH_MEMORY));
                        return ndsSearch("O=KAVEL", "J").empty();
                    },
                    ndserr::NOT_ENOUGH_MEMORY},
        FailureCase{"putChange", "NWDSPutChange", [] { return !ndsAddObjToGroup(ADMIN, "CN=ALUMNI.O=KAVEL"); }},
        FailureCase{"modifyObject", "NWDSModifyObject",
                    [] { return !ndsRemoveObjFromGroup(JSMITH, "CN=ALUMNI.O=KAVEL"); }},
        FailureCase{"addSecurityEquiv", "NWDSAddSecurityEquiv", [] { return !ndsAddSecurityEquals("", JSMITH, ADMIN); }},
        FailureCase{"remSecurityEquiv", "NWDSRemSecurityEquiv",
                    [] { return ndsAddSecurityEquals("", JSMITH, ADMIN) && !ndsRemoveSecurityEquals("", JSMITH, ADMIN); }},
        FailureCase{"getEffectiveRights", "NWDSGetEffectiveRights", [] { return !entryRightsRead(); }, 0},
        // names
        FailureCase{"canonicalize", "NWDSCanonicalizeName", [] { return ndsExpandName("ADMIN.KAVEL").empty(); }},
        FailureCase{"abbreviate", "NWDSAbbreviateName", [] { return ndsAbbreviateName(ADMIN).empty(); }},
        FailureCase{"removeAllTypes", "NWDSRemoveAllTypes", [] { return ndsGetTypelessName(ADMIN).empty(); }},
        FailureCase{"partitionRoot", "NWDSGetPartitionRoot", [] { return ndsGetRootName(ADMIN).empty(); }, 0},
        // identity and object numbers
        FailureCase{"whoAmI", "NWDSWhoAmI", [] { return loggedIn() && ndsWhoAmI().empty(); }, 0},
        FailureCase{"serverDN", "NWDSGetServerDN", [] { return ndsGetServerDN(FS4A).empty(); }, 0},
        FailureCase{"binderyContext", "NWDSGetBinderyContext",
                    [] { return ndsGetBinderyContextName(FS4A).empty(); }, 0},
        FailureCase{"mapNameToID", "NWDSMapNameToID", [] { return ndsGetObjID(FS4A, ADMIN).empty(); }},
        FailureCase{"auditObjectID", "NWDSAuditGetObjectID", [] { return ndsGetObjNumber(FS4A, ADMIN) == 0; }},
        FailureCase{"mapIDToName", "NWDSMapIDToName",
                    [] {
                        // The number is read with only NWDSMapIDToName failing, and it must be
                        // nonzero, so the failure checked is the name lookup alone.
                        const std::uint32_t id = ndsGetObjNumber(FS4A, ADMIN);
                        return id != 0 && ndsGetObjName(FS4A, id).empty();
                    }},
        // login and passwords
        FailureCase{"login", "NWDSLogin", [] { return !loggedIn(); }},
        FailureCase{"logout", "NWDSLogout", [] { return loggedIn() && !ndsLogout(); }},
        FailureCase{"verifyPassword", "NWDSVerifyObjectPassword",
                    [] { return !ndsPassCheck("O=KAVEL", "ADMIN", "SECRET"); }},
        FailureCase{"changePassword", "NWDSChangeObjectPassword",
                    [] { return !ndsChangePassword("O=KAVEL", "ADMIN", "NEW", "SECRET"); }},
        // servers, connections and trees
        FailureCase{"openConn", "NWDSOpenConnToNDSServer", [] { return ndsConnectToServer("FS4B") == 0; }},
        FailureCase{"authenticateConn", "NWDSAuthenticateConn",
                    [] { return loggedIn() && !ndsAuthenticateServerConn(FS4A); }},
        FailureCase{"resolveName", "NWDSResolveName", [] { return ndsAuthenticateObject("O=KAVEL", "ADMIN") == 0; }},
        FailureCase{"canAuthenticate", "NWDSCanDSAuthenticate", [] { return loggedIn() && !ndsCanAuthenticate(""); }},
        // the client's answer is "a directory server" with no tree name: not one the unit can use
        FailureCase{"isDSServer", "NWIsDSServer", [] { return !ndsisDSServer(FS4A); }, 0},
        FailureCase{"preferredServer", "NWGetPreferredDSServer", [] { return ndsGetPreferredDSServer() == 0; }},
        FailureCase{"preferredTree", "NWSetPreferredDSTree", [] { return !ndsSetPreferredTreeName("KAVEL_TREE"); }},
        FailureCase{"dsVersion", "NWDSGetDSVerInfo", [] { return ndsGetDSBuildLevel(FS4A).empty(); }},
        FailureCase{"treeScan", "NWDSScanForAvailableTrees", [] { return ndsGetTreeList().empty(); }},
        FailureCase{"closeConn", "NWCCCloseConn", [] { return !ndsDetach(FS4A); }},
        FailureCase{"licenseConn", "NWCCLicenseConn", [] { return loggedIn() && ndsAttach("FS4B") == 0; }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
