// What the tests of the service units share: the small network's connection handles, and a fixture that
// gives every test its own copy of that network with the client loaded afresh and an empty trace, so the
// trace shows only the calls the test itself caused.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kavel/calls/kavel.h>
#include <kavelemu/control.h>
#include <kavel/client/nwerrors.h>

namespace small_network {

// Handles of the small network's attached connections.
inline constexpr std::uint32_t FS3 = 1;   // primary, logged in as ALICE (connection 2)
inline constexpr std::uint32_t FS4A = 2;  // logged in as ADMIN (connection 3)
inline constexpr std::uint32_t NO_SUCH_HANDLE = 99;

// lasterror holds codes as signed values; the client's codes are unsigned.
inline std::int32_t code(std::uint32_t c) { return static_cast<std::int32_t>(c); }

class SmallNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/small");
        emu::setTracing(true);
        kavel_ = std::make_unique<kavel::TKavel>();
        emu::clearTrace();
    }

    // The argument texts of every call made to a client function, in order.
    static std::vector<std::string> argsOf(const std::string& function) {
        std::vector<std::string> args;
        for (const emu::Call& call : emu::trace())
            if (call.function == function) args.push_back(call.args);
        return args;
    }

    std::unique_ptr<kavel::TKavel> kavel_;
};

}  // namespace small_network
