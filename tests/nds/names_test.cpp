// Names, identity and object numbers, login and passwords, directory servers and trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::code;
using nds_test::FS3;
using nds_test::FS4A;
using nds_test::NdsTest;
using nds_test::operator<<;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using kavel::rtl::IntToHex;

// ---- name conversions

struct ExpandCase {
    // Labels the case in test output through the name lambda of the instantiation, so each must be
    // a distinct identifier.
    const char* name;
    // Made the default context before expanding; a context ndsSetContext refuses stops the case at
    // the ASSERT, before any expansion.
    const char* context;
    const char* input;
    // The full typed name the input must give, with a type on every part and no leading or
    // trailing dot.
    const char* expanded;
};

// Each parameter runs on the NdsTest fixture, so every case starts from its own network copy with
// lasterror cleared.
class Expanding : public NdsTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(Expanding, givesTheFullTypedName) {
    const ExpandCase& c = GetParam();
    ASSERT_TRUE(ndsSetContext(c.context));
    EXPECT_EQ(ndsExpandName(c.input), c.expanded);
    // A successful expansion must record nothing, so a code left in lasterror here is a failure
    // even when the name is right.
    EXPECT_EQ(lasterror, 0);
}

// Worked cases under OU=SALES.O=KAVEL: "JSMITH" gains CN= and the whole context;
// ".CN=ADMIN.O=KAVEL" ignores the context; "CN=ADMIN." drops one part of the context, giving
// CN=ADMIN.O=KAVEL. Under [Root], the typeless JSMITH.SALES.KAVEL gets CN, OU and O by position.
INSTANTIATE_TEST_SUITE_P(
    Forms, Expanding,
    ::testing::Values(ExpandCase{"TypedRelative", "OU=SALES.O=KAVEL", "CN=JSMITH", "CN=JSMITH.OU=SALES.O=KAVEL"},
                      ExpandCase{"TypelessRelative", "OU=SALES.O=KAVEL", "JSMITH", "CN=JSMITH.OU=SALES.O=KAVEL"},
                      ExpandCase{"LeadingDotIsFromTheRoot", "OU=SALES.O=KAVEL", ".CN=ADMIN.O=KAVEL",
                                 "CN=ADMIN.O=KAVEL"},
                      ExpandCase{"TrailingDotGoesUpOne", "OU=SALES.O=KAVEL", "CN=ADMIN.", "CN=ADMIN.O=KAVEL"},
                      ExpandCase{"TypelessFull", "[Root]", "JSMITH.SALES.KAVEL", "CN=JSMITH.OU=SALES.O=KAVEL"},
                      ExpandCase{"Root", "O=KAVEL", "[Root]", "[Root]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Flags 0x04 and 0x80 are set together, so the test can see whether either is left changed after a
// call.
TEST_F(NdsTest, expandingLeavesTheFlagWordAsItWasAlsoWhenItFails) {
    ASSERT_TRUE(ndsSetContextFlags(0x04 | 0x80));
    const std::int32_t flags = ndsGetContextFlags();
    EXPECT_EQ(ndsExpandName("JSMITH.SALES.KAVEL"), "CN=JSMITH.OU=SALES.O=KAVEL");  // typed although 0x04 is set
    EXPECT_EQ(ndsGetContextFlags(), flags);
    // "A..B" has an empty part, so the expansion fails with INVALID_DS_NAME; the flag word must
    // still be the one set above.
    EXPECT_EQ(ndsExpandName("A..B"), "");
    EXPECT_EQ(lasterror, ndserr::INVALID_DS_NAME);
    EXPECT_EQ(ndsGetContextFlags(), flags);
    // Forces the client's canonicalizing call to fail, so this expansion fails in the client call
    // and not on the name's form; the flag word must come back unchanged on this path too.
    emu::failCall("NWDSCanonicalizeName", static_cast<std::uint32_t>(ndserr::NO_SUCH_ENTRY));
    EXPECT_EQ(ndsExpandName("JSMITH"), "");
    EXPECT_EQ(ndsGetContextFlags(), flags);
}

// Under OU=SALES.O=KAVEL, a name inside the context loses it, a name one level up ends in a dot,
// and a name outside the context gets a leading dot and stays full.
TEST_F(NdsTest, abbreviatingAndRemovingTypesFollowTheContext) {
    ASSERT_TRUE(ndsSetContext("OU=SALES.O=KAVEL"));
    EXPECT_EQ(ndsAbbreviateName("CN=JSMITH.OU=SALES.O=KAVEL"), "CN=JSMITH");
    EXPECT_EQ(ndsAbbreviateName("CN=ADMIN.O=KAVEL"), "CN=ADMIN.");
    EXPECT_EQ(ndsAbbreviateName("CN=X.O=OTHER"), ".CN=X.O=OTHER");
    // Flag 0x04 makes abbreviations typeless; ndsGetTypelessName keeps the leading and trailing
    // dots of its input.
    ASSERT_TRUE(ndsSetContextFlags(0x04));
    EXPECT_EQ(ndsAbbreviateName("CN=JSMITH.OU=SALES.O=KAVEL"), "JSMITH");
    EXPECT_EQ(ndsGetTypelessName("CN=JSMITH.OU=SALES.O=KAVEL"), "JSMITH.SALES.KAVEL");
    EXPECT_EQ(ndsGetTypelessName(".CN=ADMIN."), ".ADMIN.");
    EXPECT_EQ(lasterror, 0);
}

TEST_F(NdsTest, namesWithCharactersTheDirectoryRefusesGiveItsCode) {
    EXPECT_EQ(ndsAbbreviateName("CN=A\x01.O=KAVEL"), "");
    EXPECT_EQ(lasterror, ndserr::ILLEGAL_DS_NAME);
    // Cleared so the second check cannot pass on the code the first call left.
    lasterror = 0;
    EXPECT_EQ(ndsGetTypelessName("CN=A\x02"), "");
    EXPECT_EQ(lasterror, ndserr::ILLEGAL_DS_NAME);
}

TEST_F(NdsTest, partitionRootsAreFoundSilently) {
    EXPECT_EQ(ndsGetRootName("CN=JSMITH.OU=SALES.O=KAVEL"), "OU=SALES.O=KAVEL");
    EXPECT_EQ(ndsGetRootName("CN=ADMIN.O=KAVEL"), "O=KAVEL");
    // An unknown object gives an empty root and, like the two found roots, leaves lasterror at 0.
    EXPECT_EQ(ndsGetRootName("CN=NOBODY.O=KAVEL"), "");
    EXPECT_EQ(lasterror, 0);
}

// ---- identity and object numbers

TEST_F(NdsTest, whoAmIAnswersOnlyAfterALogin) {
    // Before any login the answer is empty, and that is no error.
    EXPECT_EQ(ndsWhoAmI(), "");
    EXPECT_EQ(lasterror, 0);
    // The user name is trimmed before NWDSLogin sees it; the context given becomes the one later
    // names are relative to.
    ASSERT_TRUE(ndsLogin("OU=SALES.O=KAVEL", "  JSMITH ", "john"));
    EXPECT_THAT(firstArgsOf("NWDSLogin"), HasSubstr("objectName=\"JSMITH\""));
    EXPECT_EQ(ndsWhoAmI(), "CN=JSMITH");  // relative to the context the login set
    EXPECT_EQ(ndsExpandName(ndsWhoAmI()), "CN=JSMITH.OU=SALES.O=KAVEL");
    ASSERT_TRUE(ndsLogout());
    EXPECT_EQ(ndsWhoAmI(), "");
    // A second logout finds nobody logged in and records NOT_LOGGED_IN.
    EXPECT_FALSE(ndsLogout());
    EXPECT_EQ(lasterror, ndserr::NOT_LOGGED_IN);
}

TEST_F(NdsTest, aWrongPasswordOrUnknownUserIsRefused) {
    EXPECT_FALSE(ndsLogin("O=KAVEL", "ADMIN", "WRONG"));
    EXPECT_EQ(lasterror, ndserr::FAILED_AUTHENTICATION);
    EXPECT_FALSE(ndsLogin("O=KAVEL", "NOBODY", "SECRET"));
    // getLastError gives the unit's last code as hex text; the failed login also leaves nobody
    // logged in.
    EXPECT_EQ(nds_->getLastError(), "FFFFFDA7");
    EXPECT_EQ(ndsWhoAmI(), "");
}

TEST_F(NdsTest, objectIDsAreTheServersAndMapBack) {
    const std::string id = ndsGetObjID(FS4A, "CN=ADMIN.O=KAVEL");
    ASSERT_FALSE(id.empty());
    EXPECT_NE(id[0], '0');
    const std::uint32_t number = ndsGetObjNumber(FS4A, "CN=ADMIN.O=KAVEL");
    // The ID text is the object number with its four bytes reversed, in hex with at least one
    // digit and no leading zeros.
    EXPECT_EQ(IntToHex(kavel::longSwap(number), 1), id);
    EXPECT_EQ(ndsGetObjName(FS4A, number), "CN=ADMIN.O=KAVEL");
    EXPECT_EQ(lasterror, 0);
    // The bindery-only server holds no directory objects.
    EXPECT_EQ(ndsGetObjID(FS3, "CN=ADMIN.O=KAVEL"), "");
    // FS3 serves no directory, so its handle is refused with INVALID_CONN_HANDLE and the ID is
    // empty.
    EXPECT_EQ(lasterror, ndserr::INVALID_CONN_HANDLE);
    EXPECT_EQ(ndsGetObjName(FS4A, 0x12345678), "");
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
    // An unknown name gives object number 0.
    EXPECT_EQ(ndsGetObjNumber(FS4A, "CN=NOBODY.O=KAVEL"), 0u);
}

struct IdCase {
    const char* name;
    const char* object;
    const char* text;
};

class ObjectIdText : public NdsTest, public ::testing::WithParamInterface<IdCase> {};

// The small network gives KLEE the entry ID 0x00000A0B and the DRAFT template 0.
TEST_P(ObjectIdText, dropsLeadingZerosButKeepsOne) {
    // 0x00000A0B prints as "A0B"; an all-zero ID prints as "0", never as an empty string.
    EXPECT_EQ(ndsGetObjID(FS4A, GetParam().object), GetParam().text);
    EXPECT_EQ(lasterror, 0);
}

INSTANTIATE_TEST_SUITE_P(Ids, ObjectIdText,
                         ::testing::Values(IdCase{"A0B", "CN=KLEE.OU=SALES.O=KAVEL", "A0B"},
                                           IdCase{"Zero", "CN=DRAFT.OU=ENG.O=KAVEL", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// FS4A answers all three questions. For FS3 the server DN is empty with no code, but the build
// level records REQUEST_NOT_SUPPORTED, put through code().
TEST_F(NdsTest, serverNamesAndBinderyContext) {
    EXPECT_EQ(ndsGetServerDN(FS4A), "CN=FS4A.O=KAVEL");
    EXPECT_EQ(ndsGetBinderyContextName(FS4A), "OU=SALES.O=KAVEL");
    EXPECT_EQ(ndsGetDSBuildLevel(FS4A), "599");
    EXPECT_EQ(ndsGetServerDN(FS3), "");
    EXPECT_EQ(lasterror, 0);  // silent
    EXPECT_EQ(ndsGetDSBuildLevel(FS3), "");
    EXPECT_EQ(lasterror, code(nwerr::REQUEST_NOT_SUPPORTED));
}

// ---- passwords

TEST_F(NdsTest, passwordChecksUpperCaseThePassword) {
    // The password is upper-cased before it is checked, so "john" matches. A leading space is
    // kept, so " john" fails.
    EXPECT_TRUE(ndsPassCheck("OU=SALES.O=KAVEL", "JSMITH", "john"));
    EXPECT_FALSE(ndsPassCheck("OU=SALES.O=KAVEL", "JSMITH", " john"));  // not trimmed
    EXPECT_EQ(lasterror, ndserr::FAILED_AUTHENTICATION);
    // Naming a context makes it the default for what follows.
    EXPECT_EQ(ndsGetContextName(), "OU=SALES.O=KAVEL");
}

// The new password comes before the old one in the argument list. Once "tulip" is set, a second
// change that still gives "karin" as the old password is refused.
TEST_F(NdsTest, changingAPasswordTakesTheNewOneFirst) {
    ASSERT_TRUE(ndsChangePassword("OU=SALES.O=KAVEL", "KLEE", "tulip", "karin"));
    EXPECT_TRUE(ndsPassCheck("", "KLEE", "TULIP"));
    EXPECT_FALSE(ndsPassCheck("", "KLEE", "KARIN"));
    EXPECT_FALSE(ndsChangePassword("", "KLEE", "again", "karin"));
    EXPECT_EQ(lasterror, ndserr::FAILED_AUTHENTICATION);
}

// "OU=A..O=KAVEL" cannot be set as a context, so no password check reaches the client.
TEST_F(NdsTest, aContextThatCannotBeSetEndsTheOperation) {
    EXPECT_FALSE(ndsPassCheck("OU=A..O=KAVEL", "KLEE", "KARIN"));
    EXPECT_EQ(lasterror, ndserr::INVALID_DS_NAME);
    EXPECT_EQ(emu::callCount("NWDSVerifyObjectPassword"), 0u);
}

// ---- servers, connections and trees

TEST_F(NdsTest, directoryServersAndTheirTrees) {
    EXPECT_TRUE(ndsisDSServer(FS4A));
    EXPECT_EQ(ndsGetServerTreeName(FS4A), "KAVEL_TREE");  // the padding goes, the name's own "_" stays
    EXPECT_EQ(lasterror, 0);
    // Set to a nonzero value to show that asking FS3 for its tree clears lasterror even though the
    // result is empty.
    lasterror = 0x1234;
    EXPECT_EQ(ndsGetServerTreeName(FS3), "");
    EXPECT_EQ(lasterror, 0);
    // ndsisDSServer, unlike the tree-name call, does leave a code for FS3, read here as hex text.
    EXPECT_FALSE(ndsisDSServer(FS3));
    EXPECT_EQ(nds_->getLastError(), "FFFFFFFF");
}

// Two servers report KAVEL_TREE, so it is listed once, with kind dsoTree. Afterwards the default
// context is [Root].
TEST_F(NdsTest, treesSeenByTwoServersAreListedOnce) {
    const TStringList trees = ndsGetTreeList();
    ASSERT_EQ(trees.count(), 1);
    EXPECT_EQ(trees[0], "KAVEL_TREE");
    EXPECT_EQ(trees.objects(0), dsoTree);
    EXPECT_EQ(emu::callCount("NWDSScanForAvailableTrees"), 3u);  // FS4A, FS4B, then the end
    // The end of a scan that found something is not a failure.
    EXPECT_EQ(lasterror, 0);
    EXPECT_EQ(ndsGetContextName(), "[Root]");
}

// When the very first scan call fails, the list is empty and that call's code stays in lasterror.
TEST_F(NdsTest, aScanThatFindsNothingRecordsWhy) {
    emu::failCall("NWDSScanForAvailableTrees", 0x8812);
    EXPECT_TRUE(ndsGetTreeList().empty());
    EXPECT_EQ(lasterror, 0x8812);
}

// Connecting again by the same name gives back the same handle. Authenticating the connection
// needs a login first.
TEST_F(NdsTest, connectingAuthenticatingAndDetaching) {
    const std::uint32_t conn = ndsConnectToServer("fs4b");
    ASSERT_NE(conn, 0u);
    EXPECT_EQ(ndsConnectToServer("fs4b"), conn);
    EXPECT_FALSE(ndsAuthenticateServerConn(conn));
    EXPECT_EQ(lasterror, ndserr::NOT_LOGGED_IN);
    EXPECT_FALSE(ndsCanAuthenticate(""));
    ASSERT_TRUE(ndsLogin("O=KAVEL", "ADMIN", "SECRET"));
    EXPECT_TRUE(ndsCanAuthenticate(""));
    EXPECT_TRUE(ndsAuthenticateServerConn(conn));
    EXPECT_NE(ndsAuthenticateObject("O=KAVEL", "ADMIN"), 0u);
    EXPECT_NE(ndsGetPreferredDSServer(), 0u);
    EXPECT_TRUE(ndsDetach(conn));
    // A second detach of the same handle fails with the client's INVALID_CONNECTION, put through
    // code().
    EXPECT_FALSE(ndsDetach(conn));
    EXPECT_EQ(lasterror, code(nwerr::INVALID_CONNECTION));
    EXPECT_EQ(ndsConnectToServer("FS3"), 0u);  // not a directory server
}

// Attaching fails and licenses nothing until someone is logged in. Once logged in, it licenses the
// connection exactly once and never calls NWDSLockConnection.
TEST_F(NdsTest, attachingAuthenticatesAndLicensesTheConnection) {
    EXPECT_EQ(ndsAttach("fs4a"), 0u);  // nobody is logged in to authenticate with
    EXPECT_EQ(lasterror, ndserr::NOT_LOGGED_IN);
    EXPECT_EQ(emu::callCount("NWCCLicenseConn"), 0u);
    ASSERT_TRUE(ndsLogin("O=KAVEL", "ADMIN", "SECRET"));
    EXPECT_EQ(ndsAttach("fs4a"), FS4A);
    EXPECT_EQ(emu::callCount("NWCCLicenseConn"), 1u);
    EXPECT_EQ(emu::callCount("NWDSLockConnection"), 0u);
}

// Detaching FS3 removes its client handle and its server-side connection, drops the drives mapped
// through it, and sets the primary handle to 0.
TEST_F(NdsTest, detachingEndsTheConnectionAtBothEndsWithItsDrives) {
    ASSERT_TRUE(ndsDetach(FS3));
    const auto count = [](const std::string& sql) { return emu::query(sql).at(0).at(0); };
    EXPECT_EQ(count("SELECT count(*) FROM client_connections WHERE handle = 1"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM connections WHERE server = 'FS3' AND number = 2"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM drives"), "0");  // F: and Z: were mapped through it
    EXPECT_EQ(count("SELECT primary_handle FROM workstation"), "0");
}

// Handle 0 is passed to NWCCCloseConn as it is, and the result is false.
TEST_F(NdsTest, detachPassesZeroOnUnchanged) {
    EXPECT_FALSE(ndsDetach(0));
    EXPECT_THAT(firstArgsOf("NWCCCloseConn"), HasSubstr("conn=0"));
}

// A tree name no scan reports is refused with a nonzero code.
TEST_F(NdsTest, preferredTreeMustExist) {
    EXPECT_TRUE(ndsSetPreferredTreeName("KAVEL_TREE"));
    EXPECT_FALSE(ndsSetPreferredTreeName("NO_TREE"));
    EXPECT_NE(lasterror, 0);
}

// ---- values, listings and groups

TEST_F(NdsTest, listingsOverManyRepliesKeepTheClientsOrderAndKinds) {
    // Replies of 100 bytes force several NWDSList calls. The names must still come in the client's
    // order, each with its kind.
    emu::setReplySize(100);  // one or two entries a reply
    const TStringList list = ndsList("O=KAVEL", "OU=SALES");
    std::vector<std::string> names;
    for (const auto& item : list) names.push_back(item.text);
    EXPECT_THAT(names, ElementsAre("CN=JOHN", "CN=JSMITH", "CN=KLEE", "CN=LASER", "CN=SALESQ", "CN=SELLERS"));
    EXPECT_EQ(list.objects(0), dsoAlias);
    EXPECT_EQ(list.objects(1), dsoUser);
    EXPECT_EQ(list.objects(3), dsoPrinter);
    EXPECT_EQ(list.objects(4), dsoQueue);
    EXPECT_EQ(list.objects(5), dsoGroup);
    EXPECT_GT(emu::callCount("NWDSList"), 2u);
    // The first listing named O=KAVEL as its context, so an empty context here means O=KAVEL.
    const TStringList eng = ndsList("", "OU=ENG");  // the context named before is now the default
    ASSERT_EQ(eng.count(), 1);
    EXPECT_EQ(eng.objects(0), dsoUnknown);  // a class the table does not know
}

// Replies of 40 bytes force more than one NWDSRead to collect JSMITH's three memberships.
TEST_F(NdsTest, valuesOverManyRepliesAreAllRead) {
    emu::setReplySize(40);
    TNWDSValueList values;
    ASSERT_TRUE(ndsGetMultiAttr("OU=SALES.O=KAVEL", "JSMITH", dsaGroupMembership, values));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(values[1].data()), "CN=SELLERS.OU=SALES.O=KAVEL");
    EXPECT_GT(emu::callCount("NWDSRead"), 1u);
    TNWDSValueList none;
    // KLEE has no memberships, so the call fails with NO_SUCH_ATTRIBUTE and leaves the output list
    // empty.
    EXPECT_FALSE(ndsGetMultiAttr("", "KLEE", dsaGroupMembership, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ATTRIBUTE);
}

// Groups are sorted by full name and marked dsoGroup; a user in no group gives an empty list.
TEST_F(NdsTest, groupsComeSortedWithTheirKind) {
    const TStringList groups = ndsGetMyGroups("OU=SALES.O=KAVEL", "JSMITH");
    std::vector<std::string> names;
    for (const auto& item : groups) names.push_back(item.text);
    EXPECT_THAT(names, ElementsAre("CN=ALUMNI.O=KAVEL", "CN=SELLERS.OU=SALES.O=KAVEL", "CN=STAFF.O=KAVEL"));
    EXPECT_EQ(groups.objects(0), dsoGroup);
    EXPECT_TRUE(ndsGetMyGroups("", "CN=KLEE.OU=SALES.O=KAVEL").empty());
}

}  // namespace
