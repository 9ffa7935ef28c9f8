// Connections by server name, by tree name and by path.
#include <gtest/gtest.h>

#include <string>

#include "server_fixture.h"

namespace {

using server_test::code;
using server_test::FS3;
using server_test::FS4A;
using server_test::ServerTest;
using server_test::holds;

// The name goes in lower-case, yet the fixture's FS4A handle comes back from the NWCC open, which
// is the only client call made.
TEST_F(ServerTest, serverHandleOfAnAttachedServerIsItsConnection) {
    EXPECT_EQ(NWServer::getServerHandle("fs4a"), FS4A);
    const auto args = argsOf("NWCCOpenConnByName");
    ASSERT_EQ(args.size(), 1u);
    // Upper-cased, as a bindery server name, opened licensed.
    EXPECT_TRUE(holds(args[0], "name=\"FS4A\""));
    EXPECT_TRUE(holds(args[0], "nameFormat=2"));
    EXPECT_TRUE(holds(args[0], "openState=1"));
    // The open succeeded, so the calls-library lookup is never reached.
    EXPECT_EQ(emu::callCount("NWGetConnectionHandle"), 0u);
    EXPECT_EQ(NWServer::lasterror, 0);
}

// FS4B has no connection in the fixture, so getServerHandle opens one: the handle is new, unlike
// FS3 and FS4A, and client_connections gains a row naming FS4B.
TEST_F(ServerTest, serverHandleAttachesToAServerNotYetAttached) {
    const std::uint32_t handle = NWServer::getServerHandle("FS4B");
    ASSERT_NE(handle, 0u);
    EXPECT_NE(handle, FS3);
    EXPECT_NE(handle, FS4A);
    EXPECT_EQ(emu::query("SELECT server FROM client_connections WHERE handle = " + std::to_string(handle)),
              std::vector<emu::Row>{{"FS4B"}});

    // Once attached, the same connection is found again.
    EXPECT_EQ(NWServer::getServerHandle("FS4B"), handle);
}

// Only the NWCC open fails here, so the handle still arrives through NWGetConnectionHandle, which
// is given the upper-cased name.
TEST_F(ServerTest, serverHandleFallsBackToTheCallsLibraryAndKeepsItsCode) {
    emu::failCall("NWCCOpenConnByName", nwerr::NO_CONNECTION_TO_SERVER);
    EXPECT_EQ(NWServer::getServerHandle("fs3"), FS3);
    EXPECT_TRUE(holds(argsOf("NWGetConnectionHandle").at(0), "\"FS3\""));
    // The fallback worked, so the first failure is not reported.
    EXPECT_EQ(NWServer::lasterror, 0);

    // Now the fallback fails too: zero comes back, and lasterror holds the fallback's
    // UNKNOWN_FILE_SERVER code.
    emu::failCall("NWGetConnectionHandle", nwerr::UNKNOWN_FILE_SERVER);
    EXPECT_EQ(NWServer::getServerHandle("FS3"), 0u);
    EXPECT_EQ(NWServer::lasterror, code(nwerr::UNKNOWN_FILE_SERVER));
}

// An unknown name fails both routes: the fallback is tried exactly once, and lasterror ends
// nonzero.
TEST_F(ServerTest, serverHandleOfAnUnknownServerIsZero) {
    EXPECT_EQ(NWServer::getServerHandle("NOSUCH"), 0u);
    EXPECT_NE(NWServer::lasterror, 0);
    EXPECT_EQ(emu::callCount("NWGetConnectionHandle"), 1u);
}

// A 300-character name reaches the client cut to exactly 47 characters, since 47 X's appear and 48
// don't.
TEST_F(ServerTest, serverNameLongerThanTheClientBufferIsCut) {
    const std::string longName(300, 'x');
    EXPECT_EQ(NWServer::getServerHandle(longName), 0u);
    EXPECT_TRUE(holds(argsOf("NWCCOpenConnByName").at(0), "\"" + std::string(47, 'X') + "\""));
    EXPECT_FALSE(holds(argsOf("NWCCOpenConnByName").at(0), std::string(48, 'X')));

    // openConnByName cuts to the same 47 characters but keeps the lower case that getServerHandle
    // turned into X's.
    EXPECT_EQ(NWServer::openConnByName(longName, false, true), 0u);
    EXPECT_TRUE(holds(argsOf("NWCCOpenConnByName").at(1), "\"" + std::string(47, 'x') + "\""));
}

// The second argument asks for a tree and the third for a server. The server form sends the same
// nameFormat and openState values that getServerHandle sends.
TEST_F(ServerTest, openConnByNameAsksForTheTreeOrTheServerAsGiven) {
    const std::uint32_t byTree = NWServer::openConnByName("kavel_tree", true, false);
    EXPECT_NE(byTree, 0u);
    const std::uint32_t byServer = NWServer::openConnByName("FS4B", false, true);
    EXPECT_NE(byServer, 0u);
    EXPECT_EQ(emu::query("SELECT server FROM client_connections WHERE handle = " + std::to_string(byServer)),
              std::vector<emu::Row>{{"FS4B"}});

    const auto args = argsOf("NWCCOpenConnByName");
    ASSERT_EQ(args.size(), 2u);
    // The name goes out unchanged, not upper-cased.
    EXPECT_TRUE(holds(args[0], "name=\"kavel_tree\""));
    EXPECT_TRUE(holds(args[0], "nameFormat=8"));
    EXPECT_TRUE(holds(args[0], "openState=2"));
    EXPECT_TRUE(holds(args[1], "name=\"FS4B\""));
    EXPECT_TRUE(holds(args[1], "nameFormat=2"));
    EXPECT_TRUE(holds(args[1], "openState=1"));
    EXPECT_EQ(NWServer::lasterror, 0);
}

// With both flags set, an unknown name still gives zero and a nonzero lasterror.
TEST_F(ServerTest, openConnByNameOfAnUnknownNameFails) {
    EXPECT_EQ(NWServer::openConnByName("NO_TREE", true, true), 0u);
    EXPECT_NE(NWServer::lasterror, 0);
    // Unlike getServerHandle, nothing else is tried.
    EXPECT_EQ(emu::callCount("NWGetConnectionHandle"), 0u);
}

TEST_F(ServerTest, serverHandleFromPathNamesTheServerOfThePath) {
    // The path is upper-cased before NWParseNetWarePath parses it, and the server named in it
    // selects the handle.
    EXPECT_EQ(NWServer::getServerHandleFromPath("fs4a/sys:public"), FS4A);
    EXPECT_TRUE(holds(argsOf("NWParseNetWarePath").at(0), "FS4A/SYS:PUBLIC"));
    // A path with no server part resolves to FS3.
    EXPECT_EQ(NWServer::getServerHandleFromPath("SYS:PUBLIC"), FS3);

    // A failure here is no error of the unit.
    EXPECT_EQ(NWServer::getServerHandleFromPath("NOSUCH/SYS:PUBLIC"), 0u);
    // An overlong 1000-character path gives zero as well, and neither failure leaves a code in
    // lasterror.
    EXPECT_EQ(NWServer::getServerHandleFromPath(std::string(1000, 'Q')), 0u);
    EXPECT_EQ(NWServer::lasterror, 0);
}

}  // namespace
