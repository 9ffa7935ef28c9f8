// kavel's commands when a client call they make fails: run in this process over a copy of the small network,
// with the call made to answer a code, each case checks the exit status and the one message the user gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <kavelemu/control.h>

#include "common.h"

namespace {

// The code every listed client function is made to answer; messages show it in hex as "(8801)".
constexpr std::uint32_t kInjected = 0x8801;

// One case: the command line, the client functions forced to fail, and the expected exit status
// and message fragment.
struct Injected {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> clientFunctions;  // each made to answer kInjected
    int status;
    std::string message;  // the line on standard error contains this
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& out, const Injected& c) { return out << c.name; }

// Same shape as Outcome, but filled by running the tool inside this process.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// cli::run with standard output and error caught, and a password on standard input.
ToolRun runTool(std::vector<std::string> args) {
    // Every run gets "secret\n" on std::cin, so a command that asks for a password reads it from
    // here.
    std::istringstream in("secret\n");
    auto* savedIn = std::cin.rdbuf(in.rdbuf());
    // Adds the program name first, as a real argv has it.
    args.insert(args.begin(), "kavel");
    std::vector<const char*> argv;
    // The c_str pointers stay valid because args is not changed again before return.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    // Only output written through std::cout and std::cerr is captured; bytes written straight to
    // file descriptors 1 and 2 are not.
    auto* savedOut = std::cout.rdbuf(out.rdbuf());
    auto* savedErr = std::cerr.rdbuf(err.rdbuf());
    ToolRun run;
    run.status = cli::run(static_cast<int>(argv.size()), argv.data());
    // The streams are restored before the strings are read, so later gtest output reaches the
    // terminal again.
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErr);
    std::cin.rdbuf(savedIn);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class InjectedFailure : public ::testing::TestWithParam<Injected> {
protected:
    void SetUp() override {
        // The emulator's own copy is the network; nothing may point the tool elsewhere.
        ::unsetenv("KAVEL_NETWORK");
        // No terminal: a password is read from the input each run gives.
        ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
        // Every test of this fixture, the parameterised ones and the TEST_F below alike, starts on
        // a fresh emulator copy of the small network.
        emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/small");
    }
};

// Each case runs its command twice: untouched first, then with the listed functions failing.
TEST_P(InjectedFailure, endsWithTheMessageAndStatus) {
    const Injected& c = GetParam();
    // The same command works on the untouched network, so the failure below is the injected one's.
    const ToolRun clean = runTool(c.args);
    ASSERT_EQ(clean.status, 0) << clean.err;
    emu::reset();
    // Every listed function is made to answer kInjected; serverOption lists two, so both calls
    // that could reach FS4B fail.
    for (const auto& function : c.clientFunctions) emu::failCall(function, kInjected);
    const ToolRun run = runTool(c.args);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("kavel: ")) << run.err;
    // Exactly one newline: the failure is reported as one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// The -q variants exit 3 instead of 1 on the same failure, while the message on standard error
// stays the same. Test names are taken from the name field, so each must be a valid gtest name,
// hence no spaces.
INSTANTIATE_TEST_SUITE_P(
    Commands, InjectedFailure,
    ::testing::Values(
        Injected{"members", {"members", "staff"}, {"NWGetObjectID"}, 1, "cannot look up group STAFF on FS3 (8801)"},
        Injected{"groups", {"groups", "alice"}, {"NWGetObjectID"}, 1, "cannot look up user ALICE on FS3 (8801)"},
        Injected{"id", {"id", "alice", "-t", "user"}, {"NWGetObjectID"}, 1, "cannot look up user ALICE on FS3 (8801)"},
        Injected{"passcheck", {"passcheck", "alice"}, {"NWVerifyObjectPassword"}, 1,
                 "the password of ALICE could not be checked (8801)"},
        Injected{"passcheckQuiet", {"passcheck", "-q", "alice"}, {"NWVerifyObjectPassword"}, 3,
                 "the password of ALICE could not be checked (8801)"},
        Injected{"ismemberQuiet", {"ismember", "-q", "bob", "staff"}, {"NWGetObjectID"}, 3,
                 "cannot look up user BOB on FS3 (8801)"},
        Injected{"whoami", {"whoami"}, {"NWGetConnectionInformation"}, 1,
                 "cannot tell who is logged in on FS3 (8801)"},
        Injected{"userlistLong", {"userlist", "--long"}, {"NWGetInetAddr"}, 1, "cannot read connection 1 of FS3 (8801)"},
        Injected{"conn", {"conn", "5"}, {"NWGetConnectionUsageStats"}, 1,
                 "cannot read the statistics of connection 5 of FS3 (8801)"},
        Injected{"messages", {"messages"}, {"NWGetBroadCastMessage"}, 1,
                 "cannot read the waiting message from FS3 (8801)"},
        Injected{"broadcasts", {"broadcasts", "off"}, {"NWSetBroadcastMode"}, 1,
                 "the broadcast mode on FS3 was not changed (8801)"},
        Injected{"sendConn", {"send", "--conn", "5", "hi"}, {"NWSendBroadcastMessage"}, 1,
                 "the message could not be sent to connection 5 of FS3 (8801)"},
        Injected{"sendConsole", {"send", "--console", "hi"}, {"NWBroadcastToConsole"}, 1,
                 "the console of FS3 did not take the message (8801)"},
        Injected{"serverTime", {"server", "time"}, {"NWGetFileServerDateAndTime"}, 1,
                 "cannot read the clock of FS3 (8801)"},
        Injected{"serverTimeSet", {"server", "time", "--set", "2026-12-13 10:00"}, {"NWSetFileServerDateAndTime"}, 1,
                 "the clock of FS3 was not set (8801)"},
        Injected{"serverCache", {"server", "cache"}, {"NWGetCacheInfo"}, 1,
                 "cannot read the cache counters of FS3 (8801)"},
        Injected{"loginStatus", {"server", "login-status"}, {"NWGetFileServerLoginStatus"}, 1,
                 "cannot tell whether FS3 lets users log in (8801)"},
        Injected{"serverOption", {"nlist", "user", "-S", "fs4b"}, {"NWCCOpenConnByName", "NWGetConnectionHandle"}, 1,
                 "no connection to server FS4B (8801)"}),
    [](const ::testing::TestParamInfo<Injected>& info) { return std::string(info.param.name); });

// Only the fixture's SetUp is used here and nothing is injected: the lookup of NOBODY fails on its
// own network.
TEST_F(InjectedFailure, jsonErrorCarriesTheCodeItsMeaningAndTheArgument) {
    const ToolRun run = runTool({"--json", "groups", "nobody"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    // With --json the one-line error on standard error must parse as a JSON object.
    const auto error = nlohmann::json::parse(run.err);
    EXPECT_EQ(error.at("error"), "no user NOBODY on FS3 (89FC)");
    // code is the hex without parentheses, and argument is the name in upper case although
    // "nobody" was typed.
    EXPECT_EQ(error.at("code"), "89FC");
    EXPECT_EQ(error.at("meaning"), "no such object");
    EXPECT_EQ(error.at("argument"), "NOBODY");
}

}  // namespace
