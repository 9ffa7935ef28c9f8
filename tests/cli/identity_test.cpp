// Who is logged in where: version, identity, servers, the user list and connections.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Identity, KavelCommand,
    ::testing::Values(
        Case{"version", {"version"}, 0, {"1.20 / 3.30 - 12 Aug 1997", "Network available yes", "Primary connection 1"}},
        Case{"whoami",
             {"whoami"},
             0,
             {"User ALICE", "Full name Alice Archer", "Server FS3", "Connection 2", "Object ID 01000001", "Type user",
              "Console operator yes", "Manager no"}},
        Case{"servers", {"servers"}, 0, {"Server Connection", "FS3 2", "FS4A 3"}},
        Case{"userlist",
             {"userlist"},
             0,
             {"Connection User", "1 SUPERVISOR", "2 ALICE", "5 BOB", "7 BOB"},
             {"Not Logged In"}},
        Case{"userlist_all", {"userlist", "--all"}, 0, {"1 SUPERVISOR", "7 BOB", "Not Logged In"}},
        Case{"conn_own",
             {"conn"},
             0,
             {"Connection 2", "Server FS3", "User ALICE", "Type user", "Address 0000ABCD00001B2C3D4E",
              "Login time 1998-03-02 08:15:00", "Requests 1201"}},
        Case{"conn_other", {"conn", "5"}, 0, {"Connection 5", "User BOB", "Address 0000ABCD00001B000005"}},
        Case{"conn_not_logged_in", {"conn", "4"}, 0, {"Connection 4", "User", "Type none"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    IdentityJson, KavelCommand,
    ::testing::Values(
        Case{"version",
             {"version", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/version", "1.20"}, {"/library", "3.30 - 12 Aug 1997"}, {"/network", true}, {"/primaryConnection", 1}}},
        Case{"global_flag_before_command",
             {"--json", "whoami"},
             0,
             {},
             {},
             {},
             {},
             {{"/name", "ALICE"},
              {"/connection", 2},
              {"/objectId", "01000001"},
              {"/consoleOperator", true},
              {"/manager", false}}},
        Case{"userlist",
             {"userlist", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/0/connection", 1}, {"/0/name", "SUPERVISOR"}, {"/3/connection", 7}, {"/3/name", "BOB"}}},
        Case{"userlist_unnumbered",
             {"userlist", "--all", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/2/connection", nullptr}, {"/2/name", "Not Logged In"}}},
        Case{"conn",
             {"conn", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/connection", 2}, {"/address", "0000ABCD00001B2C3D4E"}}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    IdentityFailures, KavelCommand,
    ::testing::Values(
        Case{"conn_beyond_maximum", {"conn", "21"}, 1, {}, {}, "getConnectInfo: 89FD bad station number"}),
    caseName);

TEST_F(KavelCli, columnsLineUp) {
    const Outcome run = kavel({"userlist"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Numbers are right-aligned under their heading, names start in one column.
    EXPECT_NE(run.out.find("Connection  User\n"
                           "         1  SUPERVISOR\n"
                           "         2  ALICE\n"),
              std::string::npos)
        << run.out;
}

TEST_F(KavelCli, preferredServerBecomesPrimary) {
    const Outcome set = kavel({"preferred", "fs4a"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(hasLine(normalisedLines(set.out), "Preferred server FS4A")) << set.out;
    const Outcome who = kavel({"whoami"});
    EXPECT_TRUE(hasLine(normalisedLines(who.out), "User ADMIN")) << who.out;
    EXPECT_TRUE(hasLine(normalisedLines(who.out), "Server FS4A")) << who.out;
}

}  // namespace
}  // namespace kavel_cli_test
