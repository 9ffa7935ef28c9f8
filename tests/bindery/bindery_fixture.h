// Every test of unit NwProp starts from its own copy of the small network with the unit's lasterror clear.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <kavel/bindery/NwProp.h>
#include "support/small_network.h"

namespace bindery_test {

using small_network::code;
using small_network::FS3;
using small_network::FS4A;
using small_network::NO_SUCH_HANDLE;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

class BinderyTest : public small_network::SmallNetworkTest {
protected:
    void SetUp() override {
        SmallNetworkTest::SetUp();
        NwProp::lasterror = 0;
        kavel::lasterror = 0;
    }

    // The arguments of the only call made to a client function.
    static std::string argsOfOnly(const std::string& function) {
        const auto args = argsOf(function);
        EXPECT_EQ(args.size(), 1u) << function;
        return args.empty() ? std::string() : args.front();
    }
};

}  // namespace bindery_test
