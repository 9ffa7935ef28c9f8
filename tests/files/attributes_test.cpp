// File attributes: the DOS flags read and set exactly, NetWare's extended ones, and what a change keeps.
#include <gtest/gtest.h>

#include <kavel/client/file_records.h>
#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;

// The file ALICE may change. The refusal test checks that it stays as it was.
constexpr const char* kBudget = "FS3/VOL1:DATA\\BUDGET.TXT";

// Builds the flags from a DOS attribute byte, from bit 0x01 for ReadOnly up to 0x80 for Shareable.
// Bits 0x10 and 0x40 map to no flag.
NWServer::TNWFileFlags flagsOf(std::uint8_t bits) {
    NWServer::TNWFileFlags f;
    f.Normal = true;  // ignored when written
    f.ReadOnly = bits & 0x01;
    f.Hidden = bits & 0x02;
    f.System = bits & 0x04;
    f.ExecuteOnly = bits & 0x08;
    f.Archive = bits & 0x20;
    f.Shareable = bits & 0x80;
    return f;
}

// Runs the round trip once for each attribute byte listed in INSTANTIATE_TEST_SUITE_P.
class FlagRoundTrip : public FilesTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(FlagRoundTrip, setsExactlyTheFlagsGiven) {
    ASSERT_TRUE(NWServer::setFileFlags(0, kBudget, flagsOf(GetParam())));
    NWServer::TNWFileFlags read;
    // Set before the read, so the check below shows that getFileFlags clears Normal.
    read.Normal = true;
    ASSERT_TRUE(NWServer::getFileFlags(0, kBudget, read));
    EXPECT_FALSE(read.Normal);
    const NWServer::TNWFileFlags want = flagsOf(GetParam());
    EXPECT_EQ(read.ReadOnly, want.ReadOnly);
    EXPECT_EQ(read.Hidden, want.Hidden);
    EXPECT_EQ(read.System, want.System);
    EXPECT_EQ(read.ExecuteOnly, want.ExecuteOnly);
    EXPECT_EQ(read.Archive, want.Archive);
    EXPECT_EQ(read.Shareable, want.Shareable);
    EXPECT_FALSE(read.Subdirectory);
    // The emulator logs the byte it was sent in decimal, so 0xA7 must appear as newAttrs=167 in
    // the first logged NWSetFileAttributes call.
    EXPECT_NE(argsOf("NWSetFileAttributes").front().find("newAttrs=" + std::to_string(GetParam())), std::string::npos)
        << argsOf("NWSetFileAttributes").front();
}

// Covers no bits, each single mapped bit, and 0xA7, which is 0x80, 0x20, 0x04, 0x02 and 0x01
// together: every flag except ExecuteOnly.
INSTANTIATE_TEST_SUITE_P(Bits, FlagRoundTrip, ::testing::Values(0x00, 0x01, 0x02, 0x04, 0x20, 0x80, 0xA7));

// REPORT.TXT's inherited rights mask lets only S, R and F through, so STAFF's Modify in DATA stops there.
TEST_F(FilesTest, changingAFilesAttributesTakesModifyThere) {
    NWServer::TNWFileInfo before;
    // Kept to show, after both refusals, that the attributes did not change.
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\REPORT.TXT", before));
    NWServer::TNWExtFileAttrs attrs;
    attrs.ReadOnly = true;
    EXPECT_FALSE(NWServer::setExtFileFlags(0, "FS3/VOL1:DATA\\REPORT.TXT", attrs));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
    NWServer::TNWFileFlags flags;
    flags.ReadOnly = true;
    // The wildcard covers BUDGET.TXT and REPORT.TXT. One file without Modify is enough to refuse
    // the whole call.
    EXPECT_FALSE(NWServer::setFileFlags(0, "FS3/VOL1:DATA\\*.TXT", flags));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
    // Refused as a whole: BUDGET.TXT, which ALICE may change, was left as it was too.
    NWServer::TNWFileFlags budget;
    ASSERT_TRUE(NWServer::getFileFlags(0, kBudget, budget));
    EXPECT_FALSE(budget.ReadOnly);
    NWServer::TNWFileInfo after;
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\REPORT.TXT", after));
    EXPECT_EQ(after.Attributes, before.Attributes);
}

TEST_F(FilesTest, extendedAttributesChangeAndEverythingElseStays) {
    // The mask opened, so that ALICE holds Modify on the file.
    emu::execute("UPDATE file_entries SET rights = 511 WHERE server = 'FS3' AND path = 'DATA\\REPORT.TXT'");
    NWServer::TNWFileInfo before;
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\REPORT.TXT", before));

    NWServer::TNWExtFileAttrs attrs;
    attrs.ReadOnly = true;
    attrs.Transactional = true;
    attrs.WriteAudit = true;
    attrs.Size = 1;        // none of these is sent
    attrs.OwnerName = "BOB";
    attrs.FileName = "OTHER.TXT";
    // The path given in lower case still finds the file.
    ASSERT_TRUE(NWServer::setExtFileFlags(0, "fs3/vol1:data\\report.txt", attrs));

    NWServer::TNWFileInfo after;
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\REPORT.TXT", after));
    // Only the three flags asked for are set, and the other fields in attrs did not reach the
    // file.
    EXPECT_EQ(after.Attributes, static_cast<std::int32_t>(nwrec::ATTR_READ_ONLY | nwrec::ATTR_TRANSACTIONAL |
                                                          nwrec::ATTR_WRITE_AUDIT));
    EXPECT_EQ(after.Name, before.Name);
    EXPECT_EQ(after.Size, before.Size);
    EXPECT_EQ(after.OwnerName, before.OwnerName);
    EXPECT_EQ(after.CreateTime, before.CreateTime);
    EXPECT_EQ(after.ModifyTime, before.ModifyTime);
    EXPECT_EQ(after.ArchiveTime, before.ArchiveTime);
    EXPECT_EQ(after.AccessTime, before.AccessTime);
}

TEST_F(FilesTest, attributeFailuresAreRecorded) {
    NWServer::TNWFileFlags flags;
    flags.Hidden = true;
    EXPECT_FALSE(NWServer::getFileFlags(0, "FS3/VOL1:DATA\\NOPE.TXT", flags));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_FILES_FOUND));
    EXPECT_TRUE(flags.Hidden);  // untouched

    // Cleared so that the code checked next can only come from the setFileFlags call.
    NWServer::lasterror = 0;
    EXPECT_FALSE(NWServer::setFileFlags(0, "FS3/NOPE:X.TXT", flags));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));

    // The emulator makes NWSetFileInformation2 fail with this code, so even an empty attribute set
    // fails and the code is passed on in lasterror.
    emu::failCall("NWSetFileInformation2", nwerr::NO_MODIFY_PRIVILEGES);
    EXPECT_FALSE(NWServer::setExtFileFlags(0, kBudget, NWServer::TNWExtFileAttrs{}));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MODIFY_PRIVILEGES));
}

}  // namespace
