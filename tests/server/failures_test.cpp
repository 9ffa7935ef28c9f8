// Each client function of the server's facts and users made to fail: the operation gives its failure result,
// what it was handed is left as the operation says, the server keeps what it had, and the code reaches
// NWServer's lasterror.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "server_fixture.h"

using namespace kavel::rtl;

namespace {

using server_test::code;
using server_test::FS3;
using server_test::ServerTest;

constexpr std::uint32_t INJECTED = nwerr::NOT_BINDERY_ADMIN;

// An operation that hands the client's record on as it is: on failure the caller's buffer is left as it was,
// and a missing buffer is refused.
template <bool (*operation)(std::uint32_t, void*), std::uint32_t conn>
bool leavesTheBuffer() {
    std::array<std::uint8_t, 512> buffer;
    buffer.fill(0xEE);
    return !operation(conn, buffer.data()) &&
           std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; }) &&
           !operation(conn, nullptr);
}

struct FailingCall {
    const char* name;
    const char* function;
    bool (*failedAsDocumented)();
};
using small_network::operator<<;

class FailingServerCall : public ServerTest, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingServerCall, givesTheFailureResultAndKeepsTheCode) {
    const FailingCall& c = GetParam();
    emu::failCall(c.function, INJECTED);
    EXPECT_TRUE(c.failedAsDocumented());
    EXPECT_EQ(NWServer::lasterror, code(INJECTED));
    EXPECT_GE(emu::callCount(c.function), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Server, FailingServerCall,
    ::testing::Values(
        // A server whose login state cannot be read is not reported as open to logins.
        FailingCall{"server_information", "NWGetFileServerInfo",
                    leavesTheBuffer<NWServer::getServerInformation, small_network::FS4A>},
        FailingCall{"file_system_stats", "NWGetFileSystemStats", leavesTheBuffer<NWServer::getFileSysStats, FS3>},
        FailingCall{"disk_cache_stats", "NWGetDiskCacheStats", leavesTheBuffer<NWServer::getDiskCacheStats, FS3>},
        FailingCall{"login_status", "NWGetFileServerLoginStatus", [] { return !NWServer::serverLoginOK(FS3); }},
        FailingCall{"set_clock", "NWSetFileServerDateAndTime",
                    [] {
                        const std::string before =
                            emu::query("SELECT clock_offset FROM servers WHERE name = 'FS3'").at(0).at(0);
                        return !NWServer::setServerDateTime(FS3, EncodeDate(2001, 7, 4)) &&
                               emu::query("SELECT clock_offset FROM servers WHERE name = 'FS3'").at(0).at(0) ==
                                   before;
                    }},
        FailingCall{"user_connections", "NWGetObjectConnectionNumbers",
                    [] {
                        // The list is cleared before the call; the count is the caller's until a call succeeds.
                        NWServer::TNWUserConnList list;
                        std::fill(std::begin(list), std::end(list), 0xEEEE);
                        std::uint16_t count = 99;
                        return !NWServer::getUserConnList(FS3, "BOB", count, list) && count == 99 &&
                               std::all_of(std::begin(list), std::end(list), [](std::uint16_t n) { return n == 0; });
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
