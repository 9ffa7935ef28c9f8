// Per-user disk restrictions: read in bytes, set in whole blocks, removed; what the owner's files take; a
// write beyond the restriction.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::FS4A;

TEST_F(FilesTest, restrictionsReadInBytes) {
    std::int32_t restriction = 0, inUse = 0;
    ASSERT_TRUE(NWServer::getObjDiskRestrictions(0, "VOL1", "alice", restriction, inUse));
    EXPECT_EQ(restriction, 409600);  // 100 blocks
    EXPECT_EQ(inUse, 4096);          // REPORT.TXT

    // No restriction is the largest count, which reads as -1.
    ASSERT_TRUE(NWServer::getObjDiskRestrictions(0, "VOL1", "BOB", restriction, inUse));
    EXPECT_EQ(restriction, -1);
    EXPECT_EQ(inUse, 0);
}

TEST_F(FilesTest, restrictionsAreSetInWholeBlocks) {
    // ADMIN, logged in on FS4A, is its supervisor's equivalent.
    ASSERT_TRUE(NWServer::setObjDiskRestrictions(FS4A, "data", "admin", 10000));
    EXPECT_NE(argsOf("NWSetObjectVolSpaceLimit").front().find("restriction=2"), std::string::npos)
        << argsOf("NWSetObjectVolSpaceLimit").front();
    std::int32_t restriction = 0, inUse = 0;
    ASSERT_TRUE(NWServer::getObjDiskRestrictions(FS4A, "DATA", "ADMIN", restriction, inUse));
    EXPECT_EQ(restriction, 8192);

    ASSERT_TRUE(NWServer::removeObjDiskRestrictions(FS4A, "DATA", "ADMIN"));
    ASSERT_TRUE(NWServer::getObjDiskRestrictions(FS4A, "DATA", "ADMIN", restriction, inUse));
    EXPECT_EQ(restriction, -1);
}

TEST_F(FilesTest, restrictionsOfUnknownObjectsOrVolumesAreRefusedWithoutACall) {
    std::int32_t restriction = 7, inUse = 7;
    EXPECT_FALSE(NWServer::getObjDiskRestrictions(0, "VOL1", "NOBODY", restriction, inUse));
    EXPECT_FALSE(NWServer::setObjDiskRestrictions(0, "VOL1", "NOBODY", 4096));
    EXPECT_FALSE(NWServer::removeObjDiskRestrictions(0, "VOL1", "NOBODY"));
    EXPECT_EQ(restriction, 7);
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));

    EXPECT_FALSE(NWServer::setObjDiskRestrictions(FS4A, "NOPE", "ADMIN", 4096));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));
    EXPECT_EQ(emu::callCount("NWGetObjDiskRestrictions") + emu::callCount("NWSetObjectVolSpaceLimit") +
                  emu::callCount("NWRemoveObjectDiskRestrictions"),
              0u);
}

TEST_F(FilesTest, aNegativeLimitIsRefused) {
    EXPECT_FALSE(NWServer::setObjDiskRestrictions(FS4A, "DATA", "ADMIN", -4096));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_PARAMETER));
    EXPECT_EQ(emu::callCount("NWSetObjectVolSpaceLimit"), 0u);
}

TEST_F(FilesTest, onlyTheSupervisorChangesRestrictions) {
    // ALICE is logged in on the primary connection; ADMIN is FS4A's supervisor equivalent.
    EXPECT_FALSE(NWServer::setObjDiskRestrictions(0, "VOL1", "ALICE", 1 << 30));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
    std::int32_t restriction = 0, inUse = 0;
    ASSERT_TRUE(NWServer::getObjDiskRestrictions(0, "VOL1", "ALICE", restriction, inUse));
    EXPECT_EQ(restriction, 409600);
}

TEST_F(FilesTest, recoveringBeyondTheOwnersRestrictionFails) {
    // The deleted XREPORT.TXT is ALICE's and takes two blocks; REPORT.TXT takes one of her two.
    emu::execute("UPDATE disk_restrictions SET limit_blocks = 2 WHERE server = 'FS3' AND object = 16777217");
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "X.TXT"));
    EXPECT_EQ(NWServer::getDeletedFileList(0, "FS3/VOL1:DATA").count(), 2);
    EXPECT_FALSE(files_test::fs::exists(volumeDir("FS3", "VOL1") / "DATA" / "X.TXT"));
}

}  // namespace
