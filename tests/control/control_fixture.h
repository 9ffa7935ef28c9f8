// What the tests of drives and server control share: the small network's connection handles and a test on
// a fresh copy of it (tests/support/network_test.h), with SQL on the network for what no client call shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/network_test.h"
#include "support/small_network.h"

namespace control_test {

using small_network::code;
using small_network::FS3;
using small_network::FS4A;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

class ControlTest : public test_support::NetworkTest {
protected:
    // The first value of the first row the query gives, "" when none.
    static std::string one(const std::string& sql) {
        const auto rows = emu::query(sql);
        return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
    }
};

}  // namespace control_test
