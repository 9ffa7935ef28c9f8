// The small network the tests of the service units run on (tests/networks/small): its connection handles,
// and the base fixture that gives each test its own copy of it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include <kavel/client/nwerrors.h>
#include "support/network_test.h"

namespace small_network {

// Handles of the small network's attached connections.
inline constexpr std::uint32_t FS3 = 1;   // primary, logged in as ALICE (connection 2)
inline constexpr std::uint32_t FS4A = 2;  // logged in as ADMIN (connection 3)
inline constexpr std::uint32_t NO_SUCH_HANDLE = 99;

// The directory passwords the description keeps in one-way form: CN=ADMIN.O=KAVEL "SECRET",
// CN=JSMITH.OU=SALES.O=KAVEL "JOHN", CN=KLEE.OU=SALES.O=KAVEL "KARIN".

// lasterror holds codes as signed values; the client's codes are unsigned.
inline std::int32_t code(std::uint32_t c) { return static_cast<std::int32_t>(c); }

using SmallNetworkTest = test_support::NetworkTest;

// Rows of a table of cases (anything with a name) show their name in test output.
template <typename Row>
    requires requires(const Row& row) { std::string_view(row.name); }
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

}  // namespace small_network
