// What the tool does with a command line it cannot use, without a client, and its help.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// 48 bytes, one more than the 47 a name may have.
const std::string kLongName(48, 'N');
// 128 bytes, one more than the 127 a message may have.
const std::string kLongMessage(128, 'm');

// Every row here ends in status 2, a command line the tool rejects, apart from the help and
// version runs (0) and the two --network runs (1). A type given as a number is still checked
// against the known types, so 65535 is refused as well. A hex code with non-hex digits is refused
// too. With --json, the usage error is written as a JSON object holding the message and the
// argument it concerns. Dates must be yyyy-mm-dd hh:nn with optional seconds, nothing trailing, in
// 1980 to 2155. -q is accepted only on a command that answers a question.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, KavelCommand,
    ::testing::Values(
        Case{"help_command", {"help"}, 0, {"Usage: kavel [OPTIONS] [SUBCOMMAND]"}},
        Case{"help_of_a_command", {"help", "server", "time"}, 0, {"Usage: kavel server time [OPTIONS]"}},
        Case{"help_of_no_command", {"help", "frobnicate"}, 2, {}, {}, "no command 'frobnicate'; see kavel help"},
        Case{"version_flag", {"--version"}, 0, {"kavel 1.20"}},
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
             "unknown object type 'printers'; use one of: user, group, printq, fileserver, jobserver"},
        Case{"type_number_out_of_range", {"nlist", "65535"}, 2, {}, {}, "unknown object type '65535'"},
        Case{"type_code_not_hex", {"nlist", "0x03zz"}, 2, {}, {}, "unknown object type '0x03zz'"},
        Case{"json_usage_error",
             {"--json", "nlist", "printers"},
             2,
             {},
             {},
             "{\"error\":\"unknown object type 'printers'; use one of:"},
        Case{"json_usage_error_names_the_argument", {"--json", "nlist", "printers"}, 2, {}, {}, "\"argument\":\"TYPE\"}"},
        Case{"quiet_on_a_question_only", {"members", "-q", "staff"}, 2, {}, {}, "-q"},
        Case{"empty_message", {"send", "bob", " "}, 2, {}, {}, "the message is empty"},
        Case{"unknown_id_type", {"id", "alice", "--type", "wizard"}, 2, {}, {}, "unknown object type 'wizard'"},
        Case{"empty_name", {"fullname", " "}, 2, {}, {}, "NAME must not be empty"},
        Case{"name_too_long", {"groups", kLongName}, 2, {}, {}, "longer than 47 bytes"},
        Case{"conn_not_numeric", {"conn", "abc"}, 2, {}, {}, "not a connection number: 'abc'"},
        Case{"conn_zero", {"conn", "0"}, 2, {}, {}, "not a connection number"},
        Case{"conn_too_large", {"conn", "65536"}, 2, {}, {}, "not a connection number"},
        Case{"send_conn_not_numeric", {"send", "--conn", "five", "hi"}, 2, {}, {}, "not a connection number"},
        Case{"send_without_message", {"send", "bob"}, 2, {}, {}, "give the user and the message"},
        Case{"send_conn_two_words", {"send", "--conn", "5", "hello", "there"}, 2, {}, {}, "give only the message"},
        Case{"send_three_words", {"send", "bob", "hello", "there"}, 2, {}, {}, "not expected: there"},
        Case{"send_conn_and_console", {"send", "--conn", "5", "--console", "hi"}, 2, {}, {}, "excludes"},
        Case{"send_message_too_long", {"send", "bob", kLongMessage}, 2, {}, {}, "longer than 127 bytes"},
        Case{"passcheck_no_input", {"passcheck", "alice"}, 2, {}, {}, "no password"},
        Case{"broadcasts_unknown_mode", {"broadcasts", "loud"}, 2, {}, {}, "unknown broadcast mode 'loud'"},
        Case{"server_without_subcommand", {"server"}, 2, {}, {}, "subcommand"},
        Case{"date_unreadable", {"server", "time", "--set", "2001-13-45 10:00"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_not_a_date", {"server", "time", "--set", "tomorrow"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_in_the_old_form", {"server", "time", "--set", "3/4/2001 10:20"}, 2, {}, {}, "yyyy-mm-dd hh:nn"},
        Case{"date_with_trailing_text", {"server", "time", "--set", "2001-03-04 10:20:30x"}, 2, {}, {}, "unreadable"},
        Case{"date_before_netware", {"server", "time", "--set", "1970-01-01 10:00"}, 2, {}, {}, "1980 to 2155"},
        Case{"date_beyond_the_year_byte", {"server", "time", "--set", "2156-01-01 10:00"}, 2, {}, {}, "not 2156"},
        Case{"set_and_sync", {"server", "time", "--set", "2001-03-04 10:20", "--sync"}, 2, {}, {}, "excludes"},
        Case{"network_missing",
             {"whoami", "--network", "no/such/directory"},
             1,
             {},
             {},
             "kavel: no network at no/such/directory: no such directory"},
        Case{"network_not_a_network", {"whoami", "--network", "."}, 1, {}, {}, "not a network directory"}),
    caseName);

TEST_F(KavelCli, networkFromTheEnvironment) {
    // The third argument of runKavel adds environment entries, and KAVEL_NETWORK alone is enough
    // to find the network without --network.
    const Outcome run = runKavel({"whoami"}, {}, {"KAVEL_NETWORK=" + network_.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(normalisedLines(run.out), "User ALICE")) << run.out;
}

// A missing directory gives the same status and the same message, with its hint to --network or
// KAVEL_NETWORK, whichever of the two named it.
TEST_F(KavelCli, aNetworkThatIsNotThereReadsTheSameWhicheverWayItIsNamed) {
    // A path inside the network directory that is never created, so it is sure to be missing.
    const std::string missing = (network_ / "missing").string();
    const Outcome byOption = runKavel({"--network", missing, "whoami"}, {});
    const Outcome byEnvironment = runKavel({"whoami"}, {}, {"KAVEL_NETWORK=" + missing});
    EXPECT_EQ(byOption.status, 1);
    EXPECT_EQ(byOption.err, "kavel: no network at " + missing + ": no such directory (name one with --network or KAVEL_NETWORK)\n");
    EXPECT_EQ(byEnvironment.status, byOption.status);
    EXPECT_EQ(byEnvironment.err, byOption.err);
}

TEST_F(KavelCli, aBrokenNetworkIsOneMessage) {
    // A database that is no database: the client cannot open it, and the user reads why in one line.
    fs::remove(network_ / "network.json");
    { std::ofstream(network_ / "network.db", std::ios::binary | std::ios::trunc) << "not a database at all"; }
    // The network directory now holds only the unreadable network.db, and no network.json.
    const Outcome run = runKavel({"whoami"}, {}, {"KAVEL_NETWORK=" + network_.string()});
    EXPECT_EQ(run.status, 1);
    // Nothing reaches standard output, and the error is a single line: exactly one newline in all.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("kavel: the network at " + network_.string() + " cannot be opened: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(KavelCli, aloneItShowsWhatItCanDo) {
    // With no arguments at all, the run still exits 0 and prints the summary of subcommands.
    const Outcome run = kavel({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Subcommands:"), std::string::npos) << run.out;
    // The exit statuses of yes/no commands are told once, here.
    EXPECT_NE(run.out.find("0 yes, 1 no, 2 usage error, 3 the operation failed"), std::string::npos) << run.out;
}

TEST_F(KavelCli, helpReadsAsHelp) {
    const Outcome run = kavel({"help", "send"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Option values are named in words, never by the parser's type and check annotations.
    for (const char* annotation : {"TEXT", "UINT", "Excludes", "1..65535", ":DIR", "$KAVEL_NETWORK"})
        EXPECT_EQ(run.out.find(annotation), std::string::npos) << annotation << " in\n" << run.out;
    // Option values are named as N and NAME in the help text.
    EXPECT_NE(run.out.find("--conn N"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-S,--server NAME"), std::string::npos) << run.out;
    // The default network is the directory it really is.
    EXPECT_NE(run.out.find("kavel/network)"), std::string::npos) << run.out;
}

TEST_F(KavelCli, withoutTheClientOnlyVersionAnswers) {
    // An empty directory given as KAVEL_CLIENT_DIR, so the client has nothing to load from.
    const fs::path noClient = network_ / "no-client";
    fs::create_directory(noClient);
    const std::vector<std::string> env = {"KAVEL_CLIENT_DIR=" + noClient.string()};

    // version answers even without the client: it reports its own version and that the network is
    // not available.
    const Outcome version = runKavel({"--network", network_.string(), "version"}, {}, env);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "1.20 / 3.30 - 12 Aug 1997")) << version.out;
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "Network available no")) << version.out;

    // A command that needs the network fails with status 1 and says so in one stderr line, ending
    // in the FFFF code.
    const Outcome who = runKavel({"--network", network_.string(), "whoami"}, {}, env);
    EXPECT_EQ(who.status, 1);
    EXPECT_EQ(who.out, "");
    EXPECT_EQ(who.err, "kavel: the NetWare client cannot be loaded; the network at " + network_.string() +
                           " was not opened (FFFF)\n");
}

TEST_F(KavelCli, helpOnEveryCommand) {
    // The empty command stands for the top-level help. Every entry must exit 0 with --help and
    // list the --json and --network options.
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
        // args.front() is never empty to print: for the empty command it is "--help" itself.
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_NE(run.out.find("--json"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--network"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace kavel_cli_test
