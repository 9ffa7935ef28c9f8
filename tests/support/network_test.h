// What every test of the library starts from: a throw-away copy of a test network, every unit's lasterror
// cleared, the client loaded afresh and an empty trace, so the trace shows only the calls the test caused.
// The steps are plain functions too, for tests that are not GoogleTest fixtures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <kavel/calls/kavel.h>
#include <kavel/nds/Nwnds.h>
#include <kavel/server/NWServer.h>
// The emulated client's control API: the one place the tests of the library include it.
#include <kavelemu/control.h>

namespace test_support {

// Points the emulated client at a fresh copy of tests/networks/<name>, with the call trace on; returns the
// copy's folder, which goes away with the process or the next copy.
inline std::string openTestNetwork(const std::string& name = "small") {
    std::string dir = emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/" + name);
    emu::setTracing(true);
    return dir;
}

// Clears the lasterror of every unit, as a fresh process has them.
inline void resetLastErrors() {
    kavel::lasterror = 0;
    NWServer::lasterror = 0;
    Nwnds::lasterror = 0;
}

// The argument texts of every call made to a client function since the trace was last cleared, in order.
inline std::vector<std::string> callArgs(const std::string& function) {
    std::vector<std::string> args;
    for (const emu::Call& call : emu::trace())
        if (call.function == function) args.push_back(call.args);
    return args;
}

// A test on its own copy of a network (the small one unless the fixture names another) with the client
// loaded by a new TKavel.
class NetworkTest : public ::testing::Test {
protected:
    explicit NetworkTest(std::string network = "small") : network_(std::move(network)) {}

    void SetUp() override {
        openTestNetwork(network_);
        resetLastErrors();
        kavel_ = std::make_unique<kavel::TKavel>();
        emu::clearTrace();
    }

    static std::vector<std::string> argsOf(const std::string& function) { return callArgs(function); }

    std::unique_ptr<kavel::TKavel> kavel_;

private:
    std::string network_;
};

}  // namespace test_support
