// Bindery lists, set properties, membership and privileges against the small network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "calls_fixture.h"

using namespace kavel::rtl;

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using kavel_test::operator<<;
using kavel_test::FS3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// Keeps each entry's text in order and drops the attached numbers, so lists can be compared with
// gmock matchers.
std::vector<std::string> lines(const TStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.text);
    return out;
}

// ---- users on the server

TEST_F(CallsTest, userListOfLoggedInConnections) {
    // Preset so the test can see that building the list leaves lasterror alone.
    kavel::lasterror = 0x1234;
    const TStringList list = kavel::getUserList(0, false);
    // Only logged-in connections are listed, and BOB appears once for each of his connections.
    EXPECT_THAT(lines(list), ElementsAre("SUPERVISOR", "ALICE", "BOB", "BOB"));
    ASSERT_EQ(list.count(), 4);
    // objects(i) holds the connection number: 1, 2, 5 and 7.
    EXPECT_EQ(list.objects(0), 1u);
    EXPECT_EQ(list.objects(1), 2u);
    EXPECT_EQ(list.objects(2), 5u);
    EXPECT_EQ(list.objects(3), 7u);
    EXPECT_EQ(kavel::lasterror, 0x1234);  // the per-number answers are not failures of the list
}

TEST_F(CallsTest, userListWithAllNumbersShowsTheRestAsNotLoggedIn) {
    const TStringList list = kavel::getUserList(FS3, true);
    ASSERT_EQ(list.count(), 20);  // FS3 answers for every number up to its maximum
    // Entry i stands for connection i + 1, so index 4 carries connection 5, BOB. Unused numbers
    // read "Not Logged In" with 0.
    EXPECT_EQ(list[0], "SUPERVISOR");
    EXPECT_EQ(list[1], "ALICE");
    for (int i : {2, 3, 5, 7, 19}) {
        EXPECT_EQ(list[i], "Not Logged In") << i;
        EXPECT_EQ(list.objects(i), 0u) << i;
    }
    EXPECT_EQ(list[4], "BOB");
    EXPECT_EQ(list.objects(4), 5u);
}

TEST_F(CallsTest, userListAsksNoNumberWhenTheServerCannotBeRead) {
    // With the server information refused, no connection number is asked about at all.
    emu::failCall("NWGetFileServerInformation", nwerr::INVALID_CONNECTION);
    EXPECT_TRUE(kavel::getUserList(0, true).empty());
    EXPECT_EQ(emu::callCount("NWGetConnectionInformation"), 0u);
}

// ---- bindery scans

TEST_F(CallsTest, binderyListOfUsersCarriesTheObjectIDs) {
    kavel::lasterror = 0x1234;
    // Each entry carries its object ID in objects(). Type 0x0100 lists users only, so STAFF is
    // absent.
    const TStringList users = kavel::getBinderyList(0, 0x0100);
    EXPECT_EQ(users.count(), 45);  // SUPERVISOR, GUEST, ALICE, BOB, CAROL and DAVE01..DAVE40
    const int alice = users.indexOf("ALICE");
    ASSERT_NE(alice, -1);
    EXPECT_EQ(users.objects(alice), 0x01000001u);
    EXPECT_EQ(users.objects(users.indexOf("GUEST")), 0x00010000u);
    EXPECT_NE(users.indexOf("DAVE40"), -1);
    EXPECT_EQ(users.indexOf("STAFF"), -1);
    EXPECT_EQ(kavel::lasterror, 0x1234);  // the scan's end is not a failure
    // The scan is started with the wildcard name.
    EXPECT_THAT(argsOf("NWScanObject").front(), HasSubstr("\"*\""));
}

TEST_F(CallsTest, binderyListOfOneKind) {
    // The print-server order is not asserted, and a type with no objects gives an empty list.
    EXPECT_THAT(lines(kavel::getBinderyList(0, 0x0700)), UnorderedElementsAreArray({"PS1", "HYBRID"}));
    EXPECT_THAT(lines(kavel::getBinderyList(0, 0x0300)), ElementsAre("LASER_Q"));
    EXPECT_TRUE(kavel::getBinderyList(0, 0x2700).empty());
}

// ---- full names

struct FullNameCase {
    const char* name;
    const char* object;
    const char* fullName;
};

class FullName : public CallsTest, public ::testing::WithParamInterface<FullNameCase> {};

TEST_P(FullName, isTheIdentificationOrTheTrimmedUpperCaseName) {
    // Without an IDENTIFICATION, even for an unknown object, the trimmed upper-case name is
    // returned.
    EXPECT_EQ(kavel::fullName(0, GetParam().object), GetParam().fullName);
}

INSTANTIATE_TEST_SUITE_P(Users, FullName,
                         ::testing::Values(FullNameCase{"WithIdentification", "ALICE", "Alice Archer"},
                                           FullNameCase{"PaddedLowerCase", "  bob ", "Bob Baker"},
                                           FullNameCase{"WithoutIdentification", "carol", "CAROL"},
                                           FullNameCase{"GuestWithoutIdentification", "Guest", "GUEST"},
                                           FullNameCase{"Unknown", " nobody", "NOBODY"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, fullNameReadsTheIdentificationWithTheProbedType) {
    kavel::fullName(0, " alice ");
    // Exactly one property read is made, with the trimmed upper-case name, the user type and
    // IDENTIFICATION.
    const auto reads = argsOf("NWReadPropertyValue");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_THAT(reads[0], HasSubstr("\"ALICE\""));
    EXPECT_THAT(reads[0], HasSubstr("0x0100"));
    EXPECT_THAT(reads[0], HasSubstr("\"IDENTIFICATION\""));
}

// ---- set properties

TEST_F(CallsTest, memberListWithAndWithoutTheCaller) {
    // With false, the caller ALICE is left out of the list.
    EXPECT_THAT(lines(kavel::getMemberList(0, "STAFF", true)), ElementsAre("ALICE", "BOB", "SUPERVISOR"));
    EXPECT_THAT(lines(kavel::getMemberList(0, "STAFF", false)), ElementsAre("BOB", "SUPERVISOR"));
    // The empty slots of the last segment were looked up too; the miss stays in lasterror.
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
}

TEST_F(CallsTest, memberListReadsEverySegment) {
    const TStringList members = kavel::getMemberList(0, "EVERYONE", true);
    EXPECT_THAT(lines(members), UnorderedElementsAreArray(lines(kavel::getBinderyList(0, 0x0100))));
    // The loop stops at the first refused segment read.
    EXPECT_EQ(emu::callCount("NWReadPropertyValue"), 3u);  // two segments and the refused third
}

TEST_F(CallsTest, memberListTakesTheGroupNameAsGiven) {
    // Here the group name is not upper-cased, so "staff" finds nothing.
    EXPECT_TRUE(kavel::getMemberList(0, "staff", true).empty());
    EXPECT_THAT(argsOfOnly("NWReadPropertyValue"), HasSubstr("\"staff\""));
}

TEST_F(CallsTest, groupsOfAUser) {
    // Groups come in the order shown, EVERYONE first, and an unknown user has none.
    EXPECT_THAT(lines(kavel::getMyGroups(0, "ALICE")), ElementsAre("EVERYONE", "STAFF"));
    EXPECT_THAT(lines(kavel::getMyGroups(0, "CAROL")), ElementsAre("EVERYONE"));
    EXPECT_TRUE(kavel::getMyGroups(0, "NOBODY").empty());
}

// One case: the label, the user, the candidate equivalent, and the expected answer.
struct EquivCase {
    const char* name;
    const char* object;
    const char* equivalent;
    bool equal;
};

class SecurityEquivalence : public CallsTest, public ::testing::WithParamInterface<EquivCase> {};

TEST_P(SecurityEquivalence, holdsForTheSameNameOrAListedEquivalent) {
    // Case is ignored; an empty equivalent or an unknown user gives false.
    EXPECT_EQ(kavel::secureEquiv(0, GetParam().object, GetParam().equivalent), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Users, SecurityEquivalence,
                         ::testing::Values(EquivCase{"Listed", "ALICE", "STAFF", true},
                                           EquivCase{"ListedInLowerCase", "alice", "everyone", true},
                                           EquivCase{"NotListed", "ALICE", "BOB", false},
                                           EquivCase{"EmptyEquivalent", "ALICE", "", false},
                                           EquivCase{"UnknownUser", "NOBODY", "STAFF", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, secureEquivOfTheSameNameInAnotherCaseNeedsNoClientCall) {
    // Names that are equal after upper-casing match at once, so the trace stays empty.
    EXPECT_TRUE(kavel::secureEquiv(0, "alice", "Alice"));
    EXPECT_TRUE(emu::trace().empty());
}

TEST_F(CallsTest, secureEquivStopsAtTheFirstMatch) {
    // EVERYONE is matched at once, so one property read and one name lookup suffice.
    EXPECT_TRUE(kavel::secureEquiv(0, "ALICE", "EVERYONE"));
    EXPECT_EQ(emu::callCount("NWReadPropertyValue"), 1u);
    EXPECT_EQ(emu::callCount("NWGetObjectName"), 1u);
}

// ---- membership and lists of names

TEST_F(CallsTest, isMemberUpperCasesBothNamesAndRecordsNothing) {
    // Both names are upper-cased for NWIsObjectInSet, and misses or an unknown group leave
    // lasterror at 0.
    EXPECT_TRUE(kavel::isMember(0, "alice", "staff"));
    EXPECT_THAT(argsOfOnly("NWIsObjectInSet"), HasSubstr("\"STAFF\""));
    EXPECT_FALSE(kavel::isMember(0, "CAROL", "STAFF"));
    EXPECT_FALSE(kavel::isMember(0, "ALICE", "NOGROUP"));
    EXPECT_EQ(kavel::lasterror, 0);
}

// One case: the label, the comma-separated list, and whether the caller matches it.
struct InListCase {
    const char* name;
    const char* list;
    bool in;
};

class InList : public CallsTest, public ::testing::WithParamInterface<InListCase> {};

TEST_P(InList, holdsForTheCallerOrAGroupOfTheCaller) {
    // Items are trimmed and compared without case, and empty items are skipped. Only the caller's
    // own name or a group of the caller counts, so the print queue and servers here do not match.
    EXPECT_EQ(kavel::isInList(0, GetParam().list), GetParam().in);
}

INSTANTIATE_TEST_SUITE_P(Lists, InList,
                         ::testing::Values(InListCase{"CallerByName", "alice", true},
                                           InListCase{"OtherUserAndCallersGroup", "BOB, staff", true},
                                           InListCase{"OtherUsersOnly", "BOB,CAROL", false},
                                           InListCase{"UnknownNameAndEmptyItem", "NOBODY, ", false},
                                           InListCase{"PrintQueueAndServers", "LASER_Q, PS1, FS3", false},
                                           InListCase{"LastOfMany", "BOB, CAROL, ,EVERYONE", true},
                                           InListCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, isInListIgnoresPrintQueues) {
    EXPECT_FALSE(kavel::isInList(0, "LASER_Q"));
    // LASER_Q is dismissed without any membership or connection lookup.
    EXPECT_EQ(emu::callCount("NWIsObjectInSet"), 0u);
    EXPECT_EQ(emu::callCount("NWGetConnectionInformation"), 0u);
}

// ---- passwords and privileges

struct PassCase {
    // One case: the label, the user, the password given, and whether it should verify.
    const char* name;
    const char* user;
    const char* password;
    bool valid;
};

class PasswordCheck : public CallsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PasswordCheck, comparesTrimmedUpperCaseTexts) {
    EXPECT_EQ(kavel::nwPassCheck(0, GetParam().user, GetParam().password), GetParam().valid);
    // A mismatch sets FAILURE, while a match leaves lasterror at 0.
    EXPECT_EQ(kavel::lasterror, GetParam().valid ? 0 : code(nwerr::FAILURE));
}

INSTANTIATE_TEST_SUITE_P(Users, PasswordCheck,
                         ::testing::Values(PassCase{"Exact", "ALICE", "SECRET", true},
                                           PassCase{"LowerCase", "alice", "secret", true},
                                           PassCase{"Padded", " alice ", "  Secret ", true},
                                           PassCase{"Wrong", "ALICE", "WRONG", false},
                                           PassCase{"NoPasswordAcceptsEmpty", "BOB", "", true},
                                           PassCase{"NoPasswordRefusesText", "BOB", "X", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, passwordGoesToTheClientInUpperCase) {
    ASSERT_TRUE(kavel::nwPassCheck(0, "alice", "secret"));
    const std::string args = argsOfOnly("NWVerifyObjectPassword");
    EXPECT_THAT(args, HasSubstr("\"ALICE\""));
    EXPECT_THAT(args, HasSubstr("password=***"));  // upper case, or the check above would fail; never traced
    EXPECT_THAT(args, HasSubstr("0x0100"));
}

TEST_F(CallsTest, aliceIsAConsoleOperatorButNotAManager) {
    // The console-operator check passes with lasterror 0, but the manager check fails with
    // NOT_BINDERY_ADMIN.
    EXPECT_TRUE(kavel::isConsoleOperator(0));
    EXPECT_EQ(kavel::lasterror, 0);
    EXPECT_FALSE(kavel::isNWManager(0));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NOT_BINDERY_ADMIN));
}

// ---- failures while reading

TEST_F(CallsTest, refusedPropertyReadsGiveEmptyResultsAndTheName) {
    // With every property read refused, the lists come back empty, secureEquiv is false, and
    // fullName falls back to the upper-cased name.
    emu::failCall("NWReadPropertyValue", nwerr::NO_PROPERTY_READ_PRIVILEGE);
    EXPECT_TRUE(kavel::getMemberList(0, "STAFF", true).empty());
    EXPECT_TRUE(kavel::getMyGroups(0, "ALICE").empty());
    EXPECT_FALSE(kavel::secureEquiv(0, "ALICE", "STAFF"));
    EXPECT_EQ(kavel::fullName(0, "alice"), "ALICE");
}

}  // namespace
