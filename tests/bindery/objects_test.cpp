// Objects: creation with the standard properties of each kind, deletion, renaming, passwords and security, each
// with the server's codes for what the caller may not do.
#include <gtest/gtest.h>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;
using namespace kavel::rtl;

TEST_F(BinderyTest, aNewUserGetsItsPropertiesItsPasswordAndEveryone) {
    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::createObject(0, "newbie", 0x0100, "New Bie", " Secret ", true, 0x01, 0x30));

    // The list comes back sorted, and the new user already has the standard user properties.
    EXPECT_EQ(lines(NwProp::getPropertyList(0, "NEWBIE", "*")),
              (std::vector<std::string>{"GROUPS_I'M_IN", "IDENTIFICATION", "LOGIN_CONTROL", "MISC_LOGIN_INFO",
                                        "SECURITY_EQUALS"}));
    EXPECT_EQ(kavel::fullName(0, "NEWBIE"), "New Bie");
    EXPECT_TRUE(kavel::isMember(0, "NEWBIE", "EVERYONE"));
    EXPECT_TRUE(kavel::secureEquiv(0, "NEWBIE", "EVERYONE"));
    // Sent upper case, kept only in a one-way form.
    EXPECT_TRUE(kavel::nwPassCheck(0, "NEWBIE", "secret"));
    // The stored password is non-empty yet holds no "SECRET", so the trimmed, upper-cased text is
    // kept only in its one-way form.
    const std::string stored = scalar("SELECT password FROM objects WHERE server = 'FS3' AND name = 'NEWBIE'");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("SECRET"), std::string::npos);
    EXPECT_EQ(scalar("SELECT security FROM objects WHERE server = 'FS3' AND name = 'NEWBIE'"), "49");
}

// One row per object kind, holding the expected return of createObject and the properties that
// kind must end up with, in listing order.
struct KindRow {
    const char* name;
    std::uint16_t type;
    bool result;
    std::vector<std::string> properties;
};
// Lets googletest print a failing row by its name.
std::ostream& operator<<(std::ostream& out, const KindRow& row) { return out << row.name; }

class StandardProperties : public BinderyTest, public ::testing::WithParamInterface<KindRow> {};

TEST_P(StandardProperties, eachKindGetsItsOwnSet) {
    aliceIsSupervisor();
    // For 0x0900, createObject returns false although the object is still made, as the next line
    // checks; its property list stays empty.
    EXPECT_EQ(NwProp::createObject(0, "THING", GetParam().type, "A thing", "", false, 0x01, 0x30), GetParam().result);
    EXPECT_NE(kavel::getObjNumber(0, "THING", GetParam().type), 0u);  // the object itself exists in every case
    EXPECT_EQ(lines(NwProp::getPropertyList(0, "THING", "*")), GetParam().properties);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StandardProperties,
    ::testing::Values(
        KindRow{"group", 0x0200, true, {"GROUP_MEMBERS", "IDENTIFICATION"}},
        KindRow{"printQueue", 0x0300, true, {"Q_DIRECTORY", "Q_OPERATORS", "Q_SERVERS", "Q_USERS"}},
        KindRow{"printServer", 0x0700, true, {"IDENTIFICATION", "LOGIN_CONTROL", "PS_OPERATORS", "PS_USERS"}},
        KindRow{"archiveServerHasNone", 0x0900, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BinderyTest, creatingAnExistingObjectFailsWithoutACode) {
    aliceIsSupervisor();
    EXPECT_FALSE(NwProp::createObject(0, "BOB", 0x0100, "Another Bob", "x", true, 0x01, 0x30));
    // An existing name fails with lasterror 0, and BOB's old full name stays.
    EXPECT_EQ(NwProp::lasterror, 0);
    EXPECT_EQ(kavel::fullName(0, "BOB"), "Bob Baker");
}

TEST_F(BinderyTest, aUserWhoseIdentificationCannotBeMadeIsLeftBare) {
    aliceIsSupervisor();
    // Every NWCreateProperty now fails, so creation stops at the first property: the object exists
    // with no properties and no password is set.
    emu::failCall("NWCreateProperty", nwerr::NO_PROPERTY_CREATE_PRIVILEGE);
    EXPECT_FALSE(NwProp::createObject(0, "BARE", 0x0100, "Bare", "x", true, 0x01, 0x30));
    EXPECT_NE(kavel::getObjNumber(0, "BARE", 0x0100), 0u);
    // Cleared before listing, so the list call below runs without the injected failure.
    emu::clearFailures();
    EXPECT_TRUE(NwProp::getPropertyList(0, "BARE", "*").empty());
    // A single create attempt shows that the other properties were not tried after the first
    // failure.
    EXPECT_EQ(emu::callCount("NWCreateProperty"), 1u);
    EXPECT_EQ(emu::callCount("NWChangeObjectPassword"), 0u);
}

TEST_F(BinderyTest, onlyTheSupervisorCreatesDeletesAndRenames) {
    const std::uint32_t bob = kavel::getObjNumber(0, "BOB", 0x0100);
    // Without aliceIsSupervisor the caller is an ordinary user, and the refused create leaves no
    // object behind.
    EXPECT_FALSE(NwProp::createObject(0, "INTRUDER", 0x0100, "", "", true, 0x01, 0x30));
    EXPECT_EQ(kavel::getObjNumber(0, "INTRUDER", 0x0100), 0u);

    EXPECT_FALSE(NwProp::deleteObject(0, "BOB"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_OBJECT_DELETE_PRIVILEGE));
    EXPECT_FALSE(NwProp::renameObject(0, "BOB", "ROBERT", 0x0100));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_OBJECT_RENAME_PRIVILEGE));
    EXPECT_EQ(kavel::getObjNumber(0, "BOB", 0x0100), bob);
}

TEST_F(BinderyTest, deletingAnObjectTakesItOutOfSetsAndTrustees) {
    aliceIsSupervisor();
    NwProp::TNWTrusteeRights read;
    read.Read = true;
    // Gives BOB a trustee row so the deletion has one to remove.
    ASSERT_TRUE(NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "PUBLIC", read));
    // The padded lower-case name still finds BOB.
    ASSERT_TRUE(NwProp::deleteObject(0, " bob "));

    EXPECT_EQ(kavel::getObjNumber(0, "BOB", 0x0100), 0u);
    EXPECT_FALSE(kavel::isMember(0, "BOB", "STAFF"));
    // 16777218 is BOB's object ID; both his set slots and his trustee rows must be gone.
    EXPECT_EQ(scalar("SELECT count(*) FROM set_slots WHERE server = 'FS3' AND member = 16777218"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM trustees WHERE server = 'FS3' AND object = 16777218"), "0");
    // The other members keep their places.
    EXPECT_TRUE(kavel::isMember(0, "ALICE", "STAFF"));
}

TEST_F(BinderyTest, renamingKeepsTheObjectAndRefusesATakenName) {
    aliceIsSupervisor();
    const std::uint32_t bob = kavel::getObjNumber(0, "BOB", 0x0100);
    // Both names are given in lower case and resolve upper case. The object ID and the STAFF
    // membership follow the object to its new name.
    ASSERT_TRUE(NwProp::renameObject(0, "bob", "robert", 0x0100));
    EXPECT_EQ(kavel::getObjNumber(0, "ROBERT", 0x0100), bob);
    EXPECT_TRUE(kavel::isMember(0, "ROBERT", "STAFF"));

    // CAROL already exists, so the rename fails with OBJECT_EXISTS and ROBERT keeps its ID.
    EXPECT_FALSE(NwProp::renameObject(0, "ROBERT", "CAROL", 0x0100));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::OBJECT_EXISTS));
    EXPECT_EQ(kavel::getObjNumber(0, "ROBERT", 0x0100), bob);
}

TEST_F(BinderyTest, aPasswordChangeNeedsTheOldPassword) {
    // The new password comes before the old one in the argument order.
    EXPECT_FALSE(NwProp::changeNWPassword(0, "ALICE", "new", "wrong"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::FAILURE));
    EXPECT_TRUE(kavel::nwPassCheck(0, "ALICE", "secret"));

    ASSERT_TRUE(NwProp::changeNWPassword(0, "ALICE", "new one", "secret"));
    // The check ignores case, and the new password is stored as "NEW ONE".
    EXPECT_TRUE(kavel::nwPassCheck(0, "ALICE", "NEW ONE"));
    EXPECT_FALSE(kavel::nwPassCheck(0, "ALICE", "secret"));
    // instr returning 0 shows that the plain text is not in ALICE's stored password; ALICE is
    // object 16777217.
    EXPECT_EQ(scalar("SELECT instr(password, 'NEW ONE') FROM objects WHERE server = 'FS3' AND id = 16777217"), "0");
}

TEST_F(BinderyTest, passwordRestrictionsHoldForTheUserButNotTheSupervisor) {
    aliceIsSupervisor();
    // ALICE gets a LOGIN_CONTROL of her own before restrictions can be written to it.
    ASSERT_TRUE(NwProp::createProperty(0, "ALICE", 0x0100, "LOGIN_CONTROL", 0, true, 0x02, 0x30));
    NwProp::TNWLoginControl control;
    control.MinPasswordLength = 8;
    control.PasswordInterval = 30;
    control.GraceReset = 4;
    ASSERT_TRUE(NwProp::setLoginControl(0, "ALICE", 0x0100, control));
    // From here ALICE changes her own password as an ordinary user, so the restrictions apply.
    aliceIsSupervisor(false);

    // "short" has 5 characters, below the minimum of 8; "longenough" has 10.
    EXPECT_FALSE(NwProp::changeNWPassword(0, "ALICE", "short", "secret"));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::PASSWORD_TOO_SHORT));
    ASSERT_TRUE(NwProp::changeNWPassword(0, "ALICE", "longenough", "secret"));

    // The change starts a new interval and gives the grace logins again.
    NwProp::TNWLoginControl after;
    ASSERT_TRUE(NwProp::getLoginControl(0, "ALICE", 0x0100, after));
    // With PasswordInterval 30, the new expiry must lie at least 29 days after today.
    EXPECT_GE(after.PasswordExpires, Date() + 29);
    // GraceLogins is refilled from GraceReset, which is 4.
    EXPECT_EQ(after.GraceLogins, 4);

    aliceIsSupervisor();
    // The supervisor sets BOB's password with an empty old password.
    EXPECT_TRUE(NwProp::changeNWPassword(0, "BOB", "x", ""));
    EXPECT_TRUE(kavel::nwPassCheck(0, "BOB", "x"));
}

TEST_F(BinderyTest, securityIsChangedOnlyByTheSupervisorAndReadBackAsLevels) {
    bool hasProperties = false;
    std::uint8_t read = 9, write = 9;
    // Without the supervisor the change fails with some non-zero code.
    EXPECT_FALSE(NwProp::changeObjectSecurity(0, "BOB", 0x02, 0x20));
    EXPECT_NE(NwProp::lasterror, 0);

    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::changeObjectSecurity(0, "BOB", 0x01, 0x30));
    ASSERT_TRUE(NwProp::getObjectInfo(0, "BOB", hasProperties, read, write));
    EXPECT_TRUE(hasProperties);
    EXPECT_EQ(read, 1);
    // Read and write security come back as they were given: 0x01 and 0x30, which is 48.
    EXPECT_EQ(write, 48);

    // 0x05 is refused as a read level with INVALID_BINDERY_SECURITY.
    EXPECT_FALSE(NwProp::changeObjectSecurity(0, "BOB", 0x05, 0x00));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::INVALID_BINDERY_SECURITY));
}

TEST_F(BinderyTest, accessLevelsAreComparedWithTheObjectsSecurity) {
    bool canRead = false, canWrite = true;
    // The low nibble is read and the high nibble is write. The caller's level 1 meets BOB's read
    // level 1 but not his write level 3.
    NwProp::compareObjectAccessRights(0, "BOB", canRead, canWrite);  // 0x11 against 0x31
    EXPECT_TRUE(canRead);
    EXPECT_FALSE(canWrite);

    aliceIsSupervisor();
    canRead = canWrite = false;
    // As supervisor, the caller's level 3 meets both of BOB's levels.
    NwProp::compareObjectAccessRights(0, "BOB", canRead, canWrite);  // 0x33 against 0x31
    EXPECT_TRUE(canRead);
    EXPECT_TRUE(canWrite);
}

TEST_F(BinderyTest, anAccountShowsItsBalanceAndCreditLimit) {
    NwProp::TNWAccountStatus status = {7, 7};
    // ALICE has no ACCOUNT_BALANCE, so the call fails and status keeps its initial {7, 7}.
    EXPECT_FALSE(NwProp::getAccountStatus(FS3, "ALICE", 0x0100, status));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_ACCOUNT_BALANCE));
    EXPECT_EQ(status[0], 7);

    // The 8-byte value holds two big-endian 32-bit numbers: 0x000003E8 is 1000, and 0xFFFFFF9C is
    // -100 when read as signed.
    emu::execute("INSERT INTO properties(server, object, name, flags, security, value) VALUES "
                 "('FS3', 16777217, 'ACCOUNT_BALANCE', 0, 34, X'000003E8FFFFFF9C')");
    ASSERT_TRUE(NwProp::getAccountStatus(FS3, "ALICE", 0x0100, status));
    EXPECT_EQ(status[0], 1000);
    EXPECT_EQ(status[1], -100);
}

}  // namespace
