// What the tool does with a command line it cannot use, without a client, and its help.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

const std::string kLongName(48, 'N');
const std::string kLongMessage(128, 'm');

INSTANTIATE_TEST_SUITE_P(
    UsageErrors, KavelCommand,
    ::testing::Values(
        Case{"no_command", {}, 2, {}, {}, "subcommand"},
        Case{"unknown_command", {"frobnicate"}, 2, {}, {}, "unknown command 'frobnicate'"},
        Case{"unknown_server_command", {"server", "uptime"}, 2, {}, {}, "unknown command 'server uptime'"},
        Case{"extra_argument", {"whoami", "bob"}, 2, {}, {}, "not expected: bob"},
        Case{"missing_argument", {"members"}, 2, {}, {}, "GROUP is required"},
        Case{"missing_type", {"nlist"}, 2, {}, {}, "TYPE is required"},
        Case{"unknown_type",
             {"nlist", "printers"},
             2,
             {},
             {},
             "unknown object type 'printers'; use one of: user, group"},
        Case{"unknown_id_type", {"id", "alice", "--type", "wizard"}, 2, {}, {}, "unknown object type 'wizard'"},
        Case{"empty_name", {"fullname", " "}, 2, {}, {}, "NAME must not be empty"},
        Case{"name_too_long", {"groups", kLongName}, 2, {}, {}, "longer than 47 characters"},
        Case{"conn_not_numeric", {"conn", "abc"}, 2, {}, {}, "not a connection number: 'abc'"},
        Case{"conn_zero", {"conn", "0"}, 2, {}, {}, "not a connection number"},
        Case{"conn_too_large", {"conn", "65536"}, 2, {}, {}, "not a connection number"},
        Case{"send_conn_not_numeric", {"send", "--conn", "five", "hi"}, 2, {}, {}, "not a connection number"},
        Case{"send_without_message", {"send", "bob"}, 2, {}, {}, "give the user and the message"},
        Case{"send_conn_two_words", {"send", "--conn", "5", "hello", "there"}, 2, {}, {}, "give only the message"},
        Case{"send_three_words", {"send", "bob", "hello", "there"}, 2, {}, {}, "not expected: there"},
        Case{"send_conn_and_console", {"send", "--conn", "5", "--console", "hi"}, 2, {}, {}, "excludes"},
        Case{"send_message_too_long", {"send", "bob", kLongMessage}, 2, {}, {}, "longer than 127 characters"},
        Case{"passcheck_no_input", {"passcheck", "alice"}, 2, {}, {}, "no password"},
        Case{"broadcasts_unknown_mode", {"broadcasts", "loud"}, 2, {}, {}, "unknown broadcast mode 'loud'"},
        Case{"server_without_subcommand", {"server"}, 2},
        Case{"date_unreadable", {"server", "time", "--set", "13/45/2001 10:00"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_not_a_date", {"server", "time", "--set", "tomorrow"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_before_netware", {"server", "time", "--set", "1/1/1970 10:00"}, 2, {}, {}, "1980 to 2155"},
        Case{"date_beyond_the_year_byte", {"server", "time", "--set", "1/1/2156 10:00"}, 2, {}, {}, "not 2156"},
        Case{"network_missing", {"whoami", "--network", "no/such/directory"}, 2, {}, {}, "--network"},
        Case{"network_not_a_network", {"whoami", "--network", "."}, 2, {}, {}, "not a network directory"}),
    caseName);

TEST_F(KavelCli, networkFromTheEnvironment) {
    const Outcome run = runKavel({"whoami"}, {}, {"KAVEL_NETWORK=" + network_.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(normalisedLines(run.out), "User ALICE")) << run.out;
}

TEST_F(KavelCli, withoutTheClientOnlyVersionAnswers) {
    const fs::path noClient = network_ / "no-client";
    fs::create_directory(noClient);
    const std::vector<std::string> env = {"KAVEL_CLIENT_DIR=" + noClient.string()};

    const Outcome version = runKavel({"--network", network_.string(), "version"}, {}, env);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "1.20 / 3.30 - 12 Aug 1997")) << version.out;
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "Network available no")) << version.out;

    const Outcome who = runKavel({"--network", network_.string(), "whoami"}, {}, env);
    EXPECT_EQ(who.status, 1);
    EXPECT_EQ(who.out, "");
    EXPECT_EQ(who.err, "kavel: nwInit: network not available: FFFF client library not loaded\n");
}

TEST_F(KavelCli, helpOnEveryCommand) {
    for (const std::vector<std::string>& command : {std::vector<std::string>{},
                                                    {"whoami"},
                                                    {"servers"},
                                                    {"slist"},
                                                    {"userlist"},
                                                    {"nlist"},
                                                    {"members"},
                                                    {"groups"},
                                                    {"equiv"},
                                                    {"ismember"},
                                                    {"fullname"},
                                                    {"id"},
                                                    {"passcheck"},
                                                    {"send"},
                                                    {"messages"},
                                                    {"broadcasts"},
                                                    {"conn"},
                                                    {"server"},
                                                    {"server", "info"},
                                                    {"server", "time"},
                                                    {"server", "login-status"},
                                                    {"server", "cache"},
                                                    {"preferred"},
                                                    {"version"}}) {
        auto args = command;
        args.push_back("--help");
        const Outcome run = kavel(args);
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_NE(run.out.find("--json"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--network"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace kavel_cli_test
