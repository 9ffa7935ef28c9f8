// An older client whose connection-control library has none of the NWCC… functions.
#include <gtest/gtest.h>

#include <string>

#include "server_fixture.h"

namespace {

using server_test::FS4A;
using server_test::holds;
using OldClientTest = server_test::ServerTest;

TEST_F(OldClientTest, serverHandleComesFromTheCallsLibrary) {
    EXPECT_EQ(NWServer::getServerHandle("fs4a"), FS4A);
    EXPECT_TRUE(holds(argsOf("NWGetConnectionHandle").at(0), "\"FS4A\""));
    EXPECT_EQ(NWServer::lasterror, 0);

    // The serial number needs only the handle, so it works too.
    EXPECT_EQ(NWServer::getServerSerial("FS3"), 0x00012345u);
}

TEST_F(OldClientTest, serverNotAttachedCannotBeOpenedWithoutConnectionControl) {
    EXPECT_EQ(NWServer::getServerHandle("FS4B"), 0u);
    EXPECT_NE(NWServer::lasterror, 0);
    EXPECT_TRUE(emu::query("SELECT handle FROM client_connections WHERE server = 'FS4B'").empty());
}

TEST_F(OldClientTest, openConnByNameIsUnavailableAndReportsNothing) {
    NWServer::lasterror = 0x1234;
    EXPECT_EQ(NWServer::openConnByName("FS4B", false, true), 0u);
    EXPECT_EQ(NWServer::openConnByName("KAVEL_TREE", true, true), 0u);
    EXPECT_EQ(NWServer::lasterror, 0x1234);
    EXPECT_TRUE(emu::trace().empty());
}

}  // namespace
