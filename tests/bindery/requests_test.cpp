// What the operations hand to the client: names and passwords as the server expects them, the rights byte,
// the path taken from a trustee line, and no call at all where a name does not exist.
#include <gtest/gtest.h>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;

TEST_F(BinderyTest, namesAreSentTrimmedAndUpperCase) {
    // The result is not checked; only the traced call matters, and connection 0 reaches the client
    // as conn=1.
    NwProp::changeNWPassword(0, " alice ", " new secret ", " old ");
    // argsOfOnly takes the single traced call of that name, and the user name in it is trimmed and
    // upper-cased.
    EXPECT_TRUE(holds(argsOfOnly("NWChangeObjectPassword"), "conn=1 objectName=\"ALICE\" objectType=0x0100"));
}

TEST_F(BinderyTest, setOperationsOnUnknownNamesMakeNoCall) {
    // Each call names an unknown object or group, so it is refused before any set or security call
    // is made, and lasterror stays 0.
    EXPECT_FALSE(NwProp::addObjectToSet(FS3, "NOBODY", "GROUP_MEMBERS", "ALICE"));
    EXPECT_FALSE(NwProp::addObjectToSet(FS3, "STAFF", "GROUP_MEMBERS", "NOBODY"));
    EXPECT_FALSE(NwProp::deleteObjectFromSet(FS3, "STAFF", "GROUP_MEMBERS", "NOBODY"));
    EXPECT_FALSE(NwProp::addUserToGroup(FS3, "NOGROUP", "ALICE"));
    EXPECT_FALSE(NwProp::changeObjectSecurity(FS3, "NOBODY", 0x30, 0x01));
    EXPECT_FALSE(NwProp::changePropertySecurity(FS3, "NOBODY", "IDENTIFICATION", 0x30, 0x01));
    for (const char* fn : {"NWAddObjectToSet", "NWDeleteObjectFromSet", "NWChangeObjectSecurity",
                           "NWChangePropertySecurity"})
        EXPECT_EQ(emu::callCount(fn), 0u) << fn;
    EXPECT_EQ(NwProp::lasterror, 0);
}

TEST_F(BinderyTest, supervisorAloneIsSentAsA0) {
    NwProp::TNWTrusteeRights rights;
    rights.Supervisor = true;
    // " sys: " and "users\\alice" are trimmed, upper-cased and joined with a trailing backslash.
    // ALICE's ID is sent as the trustee, and Supervisor alone is sent as 160, which is 0xA0.
    NwProp::modifyTrusteeRights(0, "alice", " sys: ", "users\\alice", rights);
    const std::string args = argsOfOnly("NWAddTrusteeToDirectory");
    // Backslashes appear doubled because the trace escapes them.
    EXPECT_TRUE(holds(args, "dirHandle=0 path=\"SYS:USERS\\\\ALICE\\\\\" trusteeID=0x01000001 rightsMask=160"));
}

TEST_F(BinderyTest, aWholeTrusteeLineIsCutToItsPath) {
    // The bracketed rights and the spaces before them are cut off, and the rest is upper-cased
    // before the path is parsed.
    NwProp::deleteTrusteeRight(FS3, "ALICE", "", "fs3/sys:users\\alice    [-RWCEMFA]");
    EXPECT_TRUE(holds(argsOfOnly("NWParseNetWarePath"), "path=\"FS3/SYS:USERS\\\\ALICE\""));
}

TEST_F(BinderyTest, propertyFlagsAndSecurityAreCombined) {
    NwProp::createProperty(FS3, " staff ", 0x0200, " notes ", nwrec::PROPERTY_SET, false, 0x30, 0x01);
    // PROPERTY_SET with the false argument gives flags 3, and 0x30 | 0x01 gives security 49.
    EXPECT_TRUE(holds(argsOfOnly("NWCreateProperty"),
                      "objectName=\"STAFF\" objectType=0x0200 propertyName=\"NOTES\" propertyFlags=3 propertySecurity=49"));
}

TEST_F(BinderyTest, longNamesAreCutToTheClientsFields) {
    const std::string longName(200, 'N');
    const std::string longProperty(40, 'P');
    NwProp::createProperty(FS3, longName, 0x0100, longProperty, 0, true, 0, 0);
    const std::string args = argsOfOnly("NWCreateProperty");
    // Names are cut to 47 characters for the object and 15 for the property.
    EXPECT_TRUE(holds(args, "objectName=\"" + std::string(47, 'N') + "\" "));
    EXPECT_TRUE(holds(args, "propertyName=\"" + std::string(15, 'P') + "\" "));
}

TEST_F(BinderyTest, accountStatusKeepsConnectionZero) {
    NwProp::TNWAccountStatus status = {7, 8};
    NwProp::getAccountStatus(0, "ALICE", 0x0100, status);
    // Unlike the password call in namesAreSentTrimmedAndUpperCase, getAccountStatus passes
    // connection 0 through as conn=0.
    EXPECT_TRUE(holds(argsOfOnly("NWGetAccountStatus"), "conn=0 objectType=0x0100 objectName=\"ALICE\""));
}

}  // namespace
