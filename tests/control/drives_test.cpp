// Drives, mapping, paths, file copy and open files (unit kavel) against the small network's workstation:
// A and C local, D a CD-ROM, E another local device, B free, F the first network drive (FS3 SYS:), Z FS3
// SYS:PUBLIC; BOB holds SYS:PUBLIC\README.TXT open on FS3.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include <kavel/framework/dialogs.h>
#include <kavel/server/NWServer.h>

#include "control_fixture.h"

using namespace kavel::rtl;

namespace {

namespace fs = std::filesystem;
using control_test::code;
using control_test::ControlTest;
using control_test::FS3;
using control_test::FS4A;
using control_test::holds;

// mapShow returns one line per letter, A through Z. Mapped letters read server, two slashes, then
// path. Free letters read "[Unknown]" below the first network drive and "[Free Net Device]" from
// it on.
TEST_F(ControlTest, mapShowListsEveryLetterByItsStatusWithFAsFirstNetworkDrive) {
    const TStringList lines = kavel::mapShow();
    ASSERT_EQ(lines.count(), 26);
    EXPECT_EQ(lines[0], "A:  [Local Device]");
    EXPECT_EQ(lines[1], "B:  [Unknown]");  // free, but below the first network drive
    EXPECT_EQ(lines[2], "C:  [Local Device]");
    EXPECT_EQ(lines[3], "D:  [CD-ROM Drive]");
    EXPECT_EQ(lines[4], "E:  [Local Device]");
    EXPECT_EQ(lines[5], "F:  FS3//SYS:");
    // The loop checks indices 6 to 24, the free letters G through Y: i = 6 gives 'A' + 6 = 'G' and
    // i = 24 gives 'Y'. That leaves index 25 for Z's search mapping.
    for (int i = 6; i < 25; ++i) EXPECT_EQ(lines[i], std::string(1, static_cast<char>('A' + i)) + ":  [Free Net Device]");
    EXPECT_EQ(lines[25], "Z:  FS3//SYS:PUBLIC");
}

// getNextNetDrive reports the lowest free network letter, so mapping G between the two calls moves
// the answer from G to H.
TEST_F(ControlTest, firstAndNextNetworkDrive) {
    EXPECT_EQ(kavel::getFirstNetDrive(), 'F');
    EXPECT_EQ(kavel::getNextNetDrive(), 'G');
    ASSERT_TRUE(kavel::map('G', "SYS:LOGIN"));
    EXPECT_EQ(kavel::getNextNetDrive(), 'H');
}

TEST_F(ControlTest, mapTakesAFreeLetterAndKeepsIt) {
    // A lower-case letter, server and volume are accepted, and getMapInfo reports them
    // upper-cased. The server is split off from the volume path.
    ASSERT_TRUE(kavel::map('g', "fs4a/data:"));
    kavel::TNWDriveInfo info;
    ASSERT_TRUE(kavel::getMapInfo('G', info));
    EXPECT_EQ(info.serverName, "FS4A");
    EXPECT_EQ(info.fullPath, "DATA:");
    EXPECT_GE(info.status, 0x2000);
    // The drive table lives in the network, so a later client run sees the mapping.
    EXPECT_EQ(emu::query("SELECT path FROM drives WHERE letter = 'G'").at(0).at(0), "DATA:");
    // The trace shows NWParseNetWarePath received the text already upper-cased, so the input is
    // normalized before it reaches the client.
    EXPECT_TRUE(holds(argsOf("NWParseNetWarePath").at(0), "\"FS4A/DATA:\""));
}

// Remapping a taken letter deletes its old drive base once, then sets the new one.
TEST_F(ControlTest, mapOfAMappedLetterReplacesItsMapping) {
    ASSERT_TRUE(kavel::map('Z', "SYS:SYSTEM"));
    kavel::TNWDriveInfo info;
    ASSERT_TRUE(kavel::getMapInfo('Z', info));
    EXPECT_EQ(info.fullPath, "SYS:SYSTEM");
    EXPECT_EQ(kavel::mapShow()[25], "Z:  FS3//SYS:SYSTEM");
    EXPECT_EQ(argsOf("NWDeleteDriveBase").size(), 1u);
    // Drive numbers passed to the client count from one, so Z is 26.
    EXPECT_TRUE(holds(argsOf("NWSetDriveBase").at(0), "driveNumber=26"));
}

TEST_F(ControlTest, mapDeleteFreesTheLetter) {
    // mapDelete accepts the letter with a colon here and without one below.
    ASSERT_TRUE(kavel::mapDelete("Z:"));
    kavel::TNWDriveInfo info;
    EXPECT_FALSE(kavel::getMapInfo('Z', info));
    EXPECT_EQ(kavel::mapShow()[25], "Z:  [Free Net Device]");
    // A letter that is no network drive has nothing to delete.
    EXPECT_FALSE(kavel::mapDelete("Z"));
    // The second delete finds no drive base, and the client's BAD_DRIVE_BASE code is left in
    // lasterror.
    EXPECT_EQ(kavel::lasterror, code(nwerr::BAD_DRIVE_BASE));
}

// For a local letter (D is the CD-ROM), getMapInfo returns false without touching the record and
// keeps lasterror at 0. This separates "not a network drive" from a failing client call.
TEST_F(ControlTest, mapInfoOfALocalDriveLeavesTheRecordAlone) {
    kavel::TNWDriveInfo info;
    info.serverName = "untouched";
    EXPECT_FALSE(kavel::getMapInfo('D', info));
    EXPECT_EQ(info.serverName, "untouched");
    EXPECT_EQ(kavel::lasterror, 0);
}

// One rejected letter per row: the characters just before 'A' and just after 'Z', a digit, NUL,
// and a byte with the high bit set.
struct BadDrive {
    const char* name;
    char letter;
    std::string path;
};
// Printing only the row name keeps gtest's failure messages readable instead of dumping the raw
// character.
std::ostream& operator<<(std::ostream& out, const BadDrive& row) { return out << row.name; }

class BadDriveInput : public ControlTest, public ::testing::WithParamInterface<BadDrive> {};

// All three operations must refuse the letter, and the call counts prove none of the client's
// drive functions was reached.
TEST_P(BadDriveInput, givesFalseWithoutAskingTheClient) {
    const BadDrive& row = GetParam();
    kavel::TNWDriveInfo info;
    EXPECT_FALSE(kavel::map(row.letter, row.path));
    EXPECT_FALSE(kavel::mapDelete(std::string(1, row.letter)));
    EXPECT_FALSE(kavel::getMapInfo(row.letter, info));
    EXPECT_EQ(emu::callCount("NWSetDriveBase"), 0u);
    EXPECT_EQ(emu::callCount("NWDeleteDriveBase"), 0u);
    EXPECT_EQ(emu::callCount("NWGetDriveStatus"), 0u);
}

// The name generator uses each row's name as the test suffix. gtest needs these names to be unique
// identifiers, so the rows carry words like at_sign rather than the character itself.
INSTANTIATE_TEST_SUITE_P(
    Drives, BadDriveInput,
    ::testing::Values(BadDrive{"at_sign", '@', "SYS:"}, BadDrive{"bracket", '[', "SYS:"},
                      BadDrive{"digit", '1', "SYS:"}, BadDrive{"zero", '\0', "SYS:"},
                      BadDrive{"high_byte", static_cast<char>(0xC6), "SYS:"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path of only spaces is refused like an empty one, so texts are trimmed before they are
// checked. An empty emulator trace proves no client call of any kind was made.
TEST_F(ControlTest, emptyTextsGiveFalseWithoutAskingTheClient) {
    kavel::TNWPathParts parts;
    kavel::TNWPathInfo where;
    EXPECT_FALSE(kavel::map('G', ""));
    EXPECT_FALSE(kavel::map('G', "   "));
    EXPECT_FALSE(kavel::mapDelete(""));
    EXPECT_FALSE(kavel::getPathInfo("", parts));
    EXPECT_FALSE(kavel::parseNetwarePath(0, "", where));
    // A blank file name gives an empty list, not the single "None" row that a real but unopened
    // file gets.
    EXPECT_TRUE(kavel::getOpenFileUsers(0, "  ").empty());
    EXPECT_EQ(emu::trace().size(), 0u);
}

// From SYS:PUBLIC the first ".." reaches the volume root and the second would leave the volume.
// The mapping is refused before NWSetDriveBase, and G stays unmapped.
TEST_F(ControlTest, mapOfAPathLeavingItsVolumeIsRefused) {
    EXPECT_FALSE(kavel::map('G', "SYS:PUBLIC\\..\\..\\ETC"));
    kavel::TNWDriveInfo info;
    EXPECT_FALSE(kavel::getMapInfo('G', info));
    EXPECT_EQ(emu::callCount("NWSetDriveBase"), 0u);
}

TEST_F(ControlTest, mapToADismountedVolumeFailsAndTheClientSaysWhy) {
    // The mounted flag lives in the emulated network's database, so changing it there dismounts
    // VOL1 for every later client call.
    emu::execute("UPDATE volumes SET mounted = 0 WHERE server = 'FS3' AND name = 'VOL1'");
    EXPECT_FALSE(kavel::map('G', "VOL1:"));
    kavel::TNWPathParts parts;
    // getPathInfo records the client's NO_SUCH_VOLUME code. A failed map also leaves G with no
    // mapping.
    EXPECT_FALSE(kavel::getPathInfo("VOL1:", parts));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_VOLUME));
    kavel::TNWDriveInfo info;
    EXPECT_FALSE(kavel::getMapInfo('G', info));
}

// With connection 0, a path without a server resolves against FS3. volumeName keeps its colon,
// path gets a trailing backslash, and fullPath has none.
TEST_F(ControlTest, parseNetwarePathTakesAVolumePathApart) {
    kavel::TNWPathInfo info;
    ASSERT_TRUE(kavel::parseNetwarePath(0, "sys:public\\util", info));
    EXPECT_EQ(info.connHandle, FS3);
    EXPECT_EQ(info.serverName, "FS3");
    EXPECT_EQ(info.volumeNumber, 0);
    EXPECT_EQ(info.volumeName, "SYS:");
    EXPECT_EQ(info.path, "PUBLIC\\UTIL\\");
    EXPECT_EQ(info.fullPath, "SYS:PUBLIC\\UTIL");

    // A "server/" prefix switches the connection to that server, where DATA is volume number 1.
    ASSERT_TRUE(kavel::parseNetwarePath(0, "FS4A/DATA:REPORTS", info));
    EXPECT_EQ(info.connHandle, FS4A);
    EXPECT_EQ(info.serverName, "FS4A");
    EXPECT_EQ(info.volumeName, "DATA:");
    EXPECT_EQ(info.volumeNumber, 1);
    EXPECT_EQ(info.path, "REPORTS\\");

    // A mapped drive stands for its directory.
    ASSERT_TRUE(kavel::parseNetwarePath(0, "Z:README.TXT", info));
    // Z's base SYS:PUBLIC is joined to the file name with a backslash.
    EXPECT_EQ(info.fullPath, "SYS:PUBLIC\\README.TXT");
}

// An unknown volume gives false yet leaves lasterror at 0, unlike getPathInfo on the dismounted
// volume above.
TEST_F(ControlTest, parseNetwarePathFailureRecordsNothing) {
    kavel::TNWPathInfo info;
    EXPECT_FALSE(kavel::parseNetwarePath(0, "NOSUCH:DIR", info));
    EXPECT_EQ(kavel::lasterror, 0);
}

// getPathInfo reports the volume without its colon. The directory path carries the drive's base
// (PUBLIC) and has no trailing backslash.
TEST_F(ControlTest, pathInfoOfADrivePath) {
    kavel::TNWPathParts parts;
    ASSERT_TRUE(kavel::getPathInfo("z:\\readme.txt", parts));
    EXPECT_EQ(parts.connHandle, FS3);
    EXPECT_EQ(parts.serverName, "FS3");
    EXPECT_EQ(parts.volumeName, "SYS");
    EXPECT_EQ(parts.dirPath, "PUBLIC\\README.TXT");
}

// ---- copies

class CopyTest : public ControlTest {
protected:
    // Maps a path on FS3's SYS volume to the host file the emulator keeps for it, so tests can
    // inspect contents without the client. The relative part uses forward slashes.
    static fs::path volumeFile(const std::string& relative) {
        return fs::path(emu::networkDirectory()) / "volumes" / "FS3" / "SYS" / relative;
    }
    // Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Files of this workstation, outside every volume; they go with the network's copy.
    static fs::path localDir() {
        // create_directories does nothing when the directory already exists, so each call may
        // repeat it.
        const fs::path dir = fs::path(emu::networkDirectory()) / "workstation-files";
        fs::create_directories(dir);
        return dir;
    }
};

// The cursor is set before the copy and compared after it; nCopy must leave it where it was.
TEST_F(CopyTest, copyBetweenNetworkFilesIsDoneByTheServer) {
    const std::string original = contents(volumeFile("PUBLIC/README.TXT"));
    ASSERT_FALSE(original.empty());
    Screen().setCursor(7);
    EXPECT_TRUE(kavel::nCopy("F:\\PUBLIC\\README.TXT", "F:\\PUBLIC\\COPY.TXT"));
    EXPECT_EQ(Screen().Cursor(), 7);
    EXPECT_EQ(contents(volumeFile("PUBLIC/COPY.TXT")), original);
    // Both files are on a volume, so the copy goes through the server exactly once.
    EXPECT_EQ(emu::callCount("NWFileServerFileCopy"), 1u);
}

// The destination is written first, so the test can show nCopy neither truncated nor replaced it
// when the source is missing.
TEST_F(CopyTest, missingSourceGivesFalseAndLeavesCursorAndDestinationAlone) {
    const fs::path dest = localDir() / "kept.txt";
    std::ofstream(dest) << "keep me";
    Screen().setCursor(3);
    EXPECT_FALSE(kavel::nCopy("F:\\PUBLIC\\NOPE.TXT", dest.string()));
    EXPECT_EQ(Screen().Cursor(), 3);
    EXPECT_EQ(contents(dest), "keep me");
}

// The source's read-only attribute must still be set after a successful copy to a local file.
TEST_F(CopyTest, readOnlySourceStaysReadOnly) {
    const fs::path dest = localDir() / "readme.txt";
    ASSERT_EQ(FileSetAttr("F:\\PUBLIC\\README.TXT", faReadOnly), 0);
    EXPECT_TRUE(kavel::nCopy("F:\\PUBLIC\\README.TXT", dest.string()));
    EXPECT_EQ(contents(dest), contents(volumeFile("PUBLIC/README.TXT")));
    EXPECT_NE(FileGetAttr("F:\\PUBLIC\\README.TXT") & faReadOnly, 0);
}

// The same file is refused whether named by the same path or reached through Z, whose base is
// SYS:PUBLIC. The content is unchanged either way.
TEST_F(CopyTest, copyOntoItsOwnSourceDestroysNothing) {
    const std::string original = contents(volumeFile("PUBLIC/README.TXT"));
    EXPECT_FALSE(kavel::nCopy("F:\\PUBLIC\\README.TXT", "F:\\PUBLIC\\README.TXT"));
    // The same file by another drive.
    EXPECT_FALSE(kavel::nCopy("Z:\\README.TXT", "F:\\PUBLIC\\README.TXT"));
    EXPECT_EQ(contents(volumeFile("PUBLIC/README.TXT")), original);

    const fs::path local = localDir() / "same.txt";
    std::ofstream(local) << "local data";
    // A local file copied onto itself is refused just the same.
    EXPECT_FALSE(kavel::nCopy(local.string(), local.string()));
    EXPECT_EQ(contents(local), "local data");
}

TEST_F(CopyTest, localCopyKeepsContentAndDate) {
    const fs::path source = localDir() / "source.bin";
    std::string data(5000, '\0');
    // The i * 7 pattern wraps through many byte values, including zero, so a text-mode copy or one
    // stopping at NUL would not match.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    std::ofstream(source, std::ios::binary) << data;
    const int in = FileOpen(source.string(), fmOpenReadWrite);
    ASSERT_GE(in, 0);
    const std::int32_t date = DateTimeToFileDate(EncodeDate(1997, 8, 12) + EncodeTime(10, 20, 30, 0));
    // A fixed file date is set on the source so the copy can be checked for keeping it.
    ASSERT_EQ(FileSetDate(in, date), 0);
    FileClose(in);

    const fs::path dest = localDir() / "dest.bin";
    EXPECT_TRUE(kavel::nCopy(source.string(), dest.string()));
    EXPECT_EQ(contents(dest), data);
    const int out = FileOpen(dest.string(), fmOpenRead);
    EXPECT_EQ(FileGetDate(out), date);
    FileClose(out);
    // Two local files never involve the server copy.
    EXPECT_EQ(emu::callCount("NWFileServerFileCopy"), 0u);
}

// Copying into a missing directory raises EInOutError. The cursor is back at 5 and the source is
// still read-only after the throw.
TEST_F(CopyTest, unwritableDestinationRaisesAfterRestoringCursorAndAttribute) {
    ASSERT_EQ(FileSetAttr("F:\\PUBLIC\\README.TXT", faReadOnly), 0);
    const fs::path dest = localDir() / "no-such-dir" / "dest.txt";
    Screen().setCursor(5);
    EXPECT_THROW(kavel::nCopy("F:\\PUBLIC\\README.TXT", dest.string()), EInOutError);
    EXPECT_EQ(Screen().Cursor(), 5);
    EXPECT_NE(FileGetAttr("F:\\PUBLIC\\README.TXT") & faReadOnly, 0);
}

// When the server copy fails, nCopy copies through the workstation and succeeds. The server's
// FAILURE code stays in lasterror.
TEST_F(CopyTest, serverCopyFailureFallsBackToTheWorkstation) {
    emu::failCall("NWFileServerFileCopy", nwerr::FAILURE);
    EXPECT_TRUE(kavel::nCopy("F:\\PUBLIC\\README.TXT", "F:\\PUBLIC\\COPY2.TXT"));
    EXPECT_EQ(contents(volumeFile("PUBLIC/COPY2.TXT")), contents(volumeFile("PUBLIC/README.TXT")));
    EXPECT_EQ(kavel::lasterror, code(nwerr::FAILURE));
}

// A handle to a file on F converts to a nonzero value. A plain local file's handle gives 0 and
// leaves a nonzero code.
TEST_F(CopyTest, localFileHandleConvertsOnlyOnANetworkVolume) {
    const int network = FileOpen("F:\\PUBLIC\\README.TXT", fmOpenRead);
    ASSERT_GE(network, 0);
    EXPECT_NE(kavel::convertLocalFileHandle(static_cast<std::uint32_t>(network)), 0);
    FileClose(network);

    const fs::path local = localDir() / "plain.txt";
    std::ofstream(local) << "x";
    const int plain = FileOpen(local.string(), fmOpenRead);
    EXPECT_EQ(kavel::convertLocalFileHandle(static_cast<std::uint32_t>(plain)), 0);
    EXPECT_NE(kavel::lasterror, 0);
    FileClose(plain);
}

// ---- open files

TEST_F(ControlTest, openFilesOfAConnectionWithTheLockTypeAttached) {
    // Connection 5 on FS3 is BOB, who holds README.TXT open. Each entry's object is its lock type.
    const TStringList files = kavel::getConnOpenFiles(FS3, 5);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files[0], "SYS:PUBLIC\\README.TXT");
    EXPECT_NE(files.objects(0), 0u);
    // The scan ends on the server's end code, which stays behind.
    EXPECT_NE(kavel::lasterror, 0);
}

// getConnectID(0) gives this workstation's own connection, which starts with nothing open.
TEST_F(ControlTest, filesThisWorkstationHoldsOpenAreItsConnectionsOpenFiles) {
    EXPECT_TRUE(kavel::getConnOpenFiles(0, kavel::getConnectID(0)).empty());
    // Deny-none sharing lets this open succeed alongside BOB's. The file is listed by volume path,
    // not by drive.
    const int handle = FileOpen("Z:\\README.TXT", fmOpenRead | fmShareDenyNone);
    ASSERT_GE(handle, 0);
    const TStringList files = kavel::getConnOpenFiles(0, kavel::getConnectID(0));
    // The handle is closed before the assertions, so a failing ASSERT cannot leave it open.
    FileClose(handle);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files[0], "SYS:PUBLIC\\README.TXT");
}

// The file name is trimmed and upper-cased before the scan. Each row is the connection number in
// brackets, three spaces and the user name, with the connection number as the object.
TEST_F(ControlTest, usersOfAFile) {
    const TStringList users = kavel::getOpenFileUsers(0, " sys:public\\readme.txt ");
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users[0], "[5]   BOB");
    EXPECT_EQ(users.objects(0), 5u);
}

// A file nobody has open gives one row, "[0]  None", with object 0, rather than an empty list.
TEST_F(ControlTest, fileNobodyHasOpenGivesNone) {
    const TStringList users = kavel::getOpenFileUsers(0, "SYS:LOGIN\\LOGIN.TXT");
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users[0], "[0]  None");
    EXPECT_EQ(users.objects(0), 0u);
}

// A missing file instead gives an empty list and keeps the server's nonzero code.
TEST_F(ControlTest, usersOfAMissingFileIsEmptyWithTheServersCode) {
    EXPECT_TRUE(kavel::getOpenFileUsers(0, "SYS:PUBLIC\\NOPE.TXT").empty());
    EXPECT_NE(kavel::lasterror, 0);
}

// ---- every client call failing

struct FailingCall {
    // function names the client call to fail, and operation returns true when the wrapper answers
    // that failure as expected.
    const char* name;
    const char* function;
    bool (*operation)();
};
std::ostream& operator<<(std::ostream& out, const FailingCall& row) { return out << row.name; }

class FailingDriveCall : public ControlTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingDriveCall, givesTheFailureResult) {
    // failCall makes that one client function return INVALID_CONNECTION for the rest of the test.
    emu::failCall(GetParam().function, nwerr::INVALID_CONNECTION);
    EXPECT_TRUE(GetParam().operation());
}

// map_parse expects lasterror 0, like parseNetwarePath failures. map_delete and first_drive expect
// the client's code to be recorded.
INSTANTIATE_TEST_SUITE_P(
    Drives, FailingDriveCall,
    ::testing::Values(
        FailingCall{"map_parse", "NWParseNetWarePath", [] { return !kavel::map('G', "SYS:") && kavel::lasterror == 0; }},
        FailingCall{"map_set", "NWSetDriveBase", [] { return !kavel::map('G', "SYS:"); }},
        FailingCall{"map_delete", "NWDeleteDriveBase",
                    [] { return !kavel::mapDelete("F") && kavel::lasterror == code(nwerr::INVALID_CONNECTION); }},
        FailingCall{"first_drive", "NWGetFirstDrive",
                    [] { return kavel::getFirstNetDrive() == 0 && kavel::lasterror == code(nwerr::INVALID_CONNECTION); }},
        FailingCall{"next_drive", "NWGetDriveStatus", [] { return kavel::getNextNetDrive() == 0; }},
        FailingCall{"map_show", "NWGetDriveStatus", [] { return kavel::mapShow().empty(); }},
        FailingCall{"map_info", "NWGetDriveStatus",
                    [] {
                        kavel::TNWDriveInfo info;
                        // For a mapped letter like F, a failing status call records its code,
                        // unlike the local D case.
                        return !kavel::getMapInfo('F', info) && kavel::lasterror == code(nwerr::INVALID_CONNECTION);
                    }},
        FailingCall{"path_info", "NWParsePath",
                    [] {
                        kavel::TNWPathParts parts;
                        return !kavel::getPathInfo("SYS:", parts) && kavel::lasterror == code(nwerr::INVALID_CONNECTION);
                    }},
        FailingCall{"volume_number", "NWGetVolumeNumber",
                    [] {
                        kavel::TNWPathInfo info;
                        // The volume lookups only complete the record; the parse itself succeeded.
                        return kavel::parseNetwarePath(0, "SYS:PUBLIC", info) && info.fullPath == "SYS:PUBLIC";
                    }},
        FailingCall{"volume_name", "NWGetVolumeName",
                    [] {
                        kavel::TNWPathInfo info;
                        // With the volume name lookup failing, only the colon is left in
                        // volumeName.
                        return kavel::parseNetwarePath(0, "SYS:PUBLIC", info) && info.volumeName == ":";
                    }},
        FailingCall{"convert_handle", "NWConvertFileHandle",
                    [] {
                        // The handle value 3 is arbitrary; the failure is expected to give 0 with
                        // the client's code.
                        return kavel::convertLocalFileHandle(3) == 0 &&
                               kavel::lasterror == code(nwerr::INVALID_CONNECTION);
                    }},
        FailingCall{"open_files", "NWScanOpenFilesByConn2",
                    [] {
                        // A scan failing on its first call yields an empty list and keeps
                        // INVALID_CONNECTION.
                        return kavel::getConnOpenFiles(0, 5).empty() &&
                               kavel::lasterror == code(nwerr::INVALID_CONNECTION);
                    }},
        FailingCall{"open_file_entry", "NWIntScanDirectoryInformation2",
                    [] {
                        const TStringList files = kavel::getConnOpenFiles(0, 5);
                        // A failing detail lookup for an entry does not drop it; the file is still
                        // listed by its path.
                        return files.count() == 1 && files[0] == "SYS:PUBLIC\\README.TXT";
                    }},
        FailingCall{"file_users", "NWScanConnectionsUsingFile",
                    [] {
                        return kavel::getOpenFileUsers(0, "SYS:PUBLIC\\README.TXT").empty() &&
                               kavel::lasterror == code(nwerr::INVALID_CONNECTION);
                    }},
        FailingCall{"file_user_name", "NWGetConnectionInformation",
                    [] {
                        const TStringList users = kavel::getOpenFileUsers(0, "SYS:PUBLIC\\README.TXT");
                        // If the user's name cannot be fetched, the row stays but reads "[0]
                        // Unknown", spaced like the "None" row.
                        return users.count() == 1 && users[0] == "[0]  Unknown";
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
