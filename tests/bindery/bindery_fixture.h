// Every test of unit NwProp runs on its own copy of the small network, logged in as ALICE on FS3 (the primary
// connection), with every unit's lasterror clear.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kavel/bindery/NwProp.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include "support/small_network.h"

namespace bindery_test {

using small_network::code;
using small_network::FS3;
using small_network::NO_SUCH_HANDLE;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

// The one value a query answers.
inline std::string scalar(const std::string& sql) {
    const auto rows = emu::query(sql);
    if (rows.empty() || rows.front().empty()) return {};
    return rows.front().front();
}

inline std::vector<std::string> lines(const kavel::rtl::TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list[i]);
    return out;
}

class BinderyTest : public small_network::SmallNetworkTest {
protected:
    void SetUp() override {
        small_network::SmallNetworkTest::SetUp();
        NwProp::lasterror = 0;
    }

    // ALICE counts as the supervisor from now on (or no longer).
    static void aliceIsSupervisor(bool yes = true) {
        if (yes)
            emu::execute("INSERT INTO set_slots(server, object, property, slot, member) "
                         "VALUES ('FS3', 16777217, 'SECURITY_EQUALS', 900, 1)");
        else
            emu::execute("DELETE FROM set_slots WHERE server = 'FS3' AND object = 16777217 AND slot = 900");
    }

    // The arguments of the only call made to a client function.
    static std::string argsOfOnly(const std::string& function) {
        const auto args = argsOf(function);
        EXPECT_EQ(args.size(), 1u) << function;
        return args.empty() ? std::string() : args.front();
    }
};

}  // namespace bindery_test
