// The server commands: facts, the clock, the login status and the cache.
#include <gtest/gtest.h>

#include <ctime>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// A server named in lower case, as a positional NAME or through -S, is reported upper-cased. Each
// subcommand reports on the server it was pointed at rather than on FS3.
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
        Case{"server_info_by_option", {"server", "info", "-S", "fs4a"}, 0, {"Server FS4A"}},
        Case{"server_login_status", {"server", "login-status"}, 0, {"Server FS3", "Logins enabled yes"}},
        Case{"server_login_status_elsewhere", {"server", "login-status", "-S", "fs4b"}, 0, {"Server FS4B"}},
        Case{"server_time_elsewhere", {"server", "time", "-S", "fs4a"}, 0, {"Server FS4A"}},
        Case{"server_cache_elsewhere", {"server", "cache", "-S", "fs4a"}, 0, {"Server FS4A"}}),
    caseName);

// JSON pointers into the single object each command prints. The serial number stays a string, so
// its leading zeros are kept.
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
        Case{"server_login_status", {"server", "login-status", "--json"}, 0, {}, {}, {}, {}, {{"/loginsEnabled", true}}}),
    caseName);

// An unknown server is a network failure (1), and its name is upper-cased in the message. Naming
// one server by position and another by -S is a usage error (2).
INSTANTIATE_TEST_SUITE_P(
    ServerFailures, KavelCommand,
    ::testing::Values(
        Case{"server_info_unknown", {"server", "info", "nosuch"}, 1, {}, {}, "kavel: no connection to server NOSUCH"},
        Case{"server_names_differ", {"server", "info", "fs3", "-S", "fs4a"}, 2, {}, {}, "NAME and --server"}),
    caseName);

TEST_F(KavelCli, cacheCountersByNameInTheRecordsOrder) {
    // The cache statistics are compared by key order first, then by value.
    const Outcome run = kavel({"server", "cache", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Read in its own order: the stable order of the counters is what is checked.
    const auto doc = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    // items() of an ordered_json yields the keys in the order the output gave them.
    for (const auto& [key, value] : doc.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"server", "upTime", "cacheBuffers", "readRequests", "writeRequests",
                                              "hits", "misses", "physicalReads", "physicalWrites", "dirtyBuffers",
                                              "bufferSize", "maxDirtyTime", "lruSittingTime"}));
    // The values are the small network's own.
    const json network = json::parse(networkFile());
    // Only FS3's entry is compared, and only when the store records statistics for it. Every cache
    // counter there must match the output under the same key.
    for (const auto& server : network.at("servers")) {
        if (server.at("name") != "FS3" || !server.contains("statistics")) continue;
        for (const auto& [key, value] : server.at("statistics").at("cache").items()) {
            EXPECT_EQ(doc.at(key), value) << key;
        }
    }
}

TEST_F(KavelCli, serverClockSetFromTheWorkstation) {
    // Set far away first, so that a clock that was not set cannot pass for one that was.
    ASSERT_EQ(kavel({"server", "time", "--set", "1990-01-01 00:00"}).status, 0);
    // Only FS4A is set from the workstation's clock; the primary server FS3 is left at 1990.
    const Outcome synced = kavel({"server", "time", "--sync", "-S", "fs4a", "--json"});
    ASSERT_EQ(synced.status, 0) << synced.err;
    const std::time_t now = std::time(nullptr);
    char year[8];
    // Only the year of the workstation's local time is compared, so the seconds between the run
    // and this check do not matter.
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    EXPECT_TRUE(json::parse(synced.out).at("time").get<std::string>().starts_with(year)) << synced.out;
    // The primary server kept its own clock.
    EXPECT_TRUE(json::parse(kavel({"server", "time", "--json"}).out).at("time").get<std::string>().starts_with("1990"));
}

TEST_F(KavelCli, serverClockTakesTheDateGiven) {
    // The date is written with a 'T' between date and time; the other tests write a space.
    const Outcome set = kavel({"server", "time", "--set", "2001-03-04T10:20:30"});
    ASSERT_EQ(set.status, 0) << set.err;
    // The text output is checked only for mentioning the server time.
    EXPECT_NE(set.out.find("Server time"), std::string::npos) << set.out;
    const Outcome shown = kavel({"server", "time", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The server's clock runs on from the moment it was set.
    EXPECT_TRUE(json::parse(shown.out).at("time").get<std::string>().starts_with("2001-03-04 10:2")) << shown.out;
}

}  // namespace
}  // namespace kavel_cli_test
