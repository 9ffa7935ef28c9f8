// A client without NWDSAuthenticateConn: authenticating an object falls back to the older NWDSAuthenticate.
#include <gtest/gtest.h>

#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::FS4A;
using nds_test::NdsTest;

TEST_F(NdsTest, authenticatingAnObjectUsesTheOlderCallAndRecordsItsFailure) {
    EXPECT_EQ(ndsAuthenticateObject("O=KAVEL", "ADMIN"), 0u);  // nobody is logged in to authenticate with
    EXPECT_EQ(lasterror, ndserr::NOT_LOGGED_IN);
    ASSERT_TRUE(ndsLogin("O=KAVEL", "ADMIN", "SECRET"));
    EXPECT_EQ(ndsAuthenticateObject("O=KAVEL", "ADMIN"), FS4A);
    EXPECT_EQ(emu::callCount("NWDSAuthenticate"), 2u);
    emu::failCall("NWDSAuthenticate", static_cast<std::uint32_t>(ndserr::NO_ACCESS));
    EXPECT_EQ(ndsAuthenticateObject("O=KAVEL", "ADMIN"), 0u);
    EXPECT_EQ(lasterror, ndserr::NO_ACCESS);
}

}  // namespace
