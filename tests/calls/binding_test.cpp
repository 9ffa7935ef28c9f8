// Loading the client, the primary connection and the error slot, with every client library present.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calls_fixture.h"

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using ::testing::HasSubstr;

// With both libraries loaded, the start leaves lasterror at zero and finds FS3 as the primary
// connection.
TEST_F(CallsTest, startsWithBothLibrariesAndThePrimaryConnection) {
    EXPECT_NE(kavel::hNWCalls, nullptr);
    EXPECT_NE(kavel::hNWClx, nullptr);
    EXPECT_EQ(kavel_->getLastError(), "0000");
    EXPECT_TRUE(kavel::nwInit());
    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS3);
}

// Constructing another TKavel runs the start again: the primary is got through the
// connection-control reference calls, each made once, and the older NWGetPrimaryConnectionID is
// not used.
TEST_F(CallsTest, startAsksConnectionControlForThePrimaryConnection) {
    kavel::TKavel fresh;
    EXPECT_EQ(emu::callCount("NWCallsInit"), 1u);
    EXPECT_EQ(emu::callCount("NWCCGetPrimConnRef"), 1u);
    EXPECT_EQ(emu::callCount("NWCCOpenConnByRef"), 1u);
    EXPECT_EQ(emu::callCount("NWGetPrimaryConnectionID"), 0u);
}

// Two queries in a row reach no client function, so the primary found at start is kept and reused.
TEST_F(CallsTest, cachedPrimaryConnectionIsAnsweredWithoutTheClient) {
    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS3);
    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS3);
    EXPECT_TRUE(emu::trace().empty());
}

TEST_F(CallsTest, failedStartLeavesThePrimaryConnectionToBeAskedEveryTime) {
    // A failing NWCallsInit means the new TKavel ends its start with no primary kept.
    emu::failCall("NWCallsInit", nwerr::FAILURE);
    kavel::TKavel fresh;
    // The start's failure is not reported.
    EXPECT_EQ(kavel::lasterror, 0);
    // The trace is cleared so that only the two queries below are counted.
    emu::clearTrace();

    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS3);
    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS3);
    // With nothing kept, each query repeats both reference calls, giving two of each.
    EXPECT_EQ(emu::callCount("NWCCGetPrimConnRef"), 2u);
    EXPECT_EQ(emu::callCount("NWCCOpenConnByRef"), 2u);
}

TEST_F(CallsTest, primaryConnectionFailuresReachLasterror) {
    emu::failCall("NWCallsInit", nwerr::FAILURE);
    kavel::TKavel fresh;

    // Here the reference is found but opening it fails, and that failure's code is what lasterror
    // keeps.
    emu::failCall("NWCCOpenConnByRef", nwerr::INVALID_CONNECTION);
    EXPECT_EQ(kavel::getPrimaryServerID(), 0u);
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));

    // A refused reference leaves the preset "nothing answered" code, and the older call is not tried.
    emu::clearTrace();
    emu::failCall("NWCCGetPrimConnRef", nwerr::INVALID_CONNECTION);
    EXPECT_EQ(kavel::getPrimaryServerID(), 0u);
    EXPECT_EQ(kavel_->getLastError(), "FFFFFFFF");
    EXPECT_EQ(emu::callCount("NWCCOpenConnByRef"), 0u);
    EXPECT_EQ(emu::callCount("NWGetPrimaryConnectionID"), 0u);
    // nwInit answers false while no primary connection can be had.
    EXPECT_FALSE(kavel::nwInit());
}

TEST_F(CallsTest, connectionZeroWithoutAPrimaryGoesToTheClientAsZero) {
    emu::failCall("NWCallsInit", nwerr::FAILURE);
    kavel::TKavel fresh;
    emu::failCall("NWCCGetPrimConnRef", nwerr::INVALID_CONNECTION);
    emu::clearTrace();

    // With no primary to stand in, connection 0 reaches NWCCGetConnInfo unchanged; the client
    // rejects it, the name falls back to "LOCAL" and the rejection's code is kept.
    EXPECT_EQ(kavel::getServerName(0), "LOCAL");
    EXPECT_THAT(argsOfOnly("NWCCGetConnInfo"), HasSubstr("conn=0"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
}

TEST_F(CallsTest, lasterrorKeepsTheLastFailureUntilReset) {
    EXPECT_EQ(kavel::getServerName(kavel_test::NO_SUCH_HANDLE), "LOCAL");
    EXPECT_EQ(kavel_->getLastError(), "8801");
    // A later successful call does not clear lasterror; only resetLastError returns the text to
    // "0000".
    EXPECT_EQ(kavel::getServerName(kavel_test::FS4A), "FS4A");
    EXPECT_EQ(kavel_->getLastError(), "8801");

    kavel_->resetLastError();
    EXPECT_EQ(kavel_->getLastError(), "0000");
}

TEST_F(CallsTest, aNewTKavelStartsTheUnitAfresh) {
    // NDS mode, a failed lookup and a changed primary all leave state that the next TKavel must
    // discard.
    kavel::setAutoNDS(true);
    EXPECT_TRUE(kavel::isNDS);
    kavel::getServerName(kavel_test::NO_SUCH_HANDLE);
    std::uint32_t conn = 0;
    ASSERT_TRUE(kavel::setPreferredServer("FS4A", conn));

    kavel::TKavel second;
    EXPECT_FALSE(kavel::isNDS);
    EXPECT_EQ(kavel::lasterror, 0);
    // The new start asks the client again, and after setPreferredServer the client names FS4A as
    // its primary.
    EXPECT_EQ(kavel::getPrimaryServerID(), kavel_test::FS4A);  // the client's primary after the change
}

TEST_F(CallsTest, errorTextIsUpperCaseHexOfAtLeastFourDigits) {
    const struct {
        std::int32_t value;
        const char* text;
    } rows[] = {{0, "0000"}, {0x1A, "001A"}, {0xFFFF, "FFFF"}, {code(nwerr::NO_SUCH_OBJECT), "89FC"},
                {0x12345, "12345"}, {-1, "FFFFFFFF"}};
    // In the rows below, values under four digits are padded with zeros, 0x12345 keeps all five
    // digits, and -1 appears as its full 32-bit pattern.
    for (const auto& row : rows) {
        kavel::lasterror = row.value;
        EXPECT_EQ(kavel_->getLastError(), row.text) << row.value;
    }
}

TEST_F(CallsTest, versionIsFixed) { EXPECT_EQ(kavel::getKavelVersion(), "3.30 - 12 Aug 1997"); }

}  // namespace
