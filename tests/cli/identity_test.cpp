// Who is logged in where: version, identity, servers, the user list and connections.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// Rows are matched after blank squeezing, so "FS3 2" matches whatever the column widths. absent
// names rows that must not appear: plain userlist lists only logged-in connections and leaves out
// "4 (not logged in)", which --all shows along with every other number up to 20.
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
             {"4 (not logged in)"}},
        Case{"userlist_all_numbers_every_row",
             {"userlist", "--all"},
             0,
             {"1 SUPERVISOR", "3 (not logged in)", "4 (not logged in)", "7 BOB", "20 (not logged in)"}},
        Case{"userlist_long",
             {"userlist", "--long"},
             0,
             {"Connection User Object ID Login time Address",
              "2 ALICE 01000001 1998-03-02 08:15:00 0000ABCD:00001B2C3D4E",
              "7 BOB 01000002 1998-03-02 08:30:12 0000ABCD:00001B000007"}},
        Case{"userlist_of_another_server", {"userlist", "-S", "fs4a"}, 0, {"3 ADMIN"}, {"2 ALICE"}},
        Case{"whoami_on_another_server", {"whoami", "-S", "fs4a"}, 0, {"User ADMIN", "Server FS4A", "Connection 3"}},
        Case{"conn_own",
             {"conn"},
             0,
             {"Connection 2", "Server FS3", "User ALICE", "Type user", "Address 0000ABCD:00001B2C3D4E",
              "Login time 1998-03-02 08:15:00", "Requests 1201"}},
        Case{"conn_other", {"conn", "5"}, 0, {"Connection 5", "User BOB", "Address 0000ABCD:00001B000005"}},
        Case{"conn_not_logged_in", {"conn", "4"}, 0, {"Connection 4", "User", "Address 0000ABCD:00001B000004"}},
        Case{"conn_on_another_server", {"conn", "3", "-S", "fs4a"}, 0, {"Connection 3", "User ADMIN", "Server FS4A"}}),
    caseName);

// global_flag_before_command shows --json accepted before the command name. In the userlist array
// the connections are 1, 2, 5 and 7, so "/3/connection" is 7 (BOB); with --all the array has one
// entry per number, so "/2" is connection 3, whose name is null.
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
        Case{"userlist_numbered",
             {"userlist", "--all", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/2/connection", 3}, {"/2/name", nullptr}}},
        Case{"userlist_long",
             {"userlist", "--long", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/1/name", "ALICE"},
              {"/1/objectId", "01000001"},
              {"/1/loginTime", "1998-03-02 08:15:00"},
              {"/1/address", "0000ABCD:00001B2C3D4E"}}},
        Case{"conn",
             {"conn", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/connection", 2}, {"/address", "0000ABCD:00001B2C3D4E"}, {"/tree", nullptr}}}),
    caseName);

// These messages are matched whole, prefix and parenthesised code included, against the one line
// on standard error.
INSTANTIATE_TEST_SUITE_P(
    IdentityFailures, KavelCommand,
    ::testing::Values(
        Case{"conn_beyond_maximum", {"conn", "21"}, 1, {}, {}, "kavel: cannot read connection 21 of FS3 (89FD)"},
        Case{"conn_unused", {"conn", "3"}, 1, {}, {}, "kavel: connection 3 of FS3 is not in use"}),
    caseName);

// The raw output is searched, not normalised lines, so widths count: "Connection" is 10 characters
// and each number is padded to 10 so it ends under the heading, followed by two spaces before the
// name.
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

// The preferred server is kept between runs: the next plain whoami reports ADMIN on FS4A, the same
// as whoami -S fs4a.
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
