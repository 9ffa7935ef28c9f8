// Facts and statistics of a server: the version-dependent getServerStats, the records passed through or
// picked apart, the serial number, the login status, and how failures reach lasterror.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwbuffer.h>
#include "server_fixture.h"

namespace {

using server_test::code;
using server_test::FS3;
using server_test::FS4A;
using server_test::NO_SUCH_HANDLE;
using server_test::ServerTest;

// Marks every field, so a test sees which ones an operation wrote.
NWServer::TNWServerInfo untouchedInfo() {
    NWServer::TNWServerInfo info;
    info.ServerName = "untouched";
    info.ExtServerTime = info.ExtValue140 = info.ExtValue144 = 0xDEADBEEF;
    info.Reserved1 = info.ExtStatusByte = 0xEE;
    info.Reserved2 = info.Reserved3 = 0xDEADBEEF;
    info.Version = "untouched";
    info.MaxConnections = info.ConnectionsInUse = info.PeakConnections = info.VolumeCount = 0xEEEE;
    info.SFTLevel = info.TTSLevel = 0xEE;
    return info;
}

TEST_F(ServerTest, netWare3ServerAnswersTheShortFactsOnly) {
    NWServer::TNWServerInfo info = untouchedInfo();
    ASSERT_TRUE(NWServer::getServerStats(0, info));

    EXPECT_EQ(info.ServerName, "FS3");
    EXPECT_EQ(info.Version, "3.12");
    EXPECT_EQ(info.MaxConnections, 20);
    EXPECT_EQ(info.PeakConnections, 9);
    EXPECT_EQ(std::to_string(info.ConnectionsInUse),
              emu::query("SELECT count(*) FROM connections WHERE server = 'FS3'").at(0).at(0));
    EXPECT_EQ(info.VolumeCount, 2);
    EXPECT_EQ(info.SFTLevel, 2);
    EXPECT_EQ(info.TTSLevel, 1);
    EXPECT_EQ(info.ExtServerTime, 0u);
    EXPECT_EQ(info.ExtStatusByte, 0);
    EXPECT_EQ(info.ExtValue140, 0u);
    EXPECT_EQ(info.ExtValue144, 0u);
    EXPECT_EQ(info.Reserved1, 0);
    EXPECT_EQ(info.Reserved2, 0u);
    EXPECT_EQ(info.Reserved3, 0u);

    // Connection 0 is the primary connection, and a NetWare 3 server is never asked for the extended record.
    EXPECT_EQ(argsOf("NWGetFileServerInformation"), std::vector<std::string>{"conn=1"});
    EXPECT_EQ(emu::callCount("NWGetFileServerInfo"), 0u);
}

TEST_F(ServerTest, netWare4ServerAddsTheExtendedValues) {
    emu::execute("INSERT OR REPLACE INTO statistics(server, record, name, value) VALUES ('FS4A', 'server', 'status', 1)");
    NWServer::TNWServerInfo info = untouchedInfo();
    ASSERT_TRUE(NWServer::getServerStats(FS4A, info));

    EXPECT_EQ(info.ServerName, "FS4A");
    EXPECT_EQ(info.Version, "4.11");
    EXPECT_EQ(info.MaxConnections, 250);
    EXPECT_EQ(info.PeakConnections, 31);
    EXPECT_EQ(info.VolumeCount, 3);
    EXPECT_EQ(info.ExtServerTime, 5240100u);
    EXPECT_EQ(info.ExtStatusByte, 1);
    EXPECT_EQ(info.ExtValue140, 12u);
    EXPECT_EQ(info.ExtValue144, 40u);
    EXPECT_EQ(info.Reserved1, 0);
    EXPECT_EQ(info.Reserved2, 0u);
    EXPECT_EQ(info.Reserved3, 0u);
    EXPECT_EQ(emu::callCount("NWGetFileServerInfo"), 1u);
}

TEST_F(ServerTest, serverStatsFailuresNeverReachLasterror) {
    NWServer::TNWServerInfo info = untouchedInfo();
    EXPECT_FALSE(NWServer::getServerStats(NO_SUCH_HANDLE, info));
    EXPECT_EQ(info.ServerName, "untouched");
    EXPECT_EQ(info.MaxConnections, 0xEEEE);
    EXPECT_EQ(emu::callCount("NWGetFileServerInfo"), 0u);

    // The short facts are still worth having when only the extended record fails.
    emu::failCall("NWGetFileServerInfo", nwerr::FAILURE);
    EXPECT_FALSE(NWServer::getServerStats(FS4A, info));
    EXPECT_EQ(info.ServerName, "FS4A");
    EXPECT_EQ(info.MaxConnections, 250);
    EXPECT_EQ(info.ExtServerTime, 0u);
    EXPECT_EQ(info.ExtValue140, 0u);

    EXPECT_EQ(NWServer::lasterror, 0);
}

// The operations that hand the client's record to the caller as it is.
struct PassThroughCase {
    const char* name;
    const char* clientFunction;
    bool (*operation)(std::uint32_t, void*);
    std::uint32_t conn;
    const char* server;
    const char* record;  // the statistics record the network keeps the counters of
    std::size_t size;
};

class PassThrough : public ServerTest, public ::testing::WithParamInterface<PassThroughCase> {};

TEST_P(PassThrough, givesTheClientsRecordUnchanged) {
    const PassThroughCase& c = GetParam();
    std::array<std::uint8_t, 512> buffer;
    buffer.fill(0xEE);
    ASSERT_TRUE(c.operation(c.conn, buffer.data()));

    // Every field of the record's layout, with the counter the network keeps for it (0 when none).
    const std::vector<emu::Row> fields = emu::query(
        std::string("SELECT f.name, f.at, f.size, coalesce(s.value, 0), s.value IS NOT NULL FROM record_fields f "
                    "LEFT JOIN statistics s ON s.server = '") +
        c.server + "' AND s.record = f.record AND s.name = f.name WHERE f.record = '" + c.record + "'");
    ASSERT_FALSE(fields.empty());
    ASSERT_TRUE(std::any_of(fields.begin(), fields.end(), [](const emu::Row& f) { return f[4] == "1"; }));
    for (const emu::Row& field : fields) {
        const std::size_t offset = std::stoul(field[1]), size = std::stoul(field[2]);
        const auto expected = static_cast<std::uint32_t>(std::stoul(field[3]));
        std::uint32_t actual = 0;
        if (size == 4) actual = nwbuf::readAt<std::uint32_t>(buffer.data(), offset);
        if (size == 2) actual = nwbuf::readAt<std::uint16_t>(buffer.data(), offset);
        if (size == 1) actual = buffer[offset];
        EXPECT_EQ(actual, expected) << field[0];
    }
    // Exactly the record's size is written, nothing beyond it.
    EXPECT_EQ(buffer[c.size], 0xEE);
    EXPECT_EQ(NWServer::lasterror, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PassThrough,
    ::testing::Values(PassThroughCase{"ServerInformation", "NWGetFileServerInfo", NWServer::getServerInformation,
                                      FS4A, "FS4A", "server", nwrec::SERVER_INFO_EXT_SIZE},
                      PassThroughCase{"FileSystemStats", "NWGetFileSystemStats", NWServer::getFileSysStats, FS3,
                                      "FS3", "fileSystem", nwrec::FILE_SYSTEM_STATS_SIZE},
                      PassThroughCase{"DiskCacheStats", "NWGetDiskCacheStats", NWServer::getDiskCacheStats, FS3,
                                      "FS3", "diskCache", nwrec::DISK_CACHE_STATS_SIZE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, netWare3ServerHasNoExtendedRecord) {
    std::array<std::uint8_t, nwrec::SERVER_INFO_EXT_SIZE> buffer{};
    EXPECT_FALSE(NWServer::getServerInformation(0, buffer.data()));
    EXPECT_NE(NWServer::lasterror, 0);
    EXPECT_EQ(argsOf("NWGetFileServerInfo"), std::vector<std::string>{"conn=1"});
}

TEST_F(ServerTest, cacheInfoPicksTwelveValuesInItsOwnOrder) {
    NWServer::TNWCacheInfo info;
    ASSERT_TRUE(NWServer::getCacheInfo(0, info));
    // Offsets 0, 28, 84, 96, 160, 168, 216, 220, 224, 228, then 196 and 200 of the client's record.
    const std::uint32_t expected[12] = {1572480, 1843, 90210, 12044, 87155, 3055, 7, 4096, 66, 51230, 3102, 9876};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(info.values[i], expected[i]) << "value " << i;

    emu::failCall("NWGetCacheInfo", nwerr::NOT_BINDERY_ADMIN);
    NWServer::TNWCacheInfo untouched;
    untouched.values[0] = 77;
    EXPECT_FALSE(NWServer::getCacheInfo(FS4A, untouched));
    EXPECT_EQ(untouched.values[0], 77u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::NOT_BINDERY_ADMIN));
}

TEST_F(ServerTest, serialNumberComesBackInMachineOrder) {
    EXPECT_EQ(NWServer::getServerSerial("fs3"), 0x00012345u);
    EXPECT_EQ(NWServer::getServerSerial("FS4A"), 0x0004A411u);
    EXPECT_EQ(argsOf("NWGetNetworkSerialNumber"), (std::vector<std::string>{"conn=1", "conn=2"}));
    EXPECT_EQ(NWServer::lasterror, 0);
}

// A byte swap has no failure to report: whatever the client answers is taken at its word, with no code kept.
// The library asks the client rather than swapping by itself, so a client that swaps otherwise is followed.
TEST_F(ServerTest, swapsAreTheClientsAnswer) {
    emu::failCall("NWLongSwap", 0x0BADF00D);
    EXPECT_EQ(NWServer::getServerSerial("FS3"), 0x0BADF00Du);
    EXPECT_EQ(kavel::longSwap(0x01020304), 0x0BADF00Du);
    EXPECT_EQ(NWServer::lasterror, 0);
}

TEST_F(ServerTest, serialNumberOfAnUnreachableServerIsZero) {
    EXPECT_EQ(NWServer::getServerSerial("NOSUCH"), 0u);
    EXPECT_NE(NWServer::lasterror, 0);
    // Without a connection there is nobody to ask.
    EXPECT_EQ(emu::callCount("NWGetNetworkSerialNumber"), 0u);

    emu::failCall("NWGetNetworkSerialNumber", nwerr::INVALID_CONNECTION);
    EXPECT_EQ(NWServer::getServerSerial("FS3"), 0u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(ServerTest, loginStatusFollowsTheServer) {
    EXPECT_TRUE(NWServer::serverLoginOK(0));
    emu::execute("UPDATE servers SET logins_enabled = 0 WHERE name = 'FS3'");
    EXPECT_FALSE(NWServer::serverLoginOK(FS3));
    EXPECT_EQ(NWServer::lasterror, 0);

    EXPECT_FALSE(NWServer::serverLoginOK(NO_SUCH_HANDLE));
    EXPECT_EQ(NWServer::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(ServerTest, lasterrorKeepsTheFailureUntilReset) {
    NWServer::TNWServer service;
    EXPECT_EQ(service.getLastError(), "0000");

    EXPECT_FALSE(NWServer::serverLoginOK(NO_SUCH_HANDLE));
    EXPECT_TRUE(NWServer::serverLoginOK(FS3));
    EXPECT_EQ(service.getLastError(), "8801");

    kavel::lasterror = 0x1234;
    service.resetLastError();
    EXPECT_EQ(service.getLastError(), "0000");
    EXPECT_EQ(kavel::lasterror, 0x1234);
}

}  // namespace
