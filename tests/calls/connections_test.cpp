// Connections and identity against the small network, with the connection-control library present.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "calls_fixture.h"
#include <kavel/framework/sysutils.h>
#include <kavel/client/nwclient.h>

using namespace kavel::rtl;

namespace {

using kavel_test::CallsTest;
using kavel_test::code;
using kavel_test::operator<<;
using kavel_test::FS3;
using kavel_test::FS4A;
using kavel_test::NO_SUCH_HANDLE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- who is where

struct ConnCase {
    // Suffix of the generated test name, returned by the lambda given to INSTANTIATE_TEST_SUITE_P,
    // so it may hold only letters, digits and underscores.
    const char* name;
    // Handle handed to each call; the Primary case uses 0 and expects exactly FS3's answers, so 0
    // stands for the primary connection.
    std::uint32_t conn;
    const char* server;
    // Connection number that getConnectID should give for this handle.
    std::uint16_t number;
    const char* user;
};

// Each instance gets its own CallsTest fixture and reads one ConnCase through GetParam().
class ConnectionIdentity : public CallsTest, public ::testing::WithParamInterface<ConnCase> {};

TEST_P(ConnectionIdentity, namesServerNumberAndUser) {
    const ConnCase& c = GetParam();
    EXPECT_EQ(kavel::getServerName(c.conn), c.server);
    EXPECT_EQ(kavel::getConnectID(c.conn), c.number);
    EXPECT_EQ(kavel::whoAmI(c.conn), c.user);
    // Checked only after all three calls, so none of them may leave a code behind.
    EXPECT_EQ(kavel::lasterror, 0);
}

// Handle 0 and FS3 both give FS3, number 2 and ALICE; FS4A gives number 3 and ADMIN.
INSTANTIATE_TEST_SUITE_P(Attached, ConnectionIdentity,
                         ::testing::Values(ConnCase{"Primary", 0, "FS3", 2, "ALICE"},
                                           ConnCase{"FS3", FS3, "FS3", 2, "ALICE"},
                                           ConnCase{"FS4A", FS4A, "FS4A", 3, "ADMIN"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of the three queries must set INVALID_CONNECTION on its own and give its fallback value:
// LOCAL, 0 and an empty name.
TEST_F(CallsTest, unknownConnectionIsLocalWithNoNumberAndNobody) {
    EXPECT_EQ(kavel::getServerName(NO_SUCH_HANDLE), "LOCAL");
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    // Cleared before the next call so the check after it proves that call set the code, not an
    // earlier one.
    kavel::lasterror = 0;
    EXPECT_EQ(kavel::getConnectID(NO_SUCH_HANDLE), 0);
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    kavel::lasterror = 0;
    EXPECT_EQ(kavel::whoAmI(NO_SUCH_HANDLE), "");
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    // Without a connection number there is nothing to ask the server.
    EXPECT_EQ(emu::callCount("NWGetConnectionInformation"), 0u);
}

// Each query makes exactly one NWCCGetConnInfo call, two in all, and the older server-name and
// connection-number functions are never reached.
TEST_F(CallsTest, connectionQueriesUseConnectionControlFirst) {
    kavel::getServerName(FS3);
    kavel::getConnectID(FS3);
    EXPECT_EQ(emu::callCount("NWCCGetConnInfo"), 2u);
    EXPECT_EQ(emu::callCount("NWGetFileServerName"), 0u);
    EXPECT_EQ(emu::callCount("NWGetConnectionNumber"), 0u);
}

// ---- objects by name and ID

TEST_F(CallsTest, objectNamesAndNumbersTravelInClientOrder) {
    // The name is sent upper-cased: "alice" reaches NWGetObjectID as "ALICE", and the ID comes
    // back as 0x01000001.
    EXPECT_EQ(kavel::getObjNumber(0, "alice", 0x0100), 0x01000001u);
    EXPECT_THAT(argsOfOnly("NWGetObjectID"), HasSubstr("\"ALICE\""));
    EXPECT_EQ(kavel::getObjNumber(0, "GUEST", 0x0100), 0x00010000u);  // 0x00000100 with its bytes reversed
    // getObjName takes IDs in the same reversed order that getObjNumber hands out, so 0x00010000
    // maps back to GUEST.
    EXPECT_EQ(kavel::getObjName(0, 0x00010000), "GUEST");
    EXPECT_EQ(kavel::getObjName(FS3, 0x02000002), "STAFF");
    EXPECT_EQ(kavel::lasterror, 0);
    // longSwap reverses the four bytes: 12 34 56 78 becomes 78 56 34 12.
    EXPECT_EQ(kavel::longSwap(0x12345678), 0x78563412u);
}

TEST_F(CallsTest, unknownObjectsAreZeroOrEmptyWithTheServersCode) {
    EXPECT_EQ(kavel::getObjNumber(0, "NOBODY", 0x0100), 0u);
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
    kavel::lasterror = 0;
    EXPECT_EQ(kavel::getObjNumber(0, "ALICE", 0x0200), 0u);  // right name, wrong type
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
    kavel::lasterror = 0;
    // An ID that no object has gives an empty name with the same NO_SUCH_OBJECT code.
    EXPECT_EQ(kavel::getObjName(0, 0x7F7F7F7F), "");
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
}

struct ObjIDCase {
    const char* name;
    const char* object;
    std::uint16_t type;
    // Expected text, or "0" when the object is not found.
    const char* id;
};

class ObjectIDText : public CallsTest, public ::testing::WithParamInterface<ObjIDCase> {};

TEST_P(ObjectIDText, isMachineOrderHexWithoutLeadingZeros) {
    // Preset to a nonzero value so the check below shows that getObjID neither clears nor sets it,
    // on a hit or a miss.
    kavel::lasterror = 0x1234;
    EXPECT_EQ(kavel::getObjID(0, GetParam().object, GetParam().type), GetParam().id);
    EXPECT_EQ(kavel::lasterror, 0x1234);  // a miss is not reported
}

// GUEST's client-order 0x00010000 prints as "100": the bytes are put back in machine order and
// written in hex without leading zeros. Misses, including STAFF asked for as a user, print "0".
INSTANTIATE_TEST_SUITE_P(Objects, ObjectIDText,
                         ::testing::Values(ObjIDCase{"SwappedId100", "GUEST", 0x0100, "100"},
                                           ObjIDCase{"Supervisor", "SUPERVISOR", 0x0100, "1"},
                                           ObjIDCase{"LowerCaseName", "alice", 0x0100, "1000001"},
                                           ObjIDCase{"Group", "STAFF", 0x0200, "2000002"},
                                           ObjIDCase{"Unknown", "NOBODY", 0x0100, "0"},
                                           ObjIDCase{"WrongType", "STAFF", 0x0100, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ObjTypeCase {
    const char* name;
    const char* object;
    std::uint16_t type;
};

class ObjectType : public CallsTest, public ::testing::WithParamInterface<ObjTypeCase> {};

// getObjType tries types in a fixed order and returns the first that matches; HYBRID exists as
// both print server and file server and gives 0x0700, so print servers are tried before file
// servers.
TEST_P(ObjectType, isTheFirstTypeTheNameExistsAs) {
    EXPECT_EQ(kavel::getObjType(0, GetParam().object), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Objects, ObjectType,
                         ::testing::Values(ObjTypeCase{"User", "ALICE", 0x0100},
                                           ObjTypeCase{"Group", "staff", 0x0200},
                                           ObjTypeCase{"PrintQueue", "LASER_Q", 0x0300},
                                           ObjTypeCase{"PrintServer", "PS1", 0x0700},
                                           ObjTypeCase{"PrintServerBeforeFileServer", "HYBRID", 0x0700},
                                           ObjTypeCase{"FileServer", "FS4B", 0x0400},
                                           ObjTypeCase{"Unknown", "NOBODY", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallsTest, typeProbingStopsAtTheFirstHitAndKeepsTheLastMiss) {
    // LASER_Q is found on the third probe after two misses, and the success still leaves the last
    // miss's NO_SUCH_OBJECT in lasterror.
    EXPECT_EQ(kavel::getObjType(0, "LASER_Q"), 0x0300);
    EXPECT_EQ(emu::callCount("NWGetObjectID"), 3u);
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));

    // Resets the call counts so the next check counts only the NOBODY lookup.
    emu::clearTrace();
    EXPECT_EQ(kavel::getObjType(0, "NOBODY"), 0);
    // A name found under no type costs 14 probes and gives 0.
    EXPECT_EQ(emu::callCount("NWGetObjectID"), 14u);
}

// ---- one connection's details

TEST_F(CallsTest, connectInfoOfOurOwnConnection) {
    kavel::TNWConnectInfo info;
    // Handle 0 resolves to the primary connection, so the record names FS3 as its handle.
    ASSERT_TRUE(kavel::getConnectInfo(0, 2, info));
    EXPECT_EQ(info.connHandle, FS3);
    EXPECT_EQ(info.connNumber, 2);
    EXPECT_EQ(info.objectName, "ALICE");
    EXPECT_EQ(info.objectType, 0x0100);
    // The station's address as 20 upper-case hex digits, ten bytes with no separators.
    EXPECT_EQ(info.netAddress, "0000ABCD00001B2C3D4E");
    EXPECT_EQ(info.serverName, "FS3");
    // FS3's connection reports no tree, unlike FS4A's below.
    EXPECT_EQ(info.treeName, "");
    // The login moment is one TDateTime: the encoded date plus the fraction of a day.
    EXPECT_DOUBLE_EQ(info.loginTime, EncodeDate(1998, 3, 2) + EncodeTime(8, 15, 0, 0));
}

TEST_F(CallsTest, connectInfoOfAnotherStationShowsItsAddressAndOurTree) {
    kavel::TNWConnectInfo info;
    // Connection 3 on FS4A is this station's own there, logged in as ADMIN.
    ASSERT_TRUE(kavel::getConnectInfo(FS4A, 3, info));
    EXPECT_EQ(info.connHandle, FS4A);
    EXPECT_EQ(info.objectName, "ADMIN");
    EXPECT_EQ(info.serverName, "FS4A");
    EXPECT_EQ(info.treeName, "KAVEL TREE");  // "_" shown as a space

    // Asking FS3 about station 5 describes that station, with its own user, address and login
    // time, not ours.
    ASSERT_TRUE(kavel::getConnectInfo(FS3, 5, info));
    EXPECT_EQ(info.objectName, "BOB");
    EXPECT_EQ(info.netAddress, "0000ABCD00001B000005");
    EXPECT_DOUBLE_EQ(info.loginTime, EncodeDate(1998, 3, 2) + EncodeTime(8, 2, 47, 0));
}

TEST_F(CallsTest, connectInfoOfAConnectionNotLoggedInHasNoName) {
    kavel::TNWConnectInfo info;
    // Station 4 exists but nobody is logged in there: the call still succeeds with an empty name
    // and type 0, and the address is still filled.
    ASSERT_TRUE(kavel::getConnectInfo(FS3, 4, info));
    EXPECT_EQ(info.objectName, "");
    EXPECT_EQ(info.objectType, 0);
    EXPECT_EQ(info.netAddress, "0000ABCD00001B000004");
}

TEST_F(CallsTest, connectInfoWithLoginBytesThatMakeNoDateStillAnswers) {
    // Stores a login time whose fields are all out of range, so no date can be formed from it.
    emu::execute("UPDATE connections SET login_time = '1900-00-00 25:61:61' WHERE server = 'FS3' AND number = 4");
    kavel::TNWConnectInfo info;
    ASSERT_TRUE(kavel::getConnectInfo(FS3, 4, info));
    // An undecodable login time becomes 0.0 instead of failing the whole call.
    EXPECT_EQ(info.loginTime, 0.0);
    EXPECT_EQ(info.netAddress, "0000ABCD00001B000004");
}

TEST_F(CallsTest, connectInfoFailuresLeaveTheRecordAndReportTheCode) {
    kavel::TNWConnectInfo info;
    info.objectName = "untouched";
    EXPECT_FALSE(kavel::getConnectInfo(FS3, 21, info));  // beyond FS3's 20 connections
    EXPECT_EQ(kavel::lasterror, code(nwerr::BAD_STATION_NUMBER));
    // A failed call writes nothing into the record.
    EXPECT_EQ(info.objectName, "untouched");

    // When the first query fails, NWGetConnectionInformation is never called, and lasterror shows
    // the first query's code.
    emu::failCall("NWCCGetAllConnInfo", nwerr::NO_CONNECTION_TO_SERVER);
    EXPECT_FALSE(kavel::getConnectInfo(FS3, 2, info));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_CONNECTION_TO_SERVER));
    EXPECT_EQ(emu::callCount("NWGetConnectionInformation"), 0u);
    EXPECT_EQ(info.objectName, "untouched");
}

TEST_F(CallsTest, allConnectInfoPassesConnectionZeroOnAndFillsTheRecord) {
    // Raw record, zeroed, read below at the nwrec offsets.
    unsigned char record[nwrec::CONN_INFO_SIZE] = {};
    // Handle 0 is passed to the client unchanged, not resolved to the primary, and the client
    // rejects it.
    EXPECT_FALSE(kavel::getAllConnectInfo(0, record));
    EXPECT_THAT(argsOfOnly("NWCCGetAllConnInfo"), HasSubstr("conn=0"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));

    ASSERT_TRUE(kavel::getAllConnectInfo(FS4A, record));
    std::uint32_t number = 0;
    // memcpy reads the 32-bit number at its offset without assuming the record is aligned for it.
    std::memcpy(&number, record + nwrec::CONN_INFO_CONN_NUMBER, sizeof number);
    EXPECT_EQ(number, 3u);
    // The raw record keeps the underscore that getConnectInfo shows as a space.
    EXPECT_STREQ(reinterpret_cast<const char*>(record + nwrec::CONN_INFO_TREE_NAME), "KAVEL_TREE");
    EXPECT_STREQ(reinterpret_cast<const char*>(record + nwrec::CONN_INFO_SERVER_NAME), "FS4A");

    unsigned char byRef[nwrec::CONN_INFO_SIZE] = {};
    ASSERT_TRUE(kavel::getAllConnectRefInfo(FS3, byRef));  // references equal handles
    EXPECT_STREQ(reinterpret_cast<const char*>(byRef + nwrec::CONN_INFO_SERVER_NAME), "FS3");
    kavel::lasterror = 0;
    // Only a nonzero code is required here, not a particular one.
    EXPECT_FALSE(kavel::getAllConnectRefInfo(NO_SUCH_HANDLE, byRef));
    EXPECT_NE(kavel::lasterror, 0);
}

// ---- the attached servers

TEST_F(CallsTest, connectedServersAreListedWithTheirConnectionNumbers) {
    // Each entry pairs a server name with its connection number, held in objects().
    const TStringList list = kavel::getConnectedServerList();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], "FS3");
    EXPECT_EQ(list.objects(0), 2u);
    EXPECT_EQ(list[1], "FS4A");
    EXPECT_EQ(list.objects(1), 3u);
    // The scan only ends with a code, so even a complete list leaves it behind.
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_MORE_ENTRIES));
    // The list comes from scanning connection references, never from NWGetConnectionList.
    EXPECT_EQ(emu::callCount("NWGetConnectionList"), 0u);
}

TEST_F(CallsTest, connectedServerListSkipsAReferenceThatFails) {
    // Every per-reference lookup fails, so both references are skipped; the list is empty and the
    // scan's closing NO_MORE_ENTRIES replaces INVALID_CONNECTION.
    emu::failCall("NWCCGetAllConnRefInfo", nwerr::INVALID_CONNECTION);
    EXPECT_TRUE(kavel::getConnectedServerList().empty());
    EXPECT_EQ(emu::callCount("NWCCGetAllConnRefInfo"), 2u);
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_MORE_ENTRIES));
}

TEST_F(CallsTest, sListNamesTheFileServersOfThePrimaryBindery) {
    // Bindery objects of the file-server type on the primary server, each with its object ID in
    // client order in objects().
    const TStringList list = kavel::sList();
    EXPECT_NE(list.indexOf("FS3"), -1);
    EXPECT_NE(list.indexOf("FS4A"), -1);
    EXPECT_NE(list.indexOf("FS4B"), -1);
    const int hybrid = list.indexOf("HYBRID");
    ASSERT_NE(hybrid, -1);
    // HYBRID is listed under its file-server ID; longSwap turns the stored value back into
    // 0x04000010.
    EXPECT_EQ(kavel::longSwap(list.objects(hybrid)), 0x04000010u);
    // PS1 is only a print server and is left out.
    EXPECT_EQ(list.indexOf("PS1"), -1);
}

// ---- the server's clock

TEST_F(CallsTest, serverDateAndTimeComeFromTheServerClock) {
    const TDateTime date = kavel::getServerDate(0);
    const TDateTime time = kavel::getServerTime(0);
    // The date has no fractional part, so no time of day is left in it.
    EXPECT_EQ(date, static_cast<double>(static_cast<long long>(date)));  // a date without a time of day
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
    // Each call reaches the client once, with handle 0 replaced by conn=1.
    EXPECT_THAT(argsOf("NWGetFileServerDateAndTime"), ElementsAre(HasSubstr("conn=1"), HasSubstr("conn=1")));
    EXPECT_EQ(kavel::lasterror, 0);
}

TEST_F(CallsTest, serverClockFailureGivesTheWorkstationsClockAndTheCode) {
    emu::failCall("NWGetFileServerDateAndTime", nwerr::INVALID_CONNECTION);
    // Today's date is taken both before and after the call, so a run that crosses midnight still
    // matches.
    const TDateTime before = Date();
    const TDateTime date = kavel::getServerDate(FS3);
    EXPECT_TRUE(date == before || date == Date());
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
    // The time falls back as well and is still a fraction of one day.
    const TDateTime time = kavel::getServerTime(FS3);
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
}

// ---- workstation settings

TEST_F(CallsTest, maxConnsIsTheClientsLimit) { EXPECT_EQ(kavel::maxConns(), 50); }

TEST_F(CallsTest, shellErrorModeReturnsThePreviousMode) {
    // Saves the mode in force so the third call can restore it; each call returns the mode it
    // replaced.
    const std::uint8_t first = kavel::setShellErrorMode(nwErrDOS);
    EXPECT_EQ(kavel::setShellErrorMode(nwErrNetware), nwErrDOS);
    EXPECT_EQ(kavel::setShellErrorMode(first), nwErrNetware);
    emu::failCall("NWSetNetWareErrorMode", nwerr::INVALID_PARAMETER);
    // A failed call returns 0 instead of a previous mode and records the code.
    EXPECT_EQ(kavel::setShellErrorMode(nwErrDOS), 0);
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_PARAMETER));
}

TEST_F(CallsTest, isLoggedInPassesTheNameAsGiven) {
    EXPECT_TRUE(kavel::isLoggedIn(0, "BOB"));
    // CAROL is not logged in on the primary; a plain no leaves no code.
    EXPECT_FALSE(kavel::isLoggedIn(0, "CAROL"));
    EXPECT_FALSE(kavel::isLoggedIn(FS3, "NOBODY"));
    EXPECT_EQ(kavel::lasterror, 0);  // nothing is recorded
    emu::clearTrace();
    // Lower case reaches NWGetObjectConnectionNumbers unchanged, unlike getObjNumber, which
    // upper-cases.
    kavel::isLoggedIn(0, "bob");
    EXPECT_THAT(argsOfOnly("NWGetObjectConnectionNumbers"), HasSubstr("\"bob\""));
}

// ---- changing the preferred server

TEST_F(CallsTest, preferredServerBecomesThePrimaryConnection) {
    std::uint32_t conn = 0;
    // On success the new primary's handle is written into conn.
    ASSERT_TRUE(kavel::setPreferredServer("FS4A", conn));
    EXPECT_EQ(conn, FS4A);
    emu::clearTrace();
    // The primary handle is answered without any client call, as the empty trace shows.
    EXPECT_EQ(kavel::getPrimaryServerID(), FS4A);
    EXPECT_TRUE(emu::trace().empty());
    // Handle 0 now follows FS4A.
    EXPECT_EQ(kavel::whoAmI(0), "ADMIN");
    EXPECT_FALSE(kavel::isNDS);  // left to the directory service unit
}

TEST_F(CallsTest, preferredServerNameGoesToTheClientAsGiven) {
    std::uint32_t conn = 0;
    // The name goes out as given and the client matches it; the server name read back afterwards
    // is upper case.
    ASSERT_TRUE(kavel::setPreferredServer("fs4a", conn));
    EXPECT_THAT(argsOfOnly("NWCCSetPrefServerName"), HasSubstr("\"fs4a\""));
    EXPECT_EQ(conn, FS4A);
    EXPECT_EQ(kavel::getServerName(0), "FS4A");
}

TEST_F(CallsTest, unknownOrUnattachedPreferredServerChangesNothing) {
    // NOSUCH is not a server and FS4B is known but not attached; both fail, leave conn at 77, set
    // a code and keep FS3 as primary.
    for (const char* server : {"NOSUCH", "FS4B"}) {
        std::uint32_t conn = 77;
        kavel::lasterror = 0;
        EXPECT_FALSE(kavel::setPreferredServer(server, conn)) << server;
        EXPECT_EQ(conn, 77u) << server;
        EXPECT_NE(kavel::lasterror, 0) << server;
        EXPECT_EQ(kavel::getPrimaryServerID(), FS3) << server;
    }
}

// ---- connection usage

TEST_F(CallsTest, usageStatsDecodeTheWholeCounters) {
    kavel::TNWConnUsage usage;
    ASSERT_TRUE(kavel::getConnUsageStats(FS3, 2, usage));
    // Counters for FS3's connection 2, passed through unchanged while they fit in 32 bits.
    EXPECT_EQ(usage.bytesRead, 262144u);
    EXPECT_EQ(usage.bytesWritten, 8192u);
    EXPECT_EQ(usage.requestPackets, 1201u);
}

TEST_F(CallsTest, usageCountersBeyond32BitsStayAtTheMaximum) {
    // bytes_read needs more than 32 bits; bytes_written is exactly the 32-bit maximum.
    emu::execute("UPDATE connections SET bytes_read = 0x0000123456789ABC, bytes_written = 0x00000000FFFFFFFF "
                 "WHERE server = 'FS3' AND number = 5");
    kavel::TNWConnUsage usage;
    ASSERT_TRUE(kavel::getConnUsageStats(FS3, 5, usage));
    // A value too large is clamped to 0xFFFFFFFF rather than cut to its low 32 bits, which would
    // have given 0x56789ABC.
    EXPECT_EQ(usage.bytesRead, 0xFFFFFFFFu);
    EXPECT_EQ(usage.bytesWritten, 0xFFFFFFFFu);
}

TEST_F(CallsTest, usageStatsPassConnectionZeroOn) {
    kavel::TNWConnUsage usage;
    // Handle 0 goes to the client as conn=0 and fails, as it does with getAllConnectInfo.
    EXPECT_FALSE(kavel::getConnUsageStats(0, 2, usage));
    EXPECT_THAT(argsOfOnly("NWGetConnectionUsageStats"), HasSubstr("conn=0"));
    EXPECT_EQ(kavel::lasterror, code(nwerr::INVALID_CONNECTION));
}

// ---- texts longer than the client's buffers

TEST_F(CallsTest, longNamesAreCutToTheClientsBuffer) {
    const std::string longName(300, 'A');
    // What every traced call must carry: the 300-character name cut to its first 47 characters, in
    // quotes.
    const std::string cut = "\"" + std::string(47, 'A') + "\"";
    // The cut name matches no object, so each call gives its miss result.
    EXPECT_EQ(kavel::getObjNumber(0, longName, 0x0100), 0u);
    EXPECT_EQ(kavel::getObjID(0, longName, 0x0100), "0");
    EXPECT_FALSE(kavel::isLoggedIn(0, longName));
    std::uint32_t conn = 0;
    EXPECT_FALSE(kavel::setPreferredServer(longName, conn));
    // Every call of each of the three functions is checked, so one uncut argument fails the test.
    for (const char* function : {"NWGetObjectID", "NWGetObjectConnectionNumbers", "NWCCSetPrefServerName"})
        for (const std::string& args : argsOf(function)) EXPECT_THAT(args, HasSubstr(cut)) << function;
}

TEST_F(CallsTest, aFullLengthNameIsReadWithinItsBuffer) {
    const std::string name(47, 'Z');
    // A name of exactly 47 characters, stored with ID 0x01000200 and type 1.
    emu::execute("INSERT INTO objects(server, id, name, type) VALUES ('FS3', 0x01000200, '" + name + "', 1)");

    EXPECT_EQ(kavel::getObjName(0, 0x00020001), name);  // the ID handed out high-low
    // The stored type 1 reads back as 0x0100, the user type used throughout these tests.
    EXPECT_EQ(kavel::getObjType(0, name), 0x0100);
    // The bindery scan also returns all 47 characters.
    EXPECT_NE(kavel::getBinderyList(0, 0x0100).indexOf(name), -1);
}

}  // namespace
