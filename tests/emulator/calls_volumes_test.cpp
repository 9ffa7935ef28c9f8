// NetWare paths taken apart into a connection and a volume path.
#include <gtest/gtest.h>

#include <string>

#include "calls/api.h"
#include "emulator_fixture.h"

using namespace emu::api;
using namespace emulator_test;

namespace {

struct PathCase {
    const char* name;
    const char* path;
    NWCONN_HANDLE given;
    NWCCODE code;
    NWCONN_HANDLE conn;
    const char* result;
};

// Each case gives the path, the handle passed in, and the expected code, handle and volume path.
class NetWarePath : public SmallNetwork, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NetWarePath, isTakenApartIntoConnectionAndVolumePath) {
    const PathCase& c = GetParam();
    // conn is in and out: a path naming no server keeps the given handle. dir and out are preset,
    // so success must set dir to 0 and failure must leave out as "unchanged".
    NWCONN_HANDLE conn = c.given;
    NWDIR_HANDLE dir = 9;
    char out[256] = "unchanged";
    ASSERT_EQ(NWParseNetWarePath(c.path, &conn, &dir, out), c.code);
    if (c.code != 0) {
        EXPECT_STREQ(out, "unchanged");
        return;
    }
    EXPECT_EQ(conn, c.conn);
    EXPECT_EQ(dir, 0);
    EXPECT_STREQ(out, c.result);
}

// Names are uppercased, slashes become backslashes and backslashes at the ends are dropped; drive
// z: maps to SYS:PUBLIC on FS3. A path lacking a colon, like PUBLIC\UTIL, is refused, but the
// workstation path comes back unchanged with handle 0 although FS4A was given.
INSTANTIATE_TEST_SUITE_P(
    Paths, NetWarePath,
    ::testing::Values(PathCase{"ServerAndVolume", "fs4a/data:reports/1998", 0, 0, FS4A, "DATA:REPORTS\\1998"},
                      PathCase{"BackslashAfterServer", "FS3\\SYS:\\PUBLIC\\", 0, 0, FS3, "SYS:PUBLIC"},
                      PathCase{"VolumeOnThePrimary", "sys:public\\util", 0, 0, FS3, "SYS:PUBLIC\\UTIL"},
                      PathCase{"VolumeOnTheGivenConnection", "USERS:ADMIN", FS4A, 0, FS4A, "USERS:ADMIN"},
                      PathCase{"MappedDrive", "z:\\nw\\..\\bin", 0, 0, FS3, "SYS:PUBLIC\\BIN"},
                      PathCase{"VolumeRoot", "VOL1:", 0, 0, FS3, "VOL1:"},
                      PathCase{"DotsClimbingOut", "SYS:PUBLIC\\..\\..\\X", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"UnmappedDrive", "C:\\AUTOEXEC.BAT", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"NoColon", "PUBLIC\\UTIL", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"WorkstationPath", "/home/Ann/Letter.txt", FS4A, 0, 0, "/home/Ann/Letter.txt"},
                      PathCase{"UnknownVolume", "DATA:X", FS3, nwerr::NO_SUCH_VOLUME, 0, ""},
                      PathCase{"ServerNotAttached", "FS4B/SYS:PUBLIC", 0, nwerr::NO_CONNECTION_TO_SERVER, 0, ""},
                      PathCase{"UnknownServer", "FS9/SYS:PUBLIC", 0, nwerr::UNKNOWN_FILE_SERVER, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallNetwork, aPathTooLongForTheBufferIsRefused) {
    // "SYS:" plus 300 characters makes 304, more than out's 256 bytes, so the parse is refused; a
    // null directory handle pointer is accepted.
    const std::string path = "SYS:" + std::string(300, 'A');
    NWCONN_HANDLE conn = 0;
    char out[256];
    EXPECT_EQ(NWParseNetWarePath(path.c_str(), &conn, nullptr, out), nwerr::INVALID_PATH);
}

}  // namespace
