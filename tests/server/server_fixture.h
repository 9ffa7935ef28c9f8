// Every server test starts from its own copy of the small network (tests/support/small_network.h).
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <kavel/server/NWServer.h>
#include "support/small_network.h"

namespace server_test {

using small_network::code;
using small_network::FS3;
using small_network::FS4A;
using small_network::NO_SUCH_HANDLE;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

using ServerTest = small_network::SmallNetworkTest;

}  // namespace server_test
