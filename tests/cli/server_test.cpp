// The server commands: facts, the clock, the login status and the cache.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Server, KavelCommand,
    ::testing::Values(
        Case{"server_info",
             {"server", "info"},
             0,
             {"Server FS3", "Version 3.12", "Connections 20", "Peak 9", "Volumes 2", "SFT level 2", "TTS level 1",
              "Serial number 00012345"}},
        Case{"server_info_named",
             {"server", "info", "fs4a"},
             0,
             {"Server FS4A", "Version 4.11", "Connections 250", "Volumes 3"}},
        Case{"server_login_status", {"server", "login-status"}, 0, {"Logins enabled yes"}},
        Case{"server_cache", {"server", "cache"}, 0, {"Offset Value"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    ServerJson, KavelCommand,
    ::testing::Values(
        Case{"server_info",
             {"server", "info", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/version", "3.12"}, {"/maxConnections", 20}, {"/serialNumber", "00012345"}}},
        Case{
            "server_cache", {"server", "cache", "--json"}, 0, {}, {}, {}, {}, {{"/0/offset", 0}, {"/11/offset", 200}}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    ServerFailures, KavelCommand,
    ::testing::Values(
        Case{"server_info_unknown", {"server", "info", "nosuch"}, 1, {}, {}, "getServerHandle: "}),
    caseName);

TEST_F(KavelCli, serverClockTakesTheDateGiven) {
    const Outcome set = kavel({"server", "time", "--set", "3/4/2001 10:20:30"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("Server time"), std::string::npos) << set.out;
    const Outcome shown = kavel({"server", "time", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The server's clock runs on from the moment it was set.
    EXPECT_TRUE(json::parse(shown.out).at("time").get<std::string>().starts_with("2001-03-04 10:2")) << shown.out;
}

}  // namespace
}  // namespace kavel_cli_test
