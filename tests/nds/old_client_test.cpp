// An older client without the connection-control functions: detaching unlocks, attaching monitors and locks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nds_fixture.h"

namespace {

using nds_test::NdsTest;
using ::testing::HasSubstr;

// On the older client a detach releases the connection by unlocking it, never by closing it, so
// NWCCCloseConn must stay at zero calls; the first unlock call's arguments carry the connection as
// conn=2.
TEST_F(NdsTest, detachingUnlocksTheConnection) {
    EXPECT_TRUE(Nwnds::ndsDetach(nds_test::FS4A));
    EXPECT_EQ(emu::callCount("NWCCCloseConn"), 0u);
    EXPECT_THAT(firstArgsOf("NWDSUnlockConnection"), HasSubstr("conn=2"));
}

// Attaching does no authentication of its own; it sets the monitored connection and then takes the
// lock, one call each.
TEST_F(NdsTest, attachingMonitorsThenLocksTheConnection) {
    const std::uint32_t conn = Nwnds::ndsAttach("fs4a");
    ASSERT_NE(conn, 0u);
    EXPECT_EQ(emu::callCount("NWDSSetMonitoredConnection"), 1u);
    EXPECT_EQ(emu::callCount("NWDSLockConnection"), 1u);
    EXPECT_EQ(emu::callCount("NWDSAuthenticateConn"), 0u);
    // When the monitor call fails, attach returns 0 with that code and the lock count stays at 1,
    // so the lock is never tried after a failed monitor step.
    emu::failCall("NWDSSetMonitoredConnection", 0x8801);
    EXPECT_EQ(Nwnds::ndsAttach("fs4a"), 0u);
    EXPECT_EQ(Nwnds::lasterror, 0x8801);
    EXPECT_EQ(emu::callCount("NWDSLockConnection"), 1u);
}

TEST_F(NdsTest, theOlderClientsConnectionCallsFailWithTheirCode) {
    emu::failCall("NWDSUnlockConnection", 0x8802);
    EXPECT_FALSE(Nwnds::ndsDetach(nds_test::FS4A));
    EXPECT_EQ(Nwnds::lasterror, 0x8802);
    // The unlock failure is cleared here so that the lock failure alone decides the attach result.
    emu::clearFailures();
    emu::failCall("NWDSLockConnection", 0x8803);
    EXPECT_EQ(Nwnds::ndsAttach("fs4a"), 0u);
    EXPECT_EQ(Nwnds::lasterror, 0x8803);
}

}  // namespace
