// Every test of unit kavel starts from its own copy of the small network (tests/support/small_network.h).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/small_network.h"

namespace kavel_test {

using small_network::code;
using small_network::FS3;
using small_network::FS4A;
using small_network::NO_SUCH_HANDLE;

// Rows of a table of cases show their name in test output; a file brings this in with
// `using kavel_test::operator<<;` next to its row types.
using small_network::operator<<;

class CallsTest : public small_network::SmallNetworkTest {
protected:
    // The arguments of the only call made to a client function.
    static std::string argsOfOnly(const std::string& function) {
        const auto args = argsOf(function);
        EXPECT_EQ(args.size(), 1u) << function;
        return args.empty() ? std::string() : args.front();
    }
};

}  // namespace kavel_test
