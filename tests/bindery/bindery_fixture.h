// Every test of unit NwProp runs on its own copy of the small network, logged in as ALICE on FS3 (the primary
// connection), with every unit's lasterror clear.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <kavel/bindery/NwProp.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include "support/network_test.h"

namespace bindery_test {

inline constexpr std::uint32_t FS3 = 1;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

class BinderyTest : public test_support::NetworkTest {
protected:
    void SetUp() override {
        test_support::NetworkTest::SetUp();
        NwProp::lasterror = 0;
    }

    // The arguments of the only call made to a client function.
    static std::string argsOfOnly(const std::string& function) {
        const auto args = argsOf(function);
        EXPECT_EQ(args.size(), 1u) << function;
        return args.empty() ? std::string() : args.front();
    }
};

}  // namespace bindery_test
