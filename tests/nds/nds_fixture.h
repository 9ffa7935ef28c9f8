// Every test of unit Nwnds starts from its own copy of the small network (tests/support/small_network.h)
// with the directory client loaded afresh and the unit's lasterror cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <ostream>
#include <string_view>

#include <kavel/nds/Nwnds.h>
#include "support/small_network.h"

namespace nds_test {

using small_network::code;
using small_network::FS3;
using small_network::FS4A;
using small_network::NO_SUCH_HANDLE;

// Rows of a table of cases show their name in test output.
using small_network::operator<<;

class NdsTest : public test_support::NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        nds_ = std::make_unique<Nwnds::TNWNDS>();
        test_support::resetLastErrors();
        emu::clearTrace();
    }
    void TearDown() override {
        nds_.reset();
        kavel::isNDS = false;
    }

    // The arguments of the first call made to a client function; a test failure when there was none.
    static std::string firstArgsOf(const std::string& function) {
        const auto args = argsOf(function);
        if (args.empty()) ADD_FAILURE() << "no call to " << function;
        return args.empty() ? std::string() : args.front();
    }

    std::unique_ptr<Nwnds::TNWNDS> nds_;
};

}  // namespace nds_test
