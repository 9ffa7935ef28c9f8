// Salvageable deleted files: listed with their locators, described, recovered byte for byte under a new name,
// and purged for good.
#include <gtest/gtest.h>

#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/framework/dialogs.h>
#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::FS3;
using files_test::linesOf;
namespace fs = files_test::fs;

using Strings = std::vector<std::string>;

constexpr const char* kData = "FS3/VOL1:DATA";

// Bytes no text routine would carry through unharmed: zeros, high bytes, line ends.
std::string binaryBytes() {
    std::string bytes;
    for (int i = 0; i < 9000; ++i) bytes.push_back(static_cast<char>((i * 37) & 0xFF));
    return bytes;
}

TEST_F(FilesTest, salvageableFilesAreListedInDeletionOrderWithTheirLocators) {
    const NWServer::TNWDeletedFileList list = NWServer::getDeletedFileList(0, "fs3/vol1:data");
    EXPECT_EQ(linesOf(list.lines()), (Strings{"XREPORT.TXT", "REPORT.TXT"}));
    ASSERT_EQ(argsOf("NWParseNetWarePath").size(), 1u);
    EXPECT_TRUE(files_test::holds(argsOf("NWParseNetWarePath").front(), "path=\"FS3/VOL1:DATA\""));
    const NWServer::TNWDeletedLocator& first = list.locator(0);
    EXPECT_EQ(first.connHandle, FS3);
    EXPECT_NE(first.dirHandle, 0u);
    EXPECT_EQ(first.volNumber, 1u);
    EXPECT_STREQ(first.name, "XREPORT.TXT");
    EXPECT_NE(list.locator(1).iterHandle, first.iterHandle);
    EXPECT_THROW(list.locator(2), std::out_of_range);
    // The salvage area is the server's: the volume folder shows none of it.
    EXPECT_FALSE(fs::exists(volumeDir("FS3", "VOL1") / "DATA" / "XREPORT.TXT"));
    EXPECT_EQ(linesOf(NWServer::getVolFileList("FS3/VOL1:DATA\\*.*")).size(), 2u);
}

TEST_F(FilesTest, theListGivesItsDirectoryHandleBackWhenItGoes) {
    std::uint32_t handle = 0;
    {
        NWServer::TNWDeletedFileList list = NWServer::getDeletedFileList(0, kData);
        handle = list.locator(0).dirHandle;
        EXPECT_EQ(emu::callCount("NWDeallocateDirectoryHandle"), 0u);
        // Moving hands the handle on; only the last owner gives it back.
        NWServer::TNWDeletedFileList moved = std::move(list);
        EXPECT_EQ(moved.count(), 2);
    }
    ASSERT_EQ(emu::callCount("NWDeallocateDirectoryHandle"), 1u);
    EXPECT_NE(argsOf("NWDeallocateDirectoryHandle").front().find("dirHandle=" + std::to_string(handle)),
              std::string::npos);
    // So lists can be read again and again.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(NWServer::getDeletedFileList(0, kData).count(), 2) << i;
}

TEST_F(FilesTest, deletedFileInfoNamesTheDeletorAndTheTime) {
    NWServer::TNWDeletedFileInfo info;
    Screen().setCursor(crDefault);
    ASSERT_TRUE(NWServer::getDeletedFileInfo("FS3/VOL1:DATA\\XREPORT", info));
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_EQ(info.Name, "XREPORT.TXT");
    EXPECT_EQ(info.NameLength, 11);
    EXPECT_EQ(info.Size, 5000);
    EXPECT_EQ(info.OwnerName, "ALICE");
    EXPECT_EQ(info.DeletorName, "BOB");
    EXPECT_EQ(info.DeleteTime, EncodeDate(1997, 8, 20) + EncodeTime(8, 15, 0, 0));
    EXPECT_EQ(info.AccessTime, EncodeDate(1997, 8, 19));
    EXPECT_TRUE(info.RightRead);

    info.Name = "untouched";
    EXPECT_FALSE(NWServer::getDeletedFileInfo("FS3/VOL1:DATA\\NOPE", info));
    EXPECT_EQ(info.Name, "untouched");
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(FilesTest, aDeletedFileIsSalvagedByteForByteUnderItsNewName) {
    const auto dir = volumeDir("FS3", "VOL1") / "DATA";
    const std::string bytes = binaryBytes();
    writeFile(dir / "LEDGER.DAT", bytes);
    emu::eraseFile("FS3", "VOL1:DATA\\LEDGER.DAT", "ALICE");
    EXPECT_FALSE(fs::exists(dir / "LEDGER.DAT"));
    EXPECT_EQ(NWServer::getDeletedFileList(0, kData).count(), 3);

    NWServer::TNWDeletedFileInfo info;
    ASSERT_TRUE(NWServer::getDeletedFileInfo("FS3/VOL1:DATA\\LEDGER.DAT", info));
    EXPECT_EQ(info.DeletorName, "ALICE");
    EXPECT_EQ(info.Size, static_cast<std::int32_t>(bytes.size()));

    ASSERT_TRUE(NWServer::salvage(0, "fs3/vol1:data\\ledger.dat", "ledger.old"));
    EXPECT_EQ(readFile(dir / "LEDGER.OLD"), bytes);
    EXPECT_EQ(linesOf(NWServer::getDeletedFileList(0, kData).lines()), (Strings{"XREPORT.TXT", "REPORT.TXT"}));
    NWServer::TNWFileInfo recovered;
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\LEDGER.OLD", recovered));
    EXPECT_EQ(recovered.Size, static_cast<std::int32_t>(bytes.size()));
}

TEST_F(FilesTest, salvageTakesTheFirstDeletedFileHoldingTheName) {
    ASSERT_TRUE(NWServer::salvage(0, "FS3/VOL1:DATA\\REPORT.TXT", "REPORT.OLD"));
    // XREPORT.TXT was deleted first and holds REPORT.TXT.
    EXPECT_EQ(readFile(volumeDir("FS3", "VOL1") / "DATA" / "REPORT.OLD").size(), 5000u);
    EXPECT_EQ(linesOf(NWServer::getDeletedFileList(0, kData).lines()), Strings{"REPORT.TXT"});
    EXPECT_NE(argsOf("NWRecoverDeletedFile").front().find("recoverName=\"REPORT.OLD\""), std::string::npos);
}

TEST_F(FilesTest, salvageWithoutANewNameKeepsTheOldOne) {
    ASSERT_TRUE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", ""));
    EXPECT_TRUE(fs::exists(volumeDir("FS3", "VOL1") / "DATA" / "XREPORT.TXT"));
}

TEST_F(FilesTest, salvageNeverReplacesALiveFile) {
    const auto live = volumeDir("FS3", "VOL1") / "DATA" / "REPORT.TXT";
    const std::string before = readFile(live);
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "REPORT.TXT"));
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "budget.txt"));
    EXPECT_EQ(readFile(live), before);
    EXPECT_EQ(NWServer::getDeletedFileList(0, kData).count(), 2);
    // salvage reports by its result alone.
    EXPECT_EQ(NWServer::lasterror, 0);
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\NOPE.TXT", "X.TXT"));
}

// Salvage creates a file in the folder and purging erases one: without Create or Erase there, nothing moves.
TEST_F(FilesTest, salvageTakesCreateAndPurgeTakesEraseInTheFolder) {
    emu::execute("UPDATE trustees SET rights = 65 WHERE server = 'FS3' AND path = 'DATA'");  // R and F alone
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "XREPORT.OLD"));
    EXPECT_FALSE(fs::exists(volumeDir("FS3", "VOL1") / "DATA" / "XREPORT.OLD"));
    EXPECT_FALSE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_DELETE_PRIVILEGES));
    EXPECT_EQ(NWServer::getDeletedFileList(0, kData).count(), 2);
    // The rights back, both go through.
    emu::execute("UPDATE trustees SET rights = 89 WHERE server = 'FS3' AND path = 'DATA'");  // R C E F
    EXPECT_TRUE(NWServer::salvage(0, "FS3/VOL1:DATA\\XREPORT.TXT", "XREPORT.OLD"));
    EXPECT_TRUE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(NWServer::getDeletedFileList(0, kData).count(), 0);
}

TEST_F(FilesTest, purgedFilesAreGoneForGood) {
    ASSERT_TRUE(NWServer::purgeAllFiles(0, "fs3/vol1:data"));
    EXPECT_EQ(emu::callCount("NWPurgeDeletedFile"), 2u);
    EXPECT_EQ(NWServer::getDeletedFileList(0, kData).count(), 0);
    EXPECT_FALSE(NWServer::salvage(0, "FS3/VOL1:DATA\\REPORT.TXT", "R.TXT"));
    // Nothing of the data is kept anywhere in the store.
    EXPECT_EQ(emu::query("SELECT count(*) FROM deleted_files WHERE server = 'FS3'"), (std::vector<emu::Row>{{"0"}}));
    std::uint8_t space[nwrec::DIR_SPACE_INFO_SIZE] = {};
    ASSERT_TRUE(NWServer::getVolBlockInfo(FS3, 1, space));
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(space, nwrec::DIR_SPACE_PURGEABLE_BLOCKS), 0u);

    // An empty salvage area: nothing to purge, no call.
    EXPECT_FALSE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(emu::callCount("NWPurgeDeletedFile"), 2u);
}

TEST_F(FilesTest, purgeGoesInListOrderAndStopsAtTheFirstFailure) {
    // A name of the long name space is longer than the locator holds, so its locator cannot name it.
    const std::string longName(200, 'L');
    emu::execute("UPDATE deleted_files SET name = '" + longName + "', name_space = 4 WHERE name = 'REPORT.TXT'");
    ASSERT_TRUE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(emu::callCount("NWPurgeDeletedFile"), 2u);
    EXPECT_EQ(NWServer::lasterror, 0);  // a failure after a success is not recorded
    const NWServer::TNWDeletedFileList left = NWServer::getDeletedFileList(0, kData);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left[0], longName);
    EXPECT_EQ(std::string(left.locator(0).name), longName.substr(0, nwrec::LOCATOR_NAME_SIZE - 1));

    // The failure comes first now: nothing purged, the code recorded.
    EXPECT_FALSE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_FILENAME));
}

TEST_F(FilesTest, purgeFailingAtOnceRecordsTheCode) {
    emu::failCall("NWPurgeDeletedFile", nwerr::NO_MODIFY_PRIVILEGES);
    EXPECT_FALSE(NWServer::purgeAllFiles(0, kData));
    EXPECT_EQ(emu::callCount("NWPurgeDeletedFile"), 1u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
}

TEST_F(FilesTest, deletedFileOperationsNeedTheirEntryPointsAndAParsablePath) {
    EXPECT_EQ(NWServer::getDeletedFileList(0, "FS3/NOPE:DATA").count(), 0);
    EXPECT_FALSE(NWServer::purgeAllFiles(0, "FS3/VOL1:NOPE"));
    EXPECT_EQ(NWServer::lasterror, 0);
    EXPECT_EQ(emu::callCount("NWPurgeDeletedFile"), 0u);
}

}  // namespace
