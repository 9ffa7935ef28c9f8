// The control API and the emulator's start-up: throw-away imports, reset, injected failures, the trace, SQL
// for tests, where the network comes from, and a network that cannot be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "calls/api.h"
#include "control/state.h"
#include "emulator_fixture.h"

using ::testing::HasSubstr;
using namespace emulator_test;

namespace {

using Control = SmallNetwork;

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    // The current value is saved before anything changes, and a null value unsets the variable
    // instead of setting it, so a test can also remove a variable for its own duration.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts back exactly what the constructor found. It restores the saved text if the variable
    // existed and unsets it otherwise, so a variable that was absent stays absent rather than
    // becoming empty.
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    // The pointer is kept as given and used again in the destructor, so the text it points to must
    // still be there when the guard goes.
    const char* name_;
    // Empty when the variable was unset at construction; that is what makes the destructor unset
    // it rather than set it.
    std::optional<std::string> old_;
};

// Reads the stored broadcast mode of connection 2 on FS3 straight from the database, so tests
// check what the network holds rather than what a client call reports.
std::string modeOfOurConnection() {
    return value("SELECT broadcast_mode FROM connections WHERE server = 'FS3' AND number = 2");
}

}  // namespace

// Edits must land only in the fixture's copy. The source's network.json keeps its exact text and
// gets no database beside it, while the copy also carries the volume files.
TEST_F(Control, aCopyTakesTheChangesAndTheSourceKeepsNone) {
    const std::string source = readFile(SMALL / "network.json");
    EXPECT_NE(copy_, SMALL);
    // copy_ is made canonical before comparing, so the emulator must report the resolved path of
    // the copy.
    EXPECT_EQ(fs::path(emu::networkDirectory()), fs::canonical(copy_));
    ASSERT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), 0u);
    // The set call stores mode 2; the reset test below shows the small network starts this
    // connection at 0.
    EXPECT_EQ(modeOfOurConnection(), "2");
    EXPECT_EQ(readFile(SMALL / "network.json"), source);
    EXPECT_FALSE(fs::exists(SMALL / "network.db"));
    EXPECT_TRUE(fs::exists(copy_ / "volumes" / "FS3" / "VOL1" / "DATA" / "REPORT.TXT"));
}

// Opening another copy of the same source gives a new directory and deletes the fixture's one, so
// copies do not pile up across opens.
TEST_F(Control, theNextCopyRemovesThePreviousOne) {
    const fs::path second = emu::openNetworkCopy(SMALL.string());
    EXPECT_NE(second, copy_);
    EXPECT_FALSE(fs::exists(copy_));
    EXPECT_TRUE(fs::exists(second / "network.db"));
}

// Makes four kinds of change (a broadcast mode, a console row, a new volume file, an injected
// failure) and then checks that one reset undoes every one of them and empties the trace.
TEST_F(Control, resetBringsBackTheSourceAndForgetsFailuresAndTrace) {
    ASSERT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), 0u);
    emu::execute("INSERT INTO console(server, time, connection, text) VALUES ('FS3', '1998-01-01 00:00:00', 0, 'x')");
    writeFile(copy_ / "volumes" / "FS3" / "SYS" / "NEW.TXT", "x");
    emu::failCall("NWGetConnectionNumber", nwerr::INVALID_CONNECTION);

    emu::reset();

    EXPECT_TRUE(emu::trace().empty());
    EXPECT_EQ(modeOfOurConnection(), "0");
    EXPECT_EQ(value("SELECT count(*) FROM console"), "0");
    EXPECT_FALSE(fs::exists(copy_ / "volumes" / "FS3" / "SYS" / "NEW.TXT"));
    // The injected failure is gone after reset, so the call succeeds and reports connection 2, the
    // connection the small network gives FS3's handle.
    NWCONN_NUM n = 0;
    EXPECT_EQ(emu::api::NWGetConnectionNumber(FS3, &n), 0u);
    EXPECT_EQ(n, 2);
}

// An injected code is returned in place of the real work: the stored mode stays "0" although the
// call asked for 2.
TEST_F(Control, anInjectedFailureAnswersWithoutTouchingTheNetwork) {
    emu::failCall("NWSetBroadcastMode", nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(modeOfOurConnection(), "0");
    // Other functions go on working, and the failing call is in the trace all the same.
    EXPECT_EQ(emu::api::NWDisableBroadcasts(FS3), 0u);
    // Both calls are traced, the failed one first; FS3's handle shows as conn=1 in the argument
    // text.
    ASSERT_EQ(emu::trace().size(), 2u);
    EXPECT_EQ(emu::trace()[0].function, "NWSetBroadcastMode");
    EXPECT_EQ(emu::trace()[0].args, "conn=1 mode=2");

    // clearFailures lifts every injection, and the next call changes the network again. callCount
    // still counts the failed attempt, giving 2 in all.
    emu::clearFailures();
    EXPECT_EQ(emu::api::NWSetBroadcastMode(FS3, 3), 0u);
    EXPECT_EQ(modeOfOurConnection(), "3");
    EXPECT_EQ(emu::callCount("NWSetBroadcastMode"), 2u);
}

// Only client function names are accepted: NWScanObjects and the empty name throw
// invalid_argument, while an NWCC function is taken.
TEST_F(Control, onlyClientFunctionsCanBeMadeToFail) {
    EXPECT_THROW(emu::failCall("NWScanObjects", nwerr::FAILURE), std::invalid_argument);
    EXPECT_THROW(emu::failCall("", nwerr::FAILURE), std::invalid_argument);
    EXPECT_NO_THROW(emu::failCall("NWCCOpenConnByName", nwerr::FAILURE));
}

// One traced call: name labels the test instance, call makes exactly one API call, and function
// and args are the trace entry that call must leave.
struct TraceCase {
    const char* name;
    std::function<void()> call;
    const char* function;
    const char* args;
};

// Runs each case on the SmallNetwork fixture so the calls find an open network with FS3.
class TraceText : public SmallNetwork, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceText, listsTheInputsByName) {
    // The trace is cleared first, so the single entry asserted is the case's own call and not one
    // made while setting up.
    emu::clearTrace();
    GetParam().call();
    ASSERT_EQ(emu::trace().size(), 1u);
    EXPECT_EQ(emu::trace()[0].function, GetParam().function);
    EXPECT_EQ(emu::trace()[0].args, GetParam().args);
}

// The cases fix the argument text. The connection is shown as conn=, names are quoted, types are
// four-digit 0x values and IDs eight-digit ones. Quotes and backslashes are escaped, a control
// character becomes \xNN, a null string becomes null, targets become [a,b], and a password becomes
// ***.
INSTANTIATE_TEST_SUITE_P(
    Calls, TraceText,
    ::testing::Values(
        TraceCase{"ObjectLookup",
                  [] {
                      // id is only written by the call, so it does not appear among the traced
                      // inputs.
                      NWOBJ_ID id;
                      emu::api::NWGetObjectID(FS3, "ALICE", 0x0100, &id);
                  },
                  "NWGetObjectID", "conn=1 objectName=\"ALICE\" objectType=0x0100"},
        TraceCase{"ScanStep",
                  [] {
                      // The scan's starting ID is an input, so its value shows in the trace as
                      // objectID=0xFFFFFFFF; the null pointers are outputs and are not listed.
                      NWOBJ_ID id = 0xFFFFFFFF;
                      emu::api::NWScanObject(FS3, "*", 0x0200, &id, nullptr, nullptr, nullptr, nullptr, nullptr);
                  },
                  "NWScanObject", "conn=1 searchName=\"*\" searchType=0x0200 objectID=0xFFFFFFFF"},
        TraceCase{"QuotesAndControlCharacters", [] { emu::api::NWBroadcastToConsole(FS3, "say \"hi\"\t\\"); },
                  "NWBroadcastToConsole", "conn=1 message=\"say \\\"hi\\\"\\x09\\\\\""},
        TraceCase{"NullText", [] { emu::api::NWCCSetPrefServerName(nullptr); }, "NWCCSetPrefServerName",
                  "serverName=null"},
        TraceCase{"Targets",
                  [] {
                      // The numConns targets are listed in order, so the trace reads
                      // targets=[5,7].
                      const NWCONN_NUM to[] = {5, 7};
                      nuint8 results[2];
                      emu::api::NWSendBroadcastMessage(FS3, "hi", 2, to, results);
                  },
                  "NWSendBroadcastMessage", "conn=1 message=\"hi\" numConns=2 targets=[5,7]"},
        TraceCase{"PasswordMasked", [] { emu::api::NWVerifyObjectPassword(FS3, "ALICE", 0x0100, "SECRET"); },
                  "NWVerifyObjectPassword", "conn=1 objectName=\"ALICE\" objectType=0x0100 password=***"},
        TraceCase{"SwappedValue", [] { emu::api::NWLongSwap(0x01020304); }, "NWLongSwap", "value=0x01020304"},
        TraceCase{"ClockBytes", [] { emu::api::NWSetFileServerDateAndTime(FS3, 101, 2, 3, 4, 5, 6); },
                  "NWSetFileServerDateAndTime", "conn=1 year=101 month=2 day=3 hour=4 minute=5 second=6"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tracing is switched off, and opening a fresh network leaves it off. With it off, neither the
// trace nor callCount records the call.
TEST_F(Control, tracingStaysOffUntilSwitchedOn) {
    emu::setTracing(false);
    emu::openNetworkCopy(SMALL.string());  // a fresh network does not switch it on
    NWCONN_NUM n;
    emu::api::NWGetConnectionNumber(FS3, &n);
    EXPECT_TRUE(emu::trace().empty());
    EXPECT_EQ(emu::callCount("NWGetConnectionNumber"), 0u);
}

// Calls MAX_TRACE + 10 times and then once more. The bounds let the trace drop older entries in
// bulk, keeping anything from half to all of MAX_TRACE, but the newest call must be last.
TEST_F(Control, theTraceKeepsTheLatestCallsWithinItsBound) {
    for (std::size_t i = 0; i < emu::MAX_TRACE + 10; ++i) emu::api::NWLongSwap(static_cast<nuint32>(i));
    emu::api::NWLongSwap(0xCAFEF00D);
    EXPECT_LE(emu::trace().size(), emu::MAX_TRACE);
    EXPECT_GE(emu::trace().size(), emu::MAX_TRACE / 2);
    EXPECT_EQ(emu::trace().back().args, "value=0xCAFEF00D");
}

// A forked child sends a message to connection 2. The parent's next call must return that message,
// which shows that state written by another process is read again by a later call.
TEST_F(Control, aChangeMadeByAnotherProcessIsSeenByTheNextCall) {
    char message[128] = {};
    ASSERT_EQ(emu::api::NWGetBroadCastMessage(FS3, message), 0u);  // our connection is open before the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const NWCONN_NUM us[] = {2};
        // result starts at 0xFF so that a send which never writes it cannot pass as the success
        // value 0.
        nuint8 result = 0xFF;
        const NWCCODE rc = emu::api::NWSendBroadcastMessage(FS3, "from elsewhere", 1, us, &result);
        ::_exit(rc == 0 && result == 0 ? 0 : 1);
    }
    // The child reports through its exit status: 0 only when the send returned 0 and its one
    // per-target result was 0.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The same call made before the fork now returns the child's text.
    ASSERT_EQ(emu::api::NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "from elsewhere");
}

// Database errors surface as runtime_error carrying the database's own message, whether from
// execute or query. A NULL column comes back as an empty string in its Row.
TEST_F(Control, sqlFaultsAreNamed) {
    EXPECT_THAT([] { emu::execute("UPDATE nowhere SET x = 1"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("no such table: nowhere")));
    EXPECT_THROW(emu::query("SELEC 1"), std::runtime_error);
    EXPECT_EQ(emu::query("SELECT NULL, 'x'"), std::vector<emu::Row>({{"", "x"}}));
}

// A description that is not JSON leaves no network open. Every client call checked then answers
// REQUESTER_FAILURE and query throws. NWLongSwap only reorders bytes, so it still works, turning
// 0x11223344 into 0x44332211.
TEST(Unavailable, aNetworkThatCannotBeOpenedFailsEveryCallButTheConversions) {
    TempDir broken;
    writeFile(broken.path() / "network.json", "{ not json");
    EXPECT_THROW(emu::openNetworkCopy(broken.path().string()), std::runtime_error);

    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    NWCONN_HANDLE h = 0;
    EXPECT_EQ(emu::api::NWGetPrimaryConnectionID(&h), nwerr::REQUESTER_FAILURE);
    EXPECT_EQ(emu::api::NWCCGetPrimConnRef(&h), nwerr::REQUESTER_FAILURE);
    EXPECT_EQ(emu::api::NWLongSwap(0x11223344), 0x44332211u);
    EXPECT_THROW(emu::query("SELECT 1"), std::runtime_error);
    EXPECT_FALSE(fs::exists(broken.path() / "network.db"));  // the source is never written to

    // A good network afterwards works again.
    emu::openNetworkCopy(SMALL.string());
    // Opening a good network ends the failed state, and initialisation succeeds again.
    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), 0u);
}

// ---- where the network comes from

class Location : public ::testing::Test {
protected:
    // Each test starts with the state pointed at a directory that does not exist under the
    // temporary home. TearDown closes it so the shared state does not carry it into the next test.
    void SetUp() override { emu::detail::State::get().use(home_.path() / "unused", std::nullopt); }
    void TearDown() override { emu::detail::State::get().close(); }
    TempDir home_;
    // Declared after home_, so the temporary home exists before HOME points at it. Members are
    // destroyed in reverse order, so the variables are restored before the directory goes.
    EnvVar noNetwork_{"KAVEL_NETWORK", nullptr};
    // With both of these unset, the location is taken from HOME alone.
    EnvVar noState_{"XDG_STATE_HOME", nullptr};
    EnvVar home_var_{"HOME", home_.path().c_str()};
};

// With only HOME set, the default directory is HOME/.local/state/kavel/network. The first call
// builds it with a regular database file and a volumes folder.
TEST_F(Location, theDemoNetworkIsSetUpOnceInTheStateDirectory) {
    const fs::path dir = emu::detail::defaultNetworkDir();
    EXPECT_EQ(dir, home_.path() / ".local" / "state" / "kavel" / "network");
    EXPECT_TRUE(fs::is_regular_file(dir / "network.db"));
    EXPECT_TRUE(fs::exists(dir / "volumes"));
    // Nothing half-built is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.parent_path()), fs::directory_iterator()), 1);

    // The user's network is theirs from now on: a second start keeps it as it is.
    writeFile(dir / "volumes" / "MINE.TXT", "mine");
    // A second call returns the same directory and leaves the user's file alone, so the demo
    // network is set up only when nothing is there yet.
    EXPECT_EQ(emu::detail::defaultNetworkDir(), dir);
    EXPECT_EQ(readFile(dir / "volumes" / "MINE.TXT"), "mine");
}

// A directory that exists without network.db is returned as it is, not rebuilt. Opening it fails
// with REQUESTER_FAILURE, and openError names the missing database path.
TEST_F(Location, aBrokenNetworkInTheStateDirectoryIsReportedAndKept) {
    const fs::path dir = home_.path() / ".local" / "state" / "kavel" / "network";
    fs::create_directories(dir / "volumes");
    writeFile(dir / "volumes" / "MINE.TXT", "mine");
    EXPECT_EQ(emu::detail::defaultNetworkDir(), dir);
    emu::detail::State::get().use({}, std::nullopt);
    // The missing database makes initialisation fail rather than creating an empty one.
    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    EXPECT_THAT(emu::detail::State::get().openError(), HasSubstr((dir / "network.db").string() + ": missing"));
    // The user's file is still there after the failed open.
    EXPECT_EQ(readFile(dir / "volumes" / "MINE.TXT"), "mine");

    // A dangling link where the database belongs is no database either, and stays as it is.
    fs::create_symlink(home_.path() / "nowhere.db", dir / "network.db");
    emu::detail::State::get().use({}, std::nullopt);
    // A symlink to a file that does not exist is refused as not a regular file.
    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    EXPECT_THAT(emu::detail::State::get().openError(), HasSubstr("not a regular file"));
    // The link is left in place, not replaced by a new database.
    EXPECT_TRUE(fs::is_symlink(dir / "network.db"));
}

// Each block restores its variable on leaving. An absolute XDG_STATE_HOME replaces
// HOME/.local/state, a relative one is ignored, and KAVEL_NETWORK names the directory outright.
TEST_F(Location, stateHomeAndNetworkVariablesDecide) {
    {
        EnvVar stateVar("XDG_STATE_HOME", (home_.path() / "state").c_str());
        EXPECT_EQ(emu::detail::networkDirectoryName(), home_.path() / "state" / "kavel" / "network");
    }
    {
        EnvVar relative("XDG_STATE_HOME", "relative/path");  // only an absolute one counts
        EXPECT_EQ(emu::detail::networkDirectoryName(), home_.path() / ".local" / "state" / "kavel" / "network");
    }
    {
        EnvVar network("KAVEL_NETWORK", "/some/where");
        EXPECT_EQ(emu::detail::defaultNetworkDir(), fs::path("/some/where"));
        EXPECT_FALSE(fs::exists("/some/where"));  // a named network is used, never created
    }
}
