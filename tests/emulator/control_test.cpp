// The control API and the emulator's start-up: throw-away copies, reset, injected failures, the trace, where
// the network comes from, and a network that cannot be loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "calls/api.h"
#include "control/state.h"
#include "emulator/control/emucontrol.h"
#include <kavel/client/nwerrors.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const std::string SMALL = std::string(KAVEL_TEST_NETWORKS) + "/small";
constexpr NWCONN_HANDLE FS3 = 1;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Control : public ::testing::Test {
protected:
    void SetUp() override { copy_ = emu::openNetworkCopy(SMALL); }
    fs::path copy_;
};

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(Control, aCopyTakesTheChangesAndTheSourceKeepsNone) {
    const std::string source = readFile(fs::path(SMALL) / "network.json");
    EXPECT_NE(copy_, fs::path(SMALL));
    ASSERT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), 0u);
    EXPECT_THAT(readFile(copy_ / "network.json"), HasSubstr("\"broadcasts\": \"off\""));
    EXPECT_EQ(emu::network().server("FS3")->connection(2)->broadcastMode, emu::BroadcastMode::Off);
    EXPECT_EQ(readFile(fs::path(SMALL) / "network.json"), source);
    EXPECT_TRUE(fs::exists(copy_ / "volumes" / "FS3" / "VOL1" / "DATA" / "REPORT.TXT"));
}

TEST_F(Control, theNextCopyRemovesThePreviousOne) {
    const fs::path second = emu::openNetworkCopy(SMALL);
    EXPECT_NE(second, copy_);
    EXPECT_FALSE(fs::exists(copy_));
    EXPECT_TRUE(fs::exists(second / "network.json"));
}

TEST_F(Control, resetBringsBackTheSourceAndForgetsFailuresAndTrace) {
    ASSERT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), 0u);
    emu::network().server("FS3")->console.push_back({});
    std::ofstream(copy_ / "volumes" / "FS3" / "SYS" / "NEW.TXT") << "x";
    emu::failCall("NWGetConnectionNumber", nwerr::INVALID_CONNECTION);

    emu::reset();

    EXPECT_TRUE(emu::trace().empty());
    EXPECT_EQ(emu::network().server("FS3")->connection(2)->broadcastMode, emu::BroadcastMode::On);
    EXPECT_TRUE(emu::network().server("FS3")->console.empty());
    EXPECT_FALSE(fs::exists(copy_ / "volumes" / "FS3" / "SYS" / "NEW.TXT"));
    NWCONN_NUM n = 0;
    EXPECT_EQ(emu::api::NWGetConnectionNumber(FS3, &n), 0u);
    EXPECT_EQ(n, 2);
}

TEST_F(Control, anInjectedFailureAnswersWithoutTouchingTheNetwork) {
    emu::failCall("NWSetBroadcastMode", nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(emu::api::NWSetBroadcastMode(FS3, 2), nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(emu::network().server("FS3")->connection(2)->broadcastMode, emu::BroadcastMode::On);
    // Other functions go on working, and the failing call is in the trace all the same.
    EXPECT_EQ(emu::api::NWDisableBroadcasts(FS3), 0u);
    ASSERT_EQ(emu::trace().size(), 2u);
    EXPECT_EQ(emu::trace()[0].function, "NWSetBroadcastMode");
    EXPECT_EQ(emu::trace()[0].args, "conn=1 mode=2");

    emu::clearFailures();
    EXPECT_EQ(emu::api::NWSetBroadcastMode(FS3, 3), 0u);
    EXPECT_EQ(emu::network().server("FS3")->connection(2)->broadcastMode, emu::BroadcastMode::Stored);
    EXPECT_EQ(emu::callCount("NWSetBroadcastMode"), 2u);
}

struct TraceCase {
    const char* name;
    std::function<void()> call;
    const char* function;
    const char* args;
};

class TraceText : public Control, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceText, listsTheInputsByName) {
    emu::clearTrace();
    GetParam().call();
    ASSERT_EQ(emu::trace().size(), 1u);
    EXPECT_EQ(emu::trace()[0].function, GetParam().function);
    EXPECT_EQ(emu::trace()[0].args, GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, TraceText,
    ::testing::Values(
        TraceCase{"ObjectLookup",
                  [] {
                      NWOBJ_ID id;
                      emu::api::NWGetObjectID(FS3, "ALICE", 0x0100, &id);
                  },
                  "NWGetObjectID", "conn=1 objectName=\"ALICE\" objectType=0x0100"},
        TraceCase{"ScanStep",
                  [] {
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
                      const NWCONN_NUM to[] = {5, 7};
                      nuint8 results[2];
                      emu::api::NWSendBroadcastMessage(FS3, "hi", 2, to, results);
                  },
                  "NWSendBroadcastMessage", "conn=1 message=\"hi\" numConns=2 targets=[5,7]"},
        TraceCase{"SwappedValue", [] { emu::api::NWLongSwap(0x01020304); }, "NWLongSwap", "value=0x01020304"},
        TraceCase{"ClockBytes", [] { emu::api::NWSetFileServerDateAndTime(FS3, 101, 2, 3, 4, 5, 6); },
                  "NWSetFileServerDateAndTime", "conn=1 year=101 month=2 day=3 hour=4 minute=5 second=6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Control, tracingCanBeSwitchedOff) {
    emu::setTracing(false);
    NWCONN_NUM n;
    emu::api::NWGetConnectionNumber(FS3, &n);
    emu::setTracing(true);
    EXPECT_TRUE(emu::trace().empty());
}

TEST_F(Control, aChangeSavedByAnotherProcessIsSeenByTheNextCall) {
    emu::Network other = emu::Network::load(copy_);
    other.server("FS3")->connection(2)->message = "from elsewhere";
    other.save();
    char message[128] = {};
    ASSERT_EQ(emu::api::NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "from elsewhere");
}

TEST(Unavailable, aNetworkThatCannotBeLoadedFailsEveryCallButTheConversions) {
    const fs::path broken = fs::temp_directory_path() / ("kavel-broken-" + std::to_string(::getpid()));
    fs::create_directories(broken);
    std::ofstream(broken / "network.json") << "{ not json";
    EXPECT_THROW(emu::openNetworkCopy(broken.string()), std::runtime_error);
    fs::remove_all(broken);

    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    NWCONN_HANDLE h = 0;
    EXPECT_EQ(emu::api::NWGetPrimaryConnectionID(&h), nwerr::REQUESTER_FAILURE);
    EXPECT_EQ(emu::api::NWCCGetPrimConnRef(&h), nwerr::REQUESTER_FAILURE);
    EXPECT_EQ(emu::api::NWLongSwap(0x11223344), 0x44332211u);
    EXPECT_THROW(emu::network(), std::runtime_error);

    // A good network afterwards works again.
    emu::openNetworkCopy(SMALL);
    EXPECT_EQ(emu::api::NWCallsInit(nullptr, nullptr), 0u);
}

TEST(Location, theDemoNetworkIsCopiedOnceIntoTheStateDirectory) {
    const fs::path home = fs::temp_directory_path() / ("kavel-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    EnvVar noNetwork("KAVEL_NETWORK", nullptr);
    EnvVar noState("XDG_STATE_HOME", nullptr);
    EnvVar homeVar("HOME", home.c_str());

    const fs::path dir = emu::detail::defaultNetworkDir();
    EXPECT_EQ(dir, home / ".local" / "state" / "kavel" / "network");
    EXPECT_EQ(readFile(dir / "network.json"), readFile(fs::path(KAVEL_DEMO_NETWORK_DIR) / "network.json"));

    // The user's copy is theirs from now on: a second start keeps their changes.
    std::ofstream(dir / "network.json", std::ios::app) << " ";
    const std::string changed = readFile(dir / "network.json");
    EXPECT_EQ(emu::detail::defaultNetworkDir(), dir);
    EXPECT_EQ(readFile(dir / "network.json"), changed);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.parent_path()), fs::directory_iterator()), 1);
    fs::remove_all(home);
}

TEST(Location, stateHomeAndNetworkVariablesDecide) {
    const fs::path state = fs::temp_directory_path() / ("kavel-state-" + std::to_string(::getpid()));
    fs::remove_all(state);
    EnvVar noNetwork("KAVEL_NETWORK", nullptr);
    {
        EnvVar stateVar("XDG_STATE_HOME", state.c_str());
        EXPECT_EQ(emu::detail::defaultNetworkDir(), state / "kavel" / "network");
    }
    {
        EnvVar network("KAVEL_NETWORK", "/some/where");
        EXPECT_EQ(emu::detail::defaultNetworkDir(), fs::path("/some/where"));
        EXPECT_FALSE(fs::exists("/some/where"));  // a named network is used, never created
    }
    fs::remove_all(state);
}
