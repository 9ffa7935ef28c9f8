// Directory scans and entry lookups: NetWare's view of the volume folders (8.3 upper-case names, search
// attributes, wildcards), the fields of an entry, and paths that try to leave their volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <kavel/client/file_records.h>
#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::FS3;
using files_test::linesOf;
namespace fs = files_test::fs;

using Strings = std::vector<std::string>;

// Lines are compared after sorting so that a check does not depend on the order of the scan.
Strings sorted(Strings lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(FilesTest, fileListShowsHiddenAndSystemFilesButNoSubdirectories) {
    // NET$LOG.DAT is hidden and system yet listed: the file list asks for such entries.
    EXPECT_EQ(sorted(linesOf(NWServer::getVolFileList("FS3/SYS:PUBLIC\\*.*"))), (Strings{"NET$LOG.DAT", "README.TXT"}));
    // The root of VOL1 holds only the directories ARCDATA and DATA, so its file list is empty
    // while its directory list holds both.
    EXPECT_EQ(linesOf(NWServer::getVolFileList("FS3/VOL1:*.*")), Strings{});
    EXPECT_EQ(sorted(linesOf(NWServer::getVolDirList("FS3/VOL1:*.*"))), (Strings{"ARCDATA", "DATA"}));
}

TEST_F(FilesTest, scanSplitsThePathIntoDirectoryAndPattern) {
    const TStringList list = NWServer::getVolDirList("FS3/SYS:PUBLIC\\*.*");
    EXPECT_EQ(list.count(), 2);
    ASSERT_EQ(argsOf("NWParseNetWarePath").size(), 1u);
    // The directory part reaches NWParseNetWarePath ending in a forward slash, without the
    // pattern.
    EXPECT_TRUE(files_test::holds(argsOf("NWParseNetWarePath").front(), "path=\"FS3/SYS:PUBLIC/\""));
    const Strings scans = argsOf("NWIntScanDirEntryInfo");
    ASSERT_FALSE(scans.empty());
    // The pattern and the search attributes go to the scan call, not to the path parse.
    EXPECT_NE(scans.front().find("searchAttrs=22"), std::string::npos) << scans.front();
    EXPECT_NE(scans.front().find("searchPattern=\"*.*\""), std::string::npos) << scans.front();
    // The temporary handle goes back once the scan ends.
    EXPECT_EQ(emu::callCount("NWAllocTemporaryDirectoryHandle"), 1u);
    EXPECT_EQ(emu::callCount("NWDeallocateDirectoryHandle"), 1u);
}

TEST_F(FilesTest, lowerCasePathsAreUpperCased) {
    EXPECT_EQ(sorted(linesOf(NWServer::getVolFileList("fs3/vol1:data\\*.txt"))), (Strings{"BUDGET.TXT", "REPORT.TXT"}));
    ASSERT_EQ(argsOf("NWParseNetWarePath").size(), 1u);
    // The lower-case server, volume and directory reach the parse upper-cased.
    EXPECT_TRUE(files_test::holds(argsOf("NWParseNetWarePath").front(), "path=\"FS3/VOL1:DATA/\""));
}

struct PatternCase {
    const char* name;
    const char* pattern;
    Strings expected;
};

class Wildcards : public FilesTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Wildcards, matchAsNetWareMatchesThem) {
    const auto dir = volumeDir("FS3", "VOL1") / "DATA";
    // A name without an extension and one with a two-letter extension give the patterns cases to
    // tell apart.
    writeFile(dir / "README", "no extension");
    writeFile(dir / "R1.TX", "short extension");
    EXPECT_EQ(sorted(linesOf(NWServer::getVolFileList(std::string("FS3/VOL1:DATA\\") + GetParam().pattern))),
              GetParam().expected);
}

// R?.TX? takes R1.TX with the last ? matching nothing, while REPORT.TXT is too long for R?. The
// pattern *. takes only README, the one name without an extension.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Wildcards,
    ::testing::Values(PatternCase{"StarDotStarTakesAll", "*.*", {"BUDGET.TXT", "R1.TX", "README", "REPORT.TXT"}},
                      PatternCase{"StarTakesAll", "*", {"BUDGET.TXT", "R1.TX", "README", "REPORT.TXT"}},
                      PatternCase{"Extension", "*.TXT", {"BUDGET.TXT", "REPORT.TXT"}},
                      PatternCase{"QuestionMarksTakeOneOrNone", "R?.TX?", {"R1.TX"}},
                      PatternCase{"NoExtension", "*.", {"README"}},
                      PatternCase{"ExactName", "REPORT.TXT", {"REPORT.TXT"}},
                      PatternCase{"NothingMatches", "*.DOC", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, handAddedFilesAppearInNetWaresNamesWithDefaultMetadata) {
    const auto dir = volumeDir("FS3", "VOL1") / "DATA";
    // A lower-case host name shows up upper-cased, as NOTES.TXT.
    writeFile(dir / "notes.txt", "lower case");
    writeFile(dir / "Quarterly Figures.xlsx", "a long name");
    const Strings names = sorted(linesOf(NWServer::getVolFileList("FS3/VOL1:DATA\\*.*")));
    EXPECT_NE(std::find(names.begin(), names.end(), "NOTES.TXT"), names.end());
    // A name DOS cannot hold gets a short one of its own, and the short one finds the file again.
    const auto alias = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("QUARTE~"); });
    ASSERT_NE(alias, names.end());
    // The alias must fit 8.3, at most 8 + 1 + 3 = 12 characters.
    EXPECT_LE(alias->size(), 12u);
    NWServer::TNWFileInfo info;
    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\" + *alias, info));
    // 11 is the length of "a long name", so the alias leads to the long-named file.
    EXPECT_EQ(info.Size, 11);

    ASSERT_TRUE(NWServer::getFileInfo("FS3/VOL1:DATA\\NOTES.TXT", info));
    EXPECT_EQ(info.Name, "NOTES.TXT");
    // 10 is the length of "lower case".
    EXPECT_EQ(info.Size, 10);
    // A file with no stored metadata carries only the archive bit and SUPERVISOR as its owner.
    EXPECT_EQ(info.Attributes, static_cast<std::int32_t>(nwrec::ATTR_ARCHIVE));
    EXPECT_EQ(info.OwnerName, "SUPERVISOR");
    EXPECT_TRUE(info.RightSupervisor);  // the default mask passes every right on
    // The modify time is the host file's own, so it is later than 2000.
    EXPECT_GT(info.ModifyTime, EncodeDate(2000, 1, 1));
}

TEST_F(FilesTest, metadataNeverLandsInTheVolumeFolders) {
    const auto dir = volumeDir("FS3", "VOL1");
    const Strings before = hostTree(dir);
    NWServer::TNWFileFlags flags;
    flags.ReadOnly = true;
    ASSERT_TRUE(NWServer::setFileFlags(0, "FS3/VOL1:DATA\\BUDGET.TXT", flags));
    // The flag change is stored outside the volume folder: the host tree lists the same names
    // before and after.
    EXPECT_EQ(hostTree(dir), before);
}

TEST_F(FilesTest, fileInfoReadsEveryFieldOfTheEntry) {
    NWServer::TNWFileInfo info;
    // Surrounding spaces and lower case are both accepted, and the name comes back as REPORT.TXT.
    ASSERT_TRUE(NWServer::getFileInfo("  fs3/vol1:data\\report.txt ", info));
    EXPECT_EQ(info.Name, "REPORT.TXT");
    // 10 is the length of "REPORT.TXT".
    EXPECT_EQ(info.NameLength, 10);
    EXPECT_EQ(info.NameSpace, 0);
    // The size is compared with the host file's actual size.
    EXPECT_EQ(info.Size, static_cast<std::int32_t>(fs::file_size(volumeDir("FS3", "VOL1") / "DATA" / "REPORT.TXT")));
    EXPECT_EQ(info.OwnerName, "ALICE");
    EXPECT_EQ(info.ModifierName, "BOB");
    EXPECT_EQ(info.ArchiverName, "SUPERVISOR");
    EXPECT_EQ(info.CreateTime, EncodeDate(1997, 3, 1) + EncodeTime(9, 0, 0, 0));
    EXPECT_EQ(info.ModifyTime, EncodeDate(1997, 8, 12) + EncodeTime(17, 30, 10, 0));
    EXPECT_EQ(info.UpdateTime, info.ModifyTime);
    EXPECT_EQ(info.ArchiveTime, EncodeDate(1997, 8, 1) + EncodeTime(23, 0, 0, 0));
    EXPECT_EQ(info.AccessTime, EncodeDate(1997, 8, 14));
    EXPECT_EQ(info.Attributes, static_cast<std::int32_t>(nwrec::ATTR_ARCHIVE | nwrec::ATTR_SHAREABLE));
    // Inherited rights mask of R, F and S.
    EXPECT_TRUE(info.RightRead);
    EXPECT_TRUE(info.RightFileScan);
    EXPECT_TRUE(info.RightSearch);
    EXPECT_TRUE(info.RightSupervisor);
    EXPECT_FALSE(info.RightWrite);
    EXPECT_FALSE(info.RightModify);
    // R, F and S are set, so both summary flags read true although W and M are missing.
    EXPECT_TRUE(info.RightAny);
    EXPECT_TRUE(info.RightAnyLow);
}

TEST_F(FilesTest, directoryLookupTakesTheFirstSubdirectoryHoldingTheName) {
    NWServer::TNWFileInfo info;
    ASSERT_TRUE(NWServer::getDirectoryInfo("FS3/VOL1:DATA", info));
    // DATA is looked up in VOL1's root with the pattern *, and ARCDATA, which holds DATA and comes
    // first, is taken.
    EXPECT_EQ(info.Name, "ARCDATA");
    EXPECT_NE(info.Attributes & static_cast<std::int32_t>(nwrec::ATTR_SUBDIRECTORY), 0);
    // The directory part keeps its backslash; the pattern is *.
    ASSERT_EQ(argsOf("NWParseNetWarePath").size(), 1u);
    EXPECT_TRUE(files_test::holds(argsOf("NWParseNetWarePath").front(), "path=\"FS3/VOL1:\""));
    EXPECT_NE(argsOf("NWIntScanDirEntryInfo").front().find("searchPattern=\"*\""), std::string::npos);
    // The lookup's temporary handle is also given back exactly once.
    EXPECT_EQ(emu::callCount("NWDeallocateDirectoryHandle"), 1u);
}

TEST_F(FilesTest, lookupsThatFindNothingLeaveTheRecordAlone) {
    NWServer::TNWFileInfo info;
    info.Name = "untouched";
    EXPECT_FALSE(NWServer::getFileInfo("FS3/VOL1:DATA\\NOPE.TXT", info));
    EXPECT_FALSE(NWServer::getDirectoryInfo("FS3/VOL1:NOPE", info));
    EXPECT_FALSE(NWServer::getFileInfo("FS3/NOPE:DATA\\REPORT.TXT", info));
    // Hidden files are found only when the search asks for them.
    EXPECT_FALSE(NWServer::getFileInfo("FS3/SYS:PUBLIC\\NET$LOG.DAT", info));
    EXPECT_EQ(info.Name, "untouched");
    // Finding nothing is not an error: lasterror stays 0 after all four lookups.
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(FilesTest, scanFailuresGiveWhatWasGatheredAndRecordNothing) {
    // Without a handle, no scan can start, and the list and the lookup both fail without touching
    // lasterror.
    emu::failCall("NWAllocTemporaryDirectoryHandle", nwerr::NO_MORE_DIRECTORY_HANDLES);
    EXPECT_TRUE(NWServer::getVolFileList("FS3/VOL1:DATA\\*.*").empty());
    NWServer::TNWFileInfo info;
    EXPECT_FALSE(NWServer::getFileInfo("FS3/VOL1:DATA\\REPORT.TXT", info));
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(FilesTest, temporaryHandlesGoBackSoTheServersLimitIsNeverReached) {
    // More scans than a connection may hold handles at once.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(NWServer::getVolFileList("FS3/VOL1:DATA\\*.*").count(), 2) << i;
}

TEST_F(FilesTest, pathsThatLeaveTheirVolumeAreRefused) {
    const auto outside = fs::path(emu::networkDirectory()).parent_path() / "outside-of-the-network";
    fs::create_directories(outside);
    writeFile(outside / "SECRET.TXT", "not for NetWare");
    const auto sys = volumeDir("FS3", "SYS");
    // The symlinks point outside the network copy, one from the root of SYS and one from inside
    // PUBLIC.
    fs::create_directory_symlink(outside, sys / "LINKDIR");
    fs::create_symlink(outside / "SECRET.TXT", sys / "PUBLIC" / "LINK.TXT");

    // Neither the linked directory nor a climb with .. yields any entry.
    EXPECT_TRUE(NWServer::getVolFileList("FS3/SYS:LINKDIR\\*.*").empty());
    EXPECT_TRUE(NWServer::getVolFileList("FS3/SYS:PUBLIC\\..\\..\\..\\*.*").empty());
    // LINK.TXT is not listed beside PUBLIC's two files.
    EXPECT_EQ(sorted(linesOf(NWServer::getVolFileList("FS3/SYS:PUBLIC\\*.*"))), (Strings{"NET$LOG.DAT", "README.TXT"}));
    // LINKDIR is left out, so L*.* finds LOGIN alone.
    EXPECT_EQ(linesOf(NWServer::getVolDirList("FS3/SYS:L*.*")), Strings{"LOGIN"});

    NWServer::TNWFileFlags flags;
    EXPECT_FALSE(NWServer::getFileFlags(0, "FS3/SYS:PUBLIC\\LINK.TXT", flags));
    flags.ReadOnly = true;
    EXPECT_FALSE(NWServer::setFileFlags(0, "FS3/SYS:LINKDIR\\SECRET.TXT", flags));
    EXPECT_FALSE(NWServer::setFileFlags(0, "FS3/SYS:..\\..\\SECRET.TXT", flags));
    // This is the code of the last refusal, the climb with .. from the root of SYS.
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_PATH));
    // The outside file still has its bytes, so no attribute change reached it.
    EXPECT_EQ(readFile(outside / "SECRET.TXT"), "not for NetWare");
    // The outside folder lies beside the network copy, not in it, so the test removes it itself.
    fs::remove_all(outside);
}

}  // namespace
