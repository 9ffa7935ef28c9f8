// Trustees and rights: assignments listed per object across volumes, granted and removed, and the effective
// rights NetWare 3 works out from assignments, groups, equivalences and inherited rights masks.
#include <gtest/gtest.h>

#include "bindery_fixture.h"

namespace {

using namespace bindery_test;
using namespace kavel::rtl;
using NwProp::TNWTrusteeRights;

// Turns a string such as "RWF" into a rights record; letters outside SRWCEMFA are ignored.
TNWTrusteeRights rightsOf(const char* letters) {
    TNWTrusteeRights r;
    for (const char* c = letters; *c; ++c) {
        switch (*c) {
            case 'S': r.Supervisor = true; break;
            case 'R': r.Read = true; break;
            case 'W': r.Write = true; break;
            case 'C': r.Create = true; break;
            case 'E': r.Erase = true; break;
            case 'M': r.Modify = true; break;
            case 'F': r.FileScan = true; break;
            case 'A': r.AccessControl = true; break;
        }
    }
    return r;
}

// Inverse of rightsOf, always in the order S R W C E M F A, so results compare as plain strings.
std::string lettersOf(const TNWTrusteeRights& r) {
    std::string s;
    const std::pair<bool, char> all[] = {{r.Supervisor, 'S'}, {r.Read, 'R'},   {r.Write, 'W'},    {r.Create, 'C'},
                                         {r.Erase, 'E'},      {r.Modify, 'M'}, {r.FileScan, 'F'}, {r.AccessControl, 'A'}};
    for (const auto& [on, c] : all)
        if (on) s += c;
    return s;
}

// A failed call is reported with its path, but the function still returns the letters of whatever
// the record holds.
std::string effectiveLetters(const std::string& path) {
    TNWTrusteeRights r;
    EXPECT_TRUE(NwProp::getEffectiveRights(0, path, r)) << path;
    return lettersOf(r);
}

// Upserts a file_entries row on the named volume, with the inherited rights mask in its rights
// column; an unknown volume name inserts nothing.
void setMask(const char* volume, const char* path, int mask) {
    emu::execute(std::string("INSERT INTO file_entries(server, volume, path, attributes, owner, created, accessed, "
                             "updated, rights) SELECT 'FS3', number, '") +
                 path + "', 16, 0, '2026-01-01 00:00:00', '2026-01-01 00:00:00', '2026-01-01 00:00:00', " +
                 std::to_string(mask) + " FROM volumes WHERE server = 'FS3' AND name = '" + volume +
                 "' ON CONFLICT (server, volume, path) DO UPDATE SET rights = excluded.rights");
}

TEST_F(BinderyTest, trusteeListsShowEveryVolumeWithTheRightsLetters) {
    // Each line is server/volume:path, four spaces, then eight bracketed letters with '-' for each
    // missing right.
    EXPECT_EQ(lines(NwProp::getTrusteeList(0, "ALICE")),
              (std::vector<std::string>{"FS3/SYS:USERS\\ALICE    [SRWCEMFA]"}));
    EXPECT_EQ(lines(NwProp::getTrusteeList(0, "STAFF")), (std::vector<std::string>{"FS3/VOL1:DATA    [-RWCEMF-]"}));
    EXPECT_EQ(lines(NwProp::getTrusteeList(0, "EVERYONE")), (std::vector<std::string>{"FS3/SYS:PUBLIC    [-R----F-]"}));
}

TEST_F(BinderyTest, aPrintQueueHasNoTrusteeList) {
    // A print queue is refused before any trustee scan, so NWScanObjectTrusteePaths is never
    // called.
    EXPECT_TRUE(NwProp::getTrusteeList(0, "LASER_Q").empty());
    EXPECT_EQ(emu::callCount("NWScanObjectTrusteePaths"), 0u);
}

TEST_F(BinderyTest, anotherUsersTrusteePathsAreNotShown) {
    // As an ordinary user ALICE sees none of BOB's paths; as supervisor she sees the one granted
    // below.
    EXPECT_TRUE(NwProp::getTrusteeList(0, "BOB").empty());
    aliceIsSupervisor();
    EXPECT_TRUE(NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "PUBLIC", rightsOf("RWF")));
    EXPECT_EQ(lines(NwProp::getTrusteeList(0, "BOB")), (std::vector<std::string>{"FS3/SYS:PUBLIC    [-RW---F-]"}));
}

TEST_F(BinderyTest, grantingNeedsAccessControlWhereTheRightsAreGiven) {
    // ALICE has Access Control in her home directory, not in PUBLIC.
    ASSERT_TRUE(NwProp::modifyTrusteeRights(0, "BOB", "sys:", "users\\alice", rightsOf("RF")));
    EXPECT_EQ(scalar("SELECT rights FROM trustees WHERE server = 'FS3' AND object = 16777218 AND path = 'USERS\\ALICE'"),
              "65");
    EXPECT_FALSE(NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "PUBLIC", rightsOf("RF")));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
    // Only the home-directory row exists, so the refused grant wrote nothing.
    EXPECT_EQ(scalar("SELECT count(*) FROM trustees WHERE server = 'FS3' AND object = 16777218"), "1");

    EXPECT_FALSE(NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "USERS\\NOBODY", rightsOf("R")));
    // A path that does not exist gives INVALID_PATH.
    EXPECT_EQ(NwProp::lasterror, code(nwerr::INVALID_PATH));
}

TEST_F(BinderyTest, supervisorAloneIsKeptAsModifyAndAccessControl) {
    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::modifyTrusteeRights(0, "BOB", "SYS:", "PUBLIC", rightsOf("S")));
    // Supervisor alone is stored as 160 and reads back as S together with M and A.
    EXPECT_EQ(scalar("SELECT rights FROM trustees WHERE server = 'FS3' AND object = 16777218"), "160");
    TNWTrusteeRights r;
    ASSERT_TRUE(NwProp::getObjectDirRights(0, "BOB", "SYS:PUBLIC", r));
    EXPECT_EQ(lettersOf(r), "SMA");
}

TEST_F(BinderyTest, aWholeTrusteeLineRemovesItsAssignment) {
    const auto list = lines(NwProp::getTrusteeList(0, "ALICE"));
    ASSERT_EQ(list.size(), 1u);
    // The line from the list is passed back whole as the path.
    ASSERT_TRUE(NwProp::deleteTrusteeRight(0, "ALICE", "", list.front()));
    EXPECT_TRUE(NwProp::getTrusteeList(0, "ALICE").empty());

    // With the assignment gone, the same line fails with a non-zero code.
    EXPECT_FALSE(NwProp::deleteTrusteeRight(0, "ALICE", "", list.front()));
    EXPECT_NE(NwProp::lasterror, 0);
}

TEST_F(BinderyTest, directoryRightsComeFromTheObjectsOwnAssignment) {
    TNWTrusteeRights r;
    ASSERT_TRUE(NwProp::getObjectDirRights(0, "ALICE", "SYS:USERS\\ALICE", r));
    EXPECT_EQ(lettersOf(r), "SRWCEMFA");
    TNWTrusteeRights untouched = rightsOf("W");
    // ALICEX is not ALICE's directory, and PUBLIC holds no assignment of hers. Both calls fail and
    // leave "W" in the record.
    EXPECT_FALSE(NwProp::getObjectDirRights(0, "ALICE", "SYS:USERS\\ALICEX", untouched));
    EXPECT_FALSE(NwProp::getObjectDirRights(0, "ALICE", "SYS:PUBLIC", untouched));
    EXPECT_EQ(lettersOf(untouched), "W");
}

TEST_F(BinderyTest, effectiveRightsComeFromAssignmentsGroupsAndInheritance) {
    // Even where ALICE is assigned SRWCEMFA, the effective letters lack S.
    EXPECT_EQ(effectiveLetters("sys:users\\alice"), "RWCEMFA");         // her own
    EXPECT_EQ(effectiveLetters("SYS:USERS\\ALICE\\NOTES.TXT"), "RWCEMFA");  // inherited by the file
    EXPECT_EQ(effectiveLetters("SYS:PUBLIC"), "RF");                    // EVERYONE's
    EXPECT_EQ(effectiveLetters("VOL1:DATA\\BUDGET.TXT"), "RWCEMF");     // STAFF's, from above
    // Nothing reaches SYS:SYSTEM for ALICE, so the call succeeds with no letters.
    EXPECT_EQ(effectiveLetters("SYS:SYSTEM"), "");
}

TEST_F(BinderyTest, inheritedRightsMasksFilterWhatComesFromAbove) {
    EXPECT_EQ(effectiveLetters("VOL1:DATA\\REPORT.TXT"), "RF");  // the network gives it the mask SRF
    // The mask strips W, C, E and M from STAFF's inherited RWCEMF, leaving RF.
    setMask("VOL1", "DATA\\BUDGET.TXT", 0x41);                   // R and F only
    EXPECT_EQ(effectiveLetters("VOL1:DATA\\BUDGET.TXT"), "RF");
    // 0x1FF lets every right through, so REPORT.TXT gets STAFF's full RWCEMF.
    setMask("VOL1", "DATA\\REPORT.TXT", 0x1FF);
    EXPECT_EQ(effectiveLetters("VOL1:DATA\\REPORT.TXT"), "RWCEMF");
}

TEST_F(BinderyTest, anAssignmentBelowReplacesWhatIsInherited) {
    aliceIsSupervisor();
    // Granted as supervisor, then checked as ALICE: her R on the file replaces what STAFF's
    // assignment would pass down.
    ASSERT_TRUE(NwProp::addTrusteeToFile(0, "VOL1:DATA\\REPORT.TXT", "alice", rightsOf("R")));
    aliceIsSupervisor(false);
    EXPECT_EQ(effectiveLetters("VOL1:DATA\\REPORT.TXT"), "R");
}

TEST_F(BinderyTest, supervisorRightsCannotBeMaskedAndTheSupervisorHasThemAll) {
    // 256 is 0x100, Supervisor alone. The 0x01 mask below does not cut it, and it yields every
    // right, 0x1FF.
    emu::execute("UPDATE trustees SET rights = 256 WHERE server = 'FS3' AND object = 16777217");  // S alone
    setMask("SYS", "USERS\\ALICE\\NOTES.TXT", 0x01);
    std::uint16_t bits = 0;
    ASSERT_TRUE(NwProp::getObjectEffectiveRights(0, "ALICE", 0x0100, "SYS:USERS\\ALICE\\NOTES.TXT", bits));
    EXPECT_EQ(bits, 0x1FF);

    aliceIsSupervisor();
    // As supervisor, even a path with no assignment gives 0x1FF.
    ASSERT_TRUE(NwProp::getObjectEffectiveRights(0, "ALICE", 0x0100, "SYS:SYSTEM", bits));
    EXPECT_EQ(bits, 0x1FF);
    // The letters leave out S even though the bits include every right.
    EXPECT_EQ(effectiveLetters("SYS:SYSTEM"), "RWCEMFA");
}

TEST_F(BinderyTest, anotherObjectsRightsNeedTheSupervisor) {
    std::uint16_t bits = 7;
    // Reading another object's rights fails for an ordinary user and leaves
    // NO_OBJECT_READ_PRIVILEGE.
    EXPECT_FALSE(NwProp::getObjectEffectiveRights(0, "BOB", 0x0100, "VOL1:DATA", bits));
    EXPECT_EQ(NwProp::lasterror, code(nwerr::NO_OBJECT_READ_PRIVILEGE));
    aliceIsSupervisor();
    ASSERT_TRUE(NwProp::getObjectEffectiveRights(0, "BOB", 0x0100, "VOL1:DATA", bits));
    // BOB's rights on VOL1:DATA come through STAFF, whose trustee line there reads [-RWCEMF-].
    EXPECT_EQ(bits, 0xDB);
}

}  // namespace
