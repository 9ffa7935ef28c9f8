// Every test of unit kavel starts from its own copy of the small network with the client loaded afresh and
// an empty trace, so the trace shows only the calls the test itself caused.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calls/kavel.h"
#include "emulator/control/emucontrol.h"
#include "platform/nwerrors.h"

namespace kavel_test {

// Handles of the small network's attached connections.
inline constexpr std::uint32_t FS3 = 1;   // primary, logged in as ALICE (connection 2)
inline constexpr std::uint32_t FS4A = 2;  // logged in as ADMIN (connection 3)
inline constexpr std::uint32_t NO_SUCH_HANDLE = 99;

// lasterror holds codes as signed values; the client's codes are unsigned.
inline std::int32_t code(std::uint32_t c) { return static_cast<std::int32_t>(c); }

// Rows of a table of cases show their name in test output; a file brings this in with
// `using kavel_test::operator<<;` next to its row types.
template <typename Row>
    requires requires(const Row& row) { std::string_view(row.name); }
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

class CallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/small");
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

    // The arguments of the only call made to a client function.
    static std::string argsOfOnly(const std::string& function) {
        const auto args = argsOf(function);
        EXPECT_EQ(args.size(), 1u) << function;
        return args.empty() ? std::string() : args.front();
    }

    std::unique_ptr<kavel::TKavel> kavel_;
};

}  // namespace kavel_test
