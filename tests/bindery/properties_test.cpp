// Properties: listing, item values, sets segment by segment, membership in its three places, and the security
// nibbles guarding every read and write.
#include <gtest/gtest.h>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;
using namespace kavel::rtl;

TEST_F(BinderyTest, propertyListsAreSortedAndFollowThePattern) {
    // Adds two empty properties with security 49 to ALICE (16777217) to show how ordering works
    // around her standard properties.
    emu::execute("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                 "('FS3', 16777217, 'ZEBRA', 0, 49, X''), ('FS3', 16777217, 'APPLE', 0, 49, X'')");
    // The name is given in lower case, and the result is sorted with the added names mixed among
    // the standard ones.
    EXPECT_EQ(lines(NwProp::getPropertyList(0, "alice", "*")),
              (std::vector<std::string>{"APPLE", "GROUPS_I'M_IN", "IDENTIFICATION", "SECURITY_EQUALS", "ZEBRA"}));
    // The lower-case pattern "s*" matches SECURITY_EQUALS, so pattern matching ignores case.
    EXPECT_EQ(lines(NwProp::getPropertyList(0, "ALICE", "s*")), (std::vector<std::string>{"SECURITY_EQUALS"}));
    // An unknown object gives an empty list.
    EXPECT_TRUE(NwProp::getPropertyList(0, "NOBODY", "*").empty());
}

TEST_F(BinderyTest, propertiesTheCallerMayNotReadAreNeitherListedNorRead) {
    emu::execute("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                 "('FS3', 16777218, 'HIDDEN', 0, 51, X'414243')");  // read: supervisor
    // A property the caller may not read is left out of the list rather than shown.
    EXPECT_EQ(NwProp::getPropertyList(0, "BOB", "HIDDEN").count(), 0);
    std::string value = "untouched";
    NwProp::readItemProperty(0, "BOB", 0x0100, "HIDDEN", value);
    // A refused read clears the caller's string instead of keeping "untouched".
    EXPECT_EQ(value, "");
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_PROPERTY_READ_PRIVILEGE));

    aliceIsSupervisor();
    // The property name is matched regardless of case.
    NwProp::readItemProperty(0, "BOB", 0x0100, "hidden", value);
    EXPECT_EQ(value, "ABC");
}

TEST_F(BinderyTest, itemValuesAreTrimmedKeepTheirCaseAndFitOneSegment) {
    aliceIsSupervisor();
    // Outer spaces are removed, while the inner spaces and mixed case are kept.
    ASSERT_TRUE(NwProp::writeItemProperty(0, "bob", 0x0100, "identification", "  Robert B. Baker  "));
    std::string value;
    NwProp::readItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", value);
    EXPECT_EQ(value, "Robert B. Baker");

    ASSERT_TRUE(NwProp::writeItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", std::string(300, 'x')));
    NwProp::readItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", value);
    // A 300-character value comes back as 127 characters.
    EXPECT_EQ(value, std::string(127, 'x'));
}

TEST_F(BinderyTest, writingWithoutTheRightChangesNothing) {
    EXPECT_FALSE(NwProp::writeItemProperty(0, "BOB", 0x0100, "IDENTIFICATION", "Mallory"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_PROPERTY_WRITE_PRIVILEGE));
    EXPECT_EQ(kavel::fullName(0, "BOB"), "Bob Baker");

    // GROUP_MEMBERS is a set, so the item write fails with NOT_ITEM_PROPERTY rather than the
    // privilege code the caller got above.
    EXPECT_FALSE(NwProp::writeItemProperty(0, "STAFF", 0x0200, "GROUP_MEMBERS", "x"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NOT_ITEM_PROPERTY));
}

TEST_F(BinderyTest, anEmptySegmentIsSkippedAndTheNextOneStillRead) {
    // STAFF's members in segment 1, nothing in segment 2, CAROL first in segment 3.
    emu::execute("INSERT INTO set_slots(server, object, property, slot, member) "
                 "VALUES ('FS3', 33554434, 'GROUP_MEMBERS', 64, 16777219)");
    // CAROL comes last because the segments are read in order, and the empty segment 2 does not
    // end the read.
    const auto names = lines(NwProp::readObjNamesFromSet(0, "STAFF", 0x0200, "GROUP_MEMBERS"));
    EXPECT_EQ(names.back(), "CAROL");
    EXPECT_NE(std::find(names.begin(), names.end(), "ALICE"), names.end());
    // readSetProperty yields two entries with lasterror 0, so the empty segment is neither counted
    // nor reported.
    EXPECT_EQ(NwProp::readSetProperty(0, "STAFF", 0x0200, "GROUP_MEMBERS").count(), 2);
    EXPECT_EQ(NwProp::lasterror, 0);
}

TEST_F(BinderyTest, aMissingSetKeepsItsCodeOnlyWhenNothingWasRead) {
    EXPECT_TRUE(NwProp::readObjNamesFromSet(0, "STAFF", 0x0200, "NO_SUCH_SET").empty());
    // Nothing was read, so the failure code stays in lasterror.
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_SUCH_PROPERTY));
}

TEST_F(BinderyTest, aUserJoinsAGroupInThreePlaces) {
    aliceIsSupervisor();
    // Lower-case names are accepted. The three checks below look at STAFF's members, CAROL's
    // equivalences and CAROL's groups.
    ASSERT_TRUE(NwProp::addUserToGroup(0, "staff", "carol"));
    EXPECT_TRUE(kavel::isMember(0, "CAROL", "STAFF"));
    EXPECT_TRUE(kavel::secureEquiv(0, "CAROL", "STAFF"));
    const auto groups = lines(kavel::getMyGroups(0, "CAROL"));
    EXPECT_NE(std::find(groups.begin(), groups.end(), "STAFF"), groups.end());

    // Removal undoes all three places.
    ASSERT_TRUE(NwProp::deleteUserFromGroup(0, "STAFF", "CAROL"));
    EXPECT_FALSE(kavel::isMember(0, "CAROL", "STAFF"));
    EXPECT_FALSE(kavel::secureEquiv(0, "CAROL", "STAFF"));
}

TEST_F(BinderyTest, joiningAGroupTwiceFailsAtTheFirstStepAndChangesNothing) {
    aliceIsSupervisor();
    const std::string before = scalar("SELECT group_concat(member) FROM set_slots WHERE server = 'FS3'");
    EXPECT_FALSE(NwProp::addUserToGroup(0, "STAFF", "ALICE"));
    // ALICE is already in STAFF, so the first step fails with MEMBER_EXISTS after one
    // NWAddObjectToSet call, and no slots change.
    EXPECT_EQ(NwProp::lasterror, code(nwerr::MEMBER_EXISTS));
    EXPECT_EQ(emu::callCount("NWAddObjectToSet"), 1u);
    EXPECT_EQ(scalar("SELECT group_concat(member) FROM set_slots WHERE server = 'FS3'"), before);
}

TEST_F(BinderyTest, propertiesAreCreatedOnceDeletedOnceAndSecured) {
    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::createProperty(0, "BOB", 0x0100, "NOTES", 0, true, 0x02, 0x20));
    // Names match case-insensitively, so "notes" clashes with NOTES.
    EXPECT_FALSE(NwProp::createProperty(0, "BOB", 0x0100, "notes", 0, true, 0x02, 0x20));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::PROPERTY_EXISTS));
    // Flags 0 with the true argument store flags 0, and 0x02 | 0x20 stores security 34.
    EXPECT_EQ(scalar("SELECT flags || ' ' || security FROM properties WHERE server = 'FS3' AND object = 16777218 "
                     "AND name = 'NOTES'"),
              "0 34");

    ASSERT_TRUE(NwProp::changePropertySecurity(0, "BOB", "NOTES", 0x01, 0x30));
    // 0x01 | 0x30 is stored as 49.
    EXPECT_EQ(scalar("SELECT security FROM properties WHERE server = 'FS3' AND object = 16777218 AND name = 'NOTES'"),
              "49");
    ASSERT_TRUE(NwProp::deleteProperty(0, "BOB", "NOTES"));
    // The second delete finds nothing to remove.
    EXPECT_FALSE(NwProp::deleteProperty(0, "BOB", "NOTES"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_SUCH_PROPERTY));
}

TEST_F(BinderyTest, aSetMemberMustExistAndBeThereToBeRemoved) {
    aliceIsSupervisor();
    // CAROL is not in STAFF, so removal fails with NO_SUCH_MEMBER.
    EXPECT_FALSE(NwProp::deleteObjectFromSet(0, "STAFF", "GROUP_MEMBERS", "CAROL"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_SUCH_MEMBER));
    // IDENTIFICATION is an item, so adding a member to it fails with PROPERTY_NOT_SET.
    EXPECT_FALSE(NwProp::addObjectToSet(0, "BOB", "IDENTIFICATION", "CAROL"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::PROPERTY_NOT_SET));
}

}  // namespace
