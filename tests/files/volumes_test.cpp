// Volumes: the list, the statistics with their short-form fallback, numbers, the extended and space records,
// and what a user's files take.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>
#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::FS3;
using files_test::FS4A;
using files_test::linesOf;

using Strings = std::vector<std::string>;

// Reads a 16-bit field at a byte offset of the statistics record through nwbuf::readAt, so the
// checks below name fields by their record offsets.
std::uint16_t word(const NWServer::TNWVolStats& stats, std::size_t offset) {
    return nwbuf::readAt<std::uint16_t>(stats, offset);
}

// Blocks the files of a host folder take, each file rounded up to whole blocks.
std::uint32_t blocksOf(const files_test::fs::path& dir) {
    std::uint32_t blocks = 0;
    for (const auto& entry : files_test::fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) blocks += static_cast<std::uint32_t>((entry.file_size() + 4095) / 4096);
    return blocks;
}

TEST_F(FilesTest, volumesAreListedWithTheirNumbers) {
    const TStringList fs3 = NWServer::getVolumes(0);
    EXPECT_EQ(linesOf(fs3), (Strings{"SYS", "VOL1"}));
    // objects(1) is the number kept with the second line, 1 for the second volume.
    EXPECT_EQ(fs3.objects(1), 1u);
    EXPECT_EQ(linesOf(NWServer::getVolumes(FS4A)), (Strings{"SYS", "DATA", "USERS"}));
}

TEST_F(FilesTest, aMissingVolumeOneEndsTheListAfterVolumeZero) {
    // Removing number 1 stops the listing at volume 0 even though a volume numbered 2 is still
    // present, so the scan ends at the first number without a volume.
    emu::execute("DELETE FROM volumes WHERE server = 'FS4A' AND number = 1");
    EXPECT_EQ(linesOf(NWServer::getVolumes(FS4A)), (Strings{"SYS"}));
    // The end of the list is no failure.
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(FilesTest, volumeListFailuresAreNotRecorded) {
    // The name lookup fails for every volume, yet getVolumes only returns an empty list and leaves
    // lasterror at 0.
    emu::failCall("NWGetVolumeName", nwerr::INVALID_CONNECTION);
    EXPECT_TRUE(NWServer::getVolumes(0).empty());
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(FilesTest, statisticsFollowTheVolumesRealContents) {
    NWServer::TNWVolStats before = {};
    ASSERT_TRUE(NWServer::volInfo(0, "VOL1", before));
    EXPECT_EQ(before[nwrec::VOL_STATS_NUMBER], 1);
    EXPECT_EQ(nwbuf::get(before + nwrec::VOL_STATS_NAME, nwrec::VOLUME_NAME_SIZE), "VOL1");
    EXPECT_EQ(word(before, nwrec::VOL_STATS_SECTORS_PER_BLOCK), 8);
    EXPECT_EQ(word(before, nwrec::VOL_STATS_TOTAL_BLOCKS), 51200);
    const auto dir = volumeDir("FS3", "VOL1");
    // Free blocks equal the total minus the rounded blocks of every file under the host folder,
    // minus three salvageable blocks.
    EXPECT_EQ(word(before, nwrec::VOL_STATS_FREE_BLOCKS), 51200 - blocksOf(dir) - /* salvageable */ 3);

    // 10,000 bytes take three blocks.
    writeFile(dir / "DATA" / "BIG.DAT", std::string(10000, 'x'));
    NWServer::TNWVolStats after = {};
    ASSERT_TRUE(NWServer::volInfo(0, "VOL1", after));
    EXPECT_EQ(word(after, nwrec::VOL_STATS_FREE_BLOCKS), word(before, nwrec::VOL_STATS_FREE_BLOCKS) - 3);
    // The full statistics request answered, so the short-form request was never needed.
    EXPECT_EQ(emu::callCount("NWGetVolumeInfoWithNumber"), 0u);
}

TEST_F(FilesTest, statisticsFallBackToTheShortForm) {
    emu::failCall("NWGetVolumeStats", nwerr::REQUEST_NOT_SUPPORTED);
    NWServer::TNWVolStats stats;
    // Filling with 0xEE shows that each field checked below is written by the short-form path
    // rather than left over from the buffer.
    std::memset(stats, 0xEE, sizeof stats);
    ASSERT_TRUE(NWServer::volInfo(0, "VOL1", stats));
    EXPECT_EQ(stats[nwrec::VOL_STATS_NUMBER], 1);
    EXPECT_EQ(word(stats, nwrec::VOL_STATS_SECTORS_PER_BLOCK), 8);
    EXPECT_EQ(word(stats, nwrec::VOL_STATS_TOTAL_BLOCKS), 51200);
    EXPECT_LT(word(stats, nwrec::VOL_STATS_FREE_BLOCKS), 51200);
    EXPECT_EQ(word(stats, nwrec::VOL_STATS_TOTAL_DIR_SLOTS), 16384);
    EXPECT_EQ(stats[nwrec::VOL_STATS_REMOVABLE], 0);
    EXPECT_EQ(nwbuf::get(stats + nwrec::VOL_STATS_NAME, nwrec::VOLUME_NAME_SIZE), "VOL1");
    // The statistics' own failure is not the operation's.
    EXPECT_EQ(NWServer::lasterror, 0);

    // With the short form failing too, volInfo returns false and records that failure in
    // lasterror.
    emu::failCall("NWGetVolumeInfoWithNumber", nwerr::NO_SUCH_VOLUME);
    EXPECT_FALSE(NWServer::volInfo(0, "VOL1", stats));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));
    // The number is written even then.
    EXPECT_EQ(stats[nwrec::VOL_STATS_NUMBER], 1);
}

TEST_F(FilesTest, volumeNumbersByName) {
    std::uint16_t number = 99;
    ASSERT_TRUE(NWServer::getVolNum(FS4A, "users", number));
    EXPECT_EQ(number, 2);
    // The lowercase name reaches the lookup call upper-cased.
    EXPECT_EQ(argsOf("NWGetVolumeNumber").back().find("\"USERS\"") != std::string::npos, true);

    EXPECT_FALSE(NWServer::getVolNum(0, "NOPE", number));
    // A failed lookup leaves the output number as it was, still 2 from the earlier call.
    EXPECT_EQ(number, 2);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));

    NWServer::TNWVolStats stats = {};
    // Clearing lasterror makes sure the next check sees the error set by volInfo itself.
    NWServer::lasterror = 0;
    EXPECT_FALSE(NWServer::volInfo(0, "NOPE", stats));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));
}

TEST_F(FilesTest, extendedInformationCountsFilesAndSalvageableOnes) {
    // Erasing the volume's only file leaves zero files, one deleted file and one freeable limbo
    // entry.
    emu::eraseFile("FS4A", "DATA:README.TXT", "ADMIN");
    // Eight spare bytes past the record, all 0xEE, reveal any write beyond VOL_EXT_INFO_SIZE.
    std::array<std::uint8_t, nwrec::VOL_EXT_INFO_SIZE + 8> info;
    info.fill(0xEE);
    ASSERT_TRUE(NWServer::getVolExtendedInfo(FS4A, "data", info.data()));
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), nwrec::VOL_EXT_SECTOR_SIZE), 512u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), nwrec::VOL_EXT_SIZE_IN_CLUSTERS), 204800u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), nwrec::VOL_EXT_FILES), 0u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), nwrec::VOL_EXT_DELETED_FILES), 1u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), nwrec::VOL_EXT_FREEABLE_LIMBO), 1u);
    EXPECT_EQ(info[nwrec::VOL_EXT_INFO_SIZE], 0xEE);

    // NetWare 3 does not know the request; the record is zero-filled all the same.
    info.fill(0xEE);
    // On failure the whole record, first byte to last, is still zeroed, while the byte after it is
    // untouched.
    EXPECT_FALSE(NWServer::getVolExtendedInfo(0, "VOL1", info.data()));
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[nwrec::VOL_EXT_INFO_SIZE - 1], 0);
    EXPECT_EQ(info[nwrec::VOL_EXT_INFO_SIZE], 0xEE);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::REQUEST_NOT_SUPPORTED));
}

TEST_F(FilesTest, spaceRecordTakesTheConnectionAsGiven) {
    std::uint8_t info[nwrec::DIR_SPACE_INFO_SIZE] = {};
    ASSERT_TRUE(NWServer::getVolBlockInfo(FS4A, 1, info));
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info, nwrec::DIR_SPACE_TOTAL_BLOCKS), 204800u);
    EXPECT_EQ(nwbuf::get(info + nwrec::DIR_SPACE_NAME, nwrec::VOLUME_NAME_SIZE), "DATA");

    // Connection 0 is not the primary connection here.
    EXPECT_FALSE(NWServer::getVolBlockInfo(0, 1, info));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(FilesTest, diskUtilizationCountsTheUsersOwnFiles) {
    NWServer::TNWDiskUsage usage;
    std::uint16_t volume = 0;
    ASSERT_TRUE(NWServer::getVolNum(0, "VOL1", volume));
    ASSERT_TRUE(NWServer::getDiskUtilization(0, "alice", static_cast<std::uint8_t>(volume), usage));
    EXPECT_EQ(usage.Files, 1u);  // REPORT.TXT
    EXPECT_EQ(usage.Blocks, 1u);

    // An unknown user fails before the utilization request is sent, so that request is counted
    // only once.
    EXPECT_FALSE(NWServer::getDiskUtilization(0, "NOBODY", 1, usage));
    EXPECT_EQ(emu::callCount("NWGetDiskUtilization"), 1u);
}

}  // namespace
