// Trustees of a directory as getDirTrustees lists them, with the rights text of each.
#include <gtest/gtest.h>

#include "files_fixture.h"

namespace {

using namespace kavel::rtl;

using files_test::code;
using files_test::FilesTest;
using files_test::linesOf;

using Strings = std::vector<std::string>;

// One row of the rights table: a readable case name, the rights word passed in, and the
// eight-letter text the conversion must return.
struct RightsCase {
    const char* name;
    std::uint16_t rights;
    const char* text;
};

class RightsText : public ::testing::TestWithParam<RightsCase> {};

TEST_P(RightsText, showsTheLettersOfTheRights) {
    EXPECT_EQ(NWServer::trusteeRightsText(GetParam().rights), GetParam().text);
}

// The table shows that each letter appears only for its own bit, that 0x04 has no letter, and that
// 0x80 or 0x20, alone or together, turn on all eight letters. 0x100 lies above the low byte and
// shows nothing on its own. The lambda names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Rights, RightsText,
    ::testing::Values(RightsCase{"None", 0x00, "--------"}, RightsCase{"ReadAndFileScan", 0x41, "-FR-----"},
                      RightsCase{"ReadWriteCreateEraseScan", 0x5B, "-FRWCD--"},
                      RightsCase{"OpenAloneShowsNothing", 0x04, "--------"},
                      RightsCase{"ModifyMeansAll", 0x80, "SFRWCDMA"},
                      RightsCase{"AccessControlMeansAll", 0x20, "SFRWCDMA"},
                      RightsCase{"SupervisorByteMeansAll", 0xA0, "SFRWCDMA"},
                      RightsCase{"SupervisorBitAloneShowsNothing", 0x100, "--------"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, trusteesAreListedWithTheirRights) {
    // Both the mixed-case path and the backslash path below resolve, and each trustee line is the
    // object name, two spaces, then the bracketed rights text.
    EXPECT_EQ(linesOf(NWServer::getDirTrustees(0, "fs3/sys:public")), Strings{"EVERYONE  [-FR-----]"});
    // A complete scan leaves the server's end-of-list code.
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_MORE_TRUSTEES));
    EXPECT_EQ(linesOf(NWServer::getDirTrustees(0, "FS3/SYS:USERS\\ALICE")), Strings{"ALICE  [SFRWCDMA]"});
    // A directory with no trustee rows gives an empty list, not an error result.
    EXPECT_TRUE(NWServer::getDirTrustees(0, "FS3/SYS:LOGIN").empty());
}

TEST_F(FilesTest, trusteesOfManyObjectsComeInSeveralAnswers) {
    // 25 users with Read and File Scan on LOGIN: more than one answer holds.
    emu::execute(
        "INSERT INTO trustees (server, volume, path, object, rights) "
        "SELECT 'FS3', 0, 'LOGIN', id, 65 FROM objects WHERE server = 'FS3' AND name LIKE 'DAVE%' "
        "AND CAST(substr(name, 5) AS INTEGER) <= 25");
    const TStringList lines = NWServer::getDirTrustees(0, "FS3/SYS:LOGIN");
    ASSERT_EQ(lines.count(), 25);
    EXPECT_EQ(lines[0], "DAVE01  [-FR-----]");
    EXPECT_EQ(lines[24], "DAVE25  [-FR-----]");
    // At least three scan calls show that the trustees were gathered over more than one reply
    // before the list was complete.
    EXPECT_GE(emu::callCount("NWIntScanForTrustees"), 3u);
}

TEST_F(FilesTest, trusteesWhoseObjectIsGoneAreSkipped) {
    // This object id has no row in objects, so its trustee line is dropped and only the existing
    // trustee remains.
    emu::execute("INSERT INTO trustees (server, volume, path, object, rights) VALUES ('FS3', 0, 'PUBLIC', 305419896, 1)");
    EXPECT_EQ(linesOf(NWServer::getDirTrustees(0, "FS3/SYS:PUBLIC")), Strings{"EVERYONE  [-FR-----]"});
}

TEST_F(FilesTest, aPathThatCannotBeParsedGivesNoTrustees) {
    EXPECT_TRUE(NWServer::getDirTrustees(0, "FS3/NOPE:PUBLIC").empty());
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NO_SUCH_VOLUME));
    // The path fails to parse before any scan, so the scan is never called and the volume error is
    // left in lasterror.
    EXPECT_EQ(emu::callCount("NWIntScanForTrustees"), 0u);
}

}  // namespace
