// Loading, the default context, its name and flags, and the working contexts and buffers every operation
// obtains and must give back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::code;
using nds_test::NdsTest;
using nds_test::operator<<;
using ::testing::HasSubstr;

// With no error recorded, getLastError gives 0000, and loading must call NWLlocaleconv exactly
// once.
TEST_F(NdsTest, loadingCreatesADefaultContextAtTheRootAndStartsTheTables) {
    EXPECT_EQ(nds_->getLastError(), "0000");
    EXPECT_TRUE(ndsInit());
    EXPECT_EQ(ndsGetContextName(), "[Root]");
    EXPECT_EQ(emu::callCount("NWLlocaleconv"), 1u);
    // The country and code page come from the locale record the client filled.
    EXPECT_THAT(firstArgsOf("NWInitUnicodeTables"), HasSubstr("codePage=437"));
    EXPECT_TRUE(ndsClose());
}

// A failing table start is not recorded and leaves lasterror at 0, while a failing table release
// on close is recorded with the client's code.
TEST_F(NdsTest, aFailingTableStartMakesNdsUnusableWithoutARecord) {
    emu::failCall("NWInitUnicodeTables", 0x8836);
    EXPECT_FALSE(ndsInit());
    EXPECT_EQ(lasterror, 0);
    emu::failCall("NWFreeUnicodeTables", 0x8836);
    EXPECT_FALSE(ndsClose());
    EXPECT_EQ(lasterror, 0x8836);
}

// The double dot makes CN=A..O=KAVEL an invalid name. The negative NO_SUCH_ENTRY is passed as an
// unsigned 32-bit value and reads back as eight hex digits, FFFFFDA7; resetLastError brings
// lasterror back to 0.
TEST_F(NdsTest, directoryCodesReadBackAsTheirTwosComplement) {
    EXPECT_FALSE(ndsSetContext("CN=A..O=KAVEL"));
    EXPECT_EQ(lasterror, ndserr::INVALID_DS_NAME);
    emu::failCall("NWDSSetContext", static_cast<std::uint32_t>(ndserr::NO_SUCH_ENTRY));
    EXPECT_FALSE(ndsSetContext("O=KAVEL"));
    EXPECT_EQ(nds_->getLastError(), "FFFFFDA7");
    nds_->resetLastError();
    EXPECT_EQ(lasterror, 0);
}

// Leading and trailing spaces are removed before the name is set, and the last NWDSSetContext call
// must carry key=3 in its arguments.
TEST_F(NdsTest, setContextTrimsTheName) {
    ASSERT_TRUE(ndsSetContext("   OU=SALES.O=KAVEL  "));
    EXPECT_EQ(ndsGetContextName(), "OU=SALES.O=KAVEL");
    const auto sets = argsOf("NWDSSetContext");
    ASSERT_FALSE(sets.empty());
    EXPECT_THAT(sets.back(), HasSubstr("key=3"));
}

// Flags are OR-ed in: 0x13 | 0x04 = 0x17, and passing 0 afterwards still leaves 0x17, so this call
// never clears a flag.
TEST_F(NdsTest, contextFlagsAreOnlyEverAdded) {
    const std::int32_t start = ndsGetContextFlags();
    EXPECT_EQ(start, 0x13);  // aliases dereferenced, strings translated, names canonical
    ASSERT_TRUE(ndsSetContextFlags(0x04));
    ASSERT_TRUE(ndsSetContextFlags(0));
    EXPECT_EQ(ndsGetContextFlags(), 0x17);

    NWDSContextHandle mine = ndsGetContextHandle();
    ASSERT_TRUE(ndsSetUserContextFlags(mine, 0x80));
    EXPECT_EQ(ndsGetContextFlags(), 0x17);  // the default context is not the caller's
    // The handle from ndsGetContextHandle belongs to the caller, who frees it.
    EXPECT_TRUE(ndsFreeContext(mine));
}

// Flags that cannot be read read as 0, and setting flags then fails before any NWDSSetContext
// call, recording BAD_CONTEXT.
TEST_F(NdsTest, unreadableFlagsReadAsZeroAndAreRecorded) {
    emu::failCall("NWDSGetContext", static_cast<std::uint32_t>(ndserr::BAD_CONTEXT));
    EXPECT_EQ(ndsGetContextFlags(), 0);
    EXPECT_FALSE(ndsSetContextFlags(0x04));
    EXPECT_EQ(lasterror, ndserr::BAD_CONTEXT);
    EXPECT_EQ(emu::callCount("NWDSSetContext"), 0u);
}

// Live contexts: getting the caller's handle adds one, and replacing the default frees one and
// duplicates one, so the count is before + 1 until the caller frees its handle. The handle value
// itself must stay unchanged.
TEST_F(NdsTest, setContextNameKeepsTheCallersContextAndReplacesTheDefault) {
    const std::size_t before = emu::liveContexts();
    NWDSContextHandle mine = ndsGetContextHandle();
    const NWDSContextHandle mineBefore = mine;
    ASSERT_TRUE(ndsSetContextName(mine, " OU=SALES.O=KAVEL "));
    EXPECT_EQ(mine, mineBefore);
    // The old default was freed and a copy of the caller's context took its place.
    EXPECT_EQ(emu::liveContexts(), before + 1);
    EXPECT_EQ(ndsGetContextName(), "OU=SALES.O=KAVEL");
    ASSERT_TRUE(ndsSetContextFlags(0x04));
    ASSERT_TRUE(ndsSetUserContextFlags(mine, 0));  // still a context of the client
    EXPECT_TRUE(ndsFreeContext(mine));
    // Freeing the same handle a second time fails.
    EXPECT_FALSE(ndsFreeContext(mine));
    EXPECT_EQ(emu::liveContexts(), before);
}

// If the duplicate cannot be made, the call fails and the default keeps its old name O=KAVEL.
TEST_F(NdsTest, setContextNameKeepsTheDefaultWhenNoCopyCanBeMade) {
    ASSERT_TRUE(ndsSetContext("O=KAVEL"));
    NWDSContextHandle mine = ndsGetContextHandle();
    emu::failCall("NWDSDuplicateContextHandle", static_cast<std::uint32_t>(ndserr::NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(ndsSetContextName(mine, "OU=SALES.O=KAVEL"));
    EXPECT_EQ(ndsGetContextName(), "O=KAVEL");
    ndsFreeContext(mine);
}

// A name with a leading and a trailing dot is rejected before any context is freed, so the default
// stays at [Root].
TEST_F(NdsTest, setContextNameThatFailsChangesNothing) {
    NWDSContextHandle mine = ndsGetContextHandle();
    EXPECT_FALSE(ndsSetContextName(mine, ".OU=SALES.O=KAVEL."));
    EXPECT_EQ(lasterror, ndserr::INVALID_DS_NAME);
    EXPECT_EQ(ndsGetContextName(), "[Root]");
    EXPECT_EQ(emu::callCount("NWDSFreeContext"), 0u);
    ndsFreeContext(mine);
}

// Reset frees the old default and makes a new one, so the live count is unchanged while the name
// and flags return to [Root] and 0x13.
TEST_F(NdsTest, resetGivesANewDefaultContextAtTheRoot) {
    ASSERT_TRUE(ndsSetContext("OU=SALES.O=KAVEL"));
    ASSERT_TRUE(ndsSetContextFlags(0x04));
    const std::size_t before = emu::liveContexts();
    resetKavelContext();
    EXPECT_EQ(emu::liveContexts(), before);
    EXPECT_EQ(ndsGetContextName(), "[Root]");
    EXPECT_EQ(ndsGetContextFlags(), 0x13);
}

// A copy keeps its own flags: setting 0x04 on it leaves the default at 0x13. An unknown handle
// gets the negative BAD_CONTEXT back in place of a handle, so callers must check that the result
// is above 0.
TEST_F(NdsTest, copiesAreFreshContextsWithTheSameSettings) {
    ASSERT_TRUE(ndsSetContext("O=KAVEL"));
    NWDSContextHandle copy = ndsCopyContext(ndsGetContextHandle());
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(ndsSetUserContextFlags(copy, 0x04));
    EXPECT_EQ(ndsGetContextFlags(), 0x13);
    EXPECT_EQ(ndsCopyContext(12345), ndserr::BAD_CONTEXT);  // the client's own answer, a negative code
}

// Destroying the service frees its default context, which leaves one fewer live context.
TEST_F(NdsTest, destroyingTheServiceFreesTheDefaultContext) {
    const std::size_t before = emu::liveContexts();
    nds_.reset();
    EXPECT_EQ(emu::liveContexts(), before - 1);
}

// ---- nothing left allocated

struct Operation {
    // Used as the test's name.
    const char* name;
    // Runs one operation and ignores its result; only the counts of live contexts and buffers
    // matter.
    std::function<void()> run;
};

class WorkingContexts : public NdsTest, public ::testing::WithParamInterface<Operation> {};

// The operation runs once so that it succeeds, then once more for each distinct client call it
// made, with that call failing. Every run must leave the live context and buffer counts where they
// stood after login.
TEST_P(WorkingContexts, areFreedWithTheirBuffersOnEveryPath) {
    emu::setReplySize(64);
    ASSERT_TRUE(ndsLogin("O=KAVEL", "ADMIN", "SECRET"));
    const std::size_t contexts = emu::liveContexts();
    const std::size_t buffers = emu::liveBuffers();
    GetParam().run();
    EXPECT_EQ(emu::liveContexts(), contexts) << "succeeding";
    EXPECT_EQ(emu::liveBuffers(), buffers) << "succeeding";
    // Each client call the operation makes, made to fail in turn.
    std::vector<std::string> calls;
    // Names are kept once each, in first-seen order, so a call the operation makes many times is
    // still failed only once.
    for (const emu::Call& call : emu::trace())
        if (std::find(calls.begin(), calls.end(), call.function) == calls.end()) calls.push_back(call.function);
    for (const std::string& fn : calls) {
        if (fn == "NWDSFreeContext" || fn == "NWDSFreeBuf") continue;
        // Only one call fails per run: the failure set in the previous pass is dropped first.
        emu::clearFailures();
        emu::failCall(fn, static_cast<std::uint32_t>(ndserr::NO_SUCH_ENTRY));
        GetParam().run();
        EXPECT_EQ(emu::liveContexts(), contexts) << fn << " failing";
        EXPECT_EQ(emu::liveBuffers(), buffers) << fn << " failing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WorkingContexts,
    ::testing::Values(Operation{"ndsPassCheck", [] { ndsPassCheck("OU=SALES.O=KAVEL", "JSMITH", "JOHN"); }},
                      Operation{"ndsChangePassword",
                                [] { ndsChangePassword("OU=SALES.O=KAVEL", "JSMITH", "JOHN", "JOHN"); }},
                      Operation{"ndsAuthenticateObject", [] { ndsAuthenticateObject("O=KAVEL", "ADMIN"); }},
                      Operation{"ndsCanAuthenticate", [] { ndsCanAuthenticate(""); }},
                      Operation{"ndsGetTreeList", [] { ndsGetTreeList(); }},
                      Operation{"ndsList", [] { ndsList("O=KAVEL", ""); }},
                      Operation{"ndsGetMultiAttr",
                                [] {
                                    TNWDSValueList values;
                                    ndsGetMultiAttr("", "CN=JSMITH.OU=SALES.O=KAVEL", dsaGroupMembership, values);
                                }},
                      Operation{"ndsGetMyGroups", [] { ndsGetMyGroups("OU=SALES.O=KAVEL", "JSMITH"); }},
                      Operation{"ndsExpandName", [] { ndsExpandName("JSMITH"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
