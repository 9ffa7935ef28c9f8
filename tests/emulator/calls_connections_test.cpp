// The connection tables and this workstation's connections where the library's wrappers do not show what the
// client functions do: delivery of messages per station, attaching by name, connection information, station
// addresses and counters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <kavel/client/nwbuffer.h>

#include "calls/api.h"
#include "emulator_fixture.h"

using ::testing::ElementsAre;
using namespace emu::api;
using namespace emulator_test;

namespace {

using Connections = SmallNetwork;

std::string messageAt(int number) {
    return value("SELECT coalesce(message, '<none>') FROM connections WHERE server = 'FS3' AND number = " +
                 std::to_string(number));
}

}  // namespace

// ---- broadcasts

TEST_F(Connections, eachStationAnswersForItselfAndStoredMessagesPersist) {
    // The targets include our own connection 2 and the numbers 0 and 21, which lie outside the
    // table.
    const NWCONN_NUM targets[] = {5, 7, 4, 12, 2, 0, 21};
    nuint8 results[7];
    // The 0xEE fill shows that a result was written for every target.
    std::memset(results, 0xEE, sizeof results);
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Lunch is ready", 7, targets, results), 0u);
    // BOB at 5 takes it, BOB at 7 refuses, 4 is not logged in, 12 is unused, we ourselves take it, 0 and 21
    // are no connection at all.
    EXPECT_THAT(results, ElementsAre(0x00, 0xFC, 0xFD, 0xFD, 0x00, 0xFD, 0xFD));

    // A station with a message still waiting refuses the next one.
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Second", 1, targets, results), 0u);
    // Only the first target, connection 5, is sent to, and its earlier message is still waiting.
    EXPECT_EQ(results[0], 0xFC);

    EXPECT_EQ(messageAt(5), "Lunch is ready");
    EXPECT_EQ(messageAt(7), "<none>");

    // Reading the message empties our connection's stored one. A second read then succeeds with an
    // empty string.
    char message[128];
    ASSERT_EQ(NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "Lunch is ready");
    EXPECT_EQ(messageAt(2), "<none>");
    ASSERT_EQ(NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "");
}

struct ModeCase {
    nuint16 mode;
    nuint8 result;
};

class ReceptionMode : public SmallNetwork, public ::testing::WithParamInterface<ModeCase> {};

// The mode is stored in our connection's broadcast_mode column. Modes 0 and 3 keep a message,
// while 1 and 2 refuse it with 0xFC and store nothing.
TEST_P(ReceptionMode, decidesWhetherAMessageFromAnotherStationIsKept) {
    ASSERT_EQ(NWSetBroadcastMode(FS3, GetParam().mode), 0u);
    EXPECT_EQ(value("SELECT broadcast_mode FROM connections WHERE server = 'FS3' AND number = 2"),
              std::to_string(GetParam().mode));
    // A message to our own connection, so that our mode decides.
    const NWCONN_NUM us[] = {2};
    nuint8 result = 0xEE;
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Hello", 1, us, &result), 0u);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(messageAt(2), GetParam().result == 0 ? "Hello" : "<none>");
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceptionMode,
                         ::testing::Values(ModeCase{0, 0x00}, ModeCase{1, 0xFC}, ModeCase{2, 0xFC}, ModeCase{3, 0x00}));

TEST_F(Connections, broadcastsRefuseBadInput) {
    // 51 targets are refused. So are a null target list with a count of 1, a null message, mode 4
    // and the unknown handle 99.
    const NWCONN_NUM many[51] = {};
    nuint8 results[51];
    EXPECT_EQ(NWSendBroadcastMessage(FS3, "x", 51, many, results), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSendBroadcastMessage(FS3, "x", 1, nullptr, results), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSendBroadcastMessage(FS3, nullptr, 0, nullptr, nullptr), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSetBroadcastMode(FS3, 4), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSendBroadcastMessage(99, "x", 0, nullptr, nullptr), nwerr::INVALID_CONNECTION);
}

// ---- attaching

TEST_F(Connections, openingAServerByNameAttachesOnceAndKeepsTheConnection) {
    NWCONN_HANDLE h = 0;
    // The name matches without regard to case and is stored as "FS4B". The new handle is 3, after
    // the two connections already held.
    ASSERT_EQ(NWCCOpenConnByName(0, "fs4b", 2, 1, 0, &h), 0u);
    EXPECT_EQ(h, 3u);
    EXPECT_EQ(emu::query("SELECT server, number, licensed FROM client_connections WHERE handle = 3"),
              std::vector<emu::Row>({{"FS4B", "1", "1"}}));
    // Attached, not logged in, from this workstation's address.
    EXPECT_EQ(emu::query("SELECT object, hex(node) FROM connections WHERE server = 'FS4B' AND number = 1"),
              std::vector<emu::Row>({{"0", "00001B2C3D4E"}}));

    // Opening the same server again hands back handle 3, and no third row is added.
    NWCONN_HANDLE again = 0;
    ASSERT_EQ(NWCCOpenConnByName(0, "FS4B", 2, 1, 0, &again), 0u);
    EXPECT_EQ(again, 3u);
    EXPECT_EQ(value("SELECT count(*) FROM client_connections"), "3");

    NWCONN_NUM number = 0;
    EXPECT_EQ(NWGetConnectionNumber(h, &number), 0u);
    EXPECT_EQ(number, 1);
}

TEST_F(Connections, openingATreeTakesAServerOfItAlreadyAttached) {
    NWCONN_HANDLE h = 0;
    // Type 8 opens a tree by name and gives back FS4A, already attached in that tree. Type 4 and
    // an empty name are invalid parameters.
    ASSERT_EQ(NWCCOpenConnByName(0, "kavel_tree", 8, 2, 0, &h), 0u);
    EXPECT_EQ(h, FS4A);
    EXPECT_EQ(NWCCOpenConnByName(0, "NO_TREE", 8, 1, 0, &h), nwerr::UNKNOWN_FILE_SERVER);
    EXPECT_EQ(NWCCOpenConnByName(0, "FS9", 2, 1, 0, &h), nwerr::UNKNOWN_FILE_SERVER);
    EXPECT_EQ(NWCCOpenConnByName(0, "FS3", 4, 1, 0, &h), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWCCOpenConnByName(0, "", 2, 1, 0, &h), nwerr::INVALID_PARAMETER);
}

TEST_F(Connections, aFullConnectionTableRefusesToAttach) {
    // With a limit of 1 and connection 1 taken, attaching fails and the client table stays at two
    // rows.
    emu::execute("UPDATE servers SET max_connections = 1 WHERE name = 'FS4B'");
    emu::execute("INSERT INTO connections(server, number) VALUES ('FS4B', 1)");
    NWCONN_HANDLE h = 0;
    EXPECT_EQ(NWCCOpenConnByName(0, "FS4B", 2, 1, 0, &h), nwerr::NO_FREE_CONNECTION_SLOTS);
    EXPECT_EQ(value("SELECT count(*) FROM client_connections"), "2");
}

TEST_F(Connections, aFreedNumberAndHandleAreTakenAgainFirst) {
    // Numbers 1 and 3 are taken, so the lowest free number, 2, is used. peak_connections is raised
    // to the three connections now on FS4B.
    emu::execute("INSERT INTO connections(server, number) VALUES ('FS4B', 1), ('FS4B', 3)");
    emu::execute("UPDATE servers SET peak_connections = 0 WHERE name = 'FS4B'");
    NWCONN_HANDLE h = 0;
    ASSERT_EQ(NWCCOpenConnByName(0, "FS4B", 2, 1, 0, &h), 0u);
    EXPECT_EQ(value("SELECT number FROM client_connections WHERE handle = " + std::to_string(h)), "2");
    EXPECT_EQ(value("SELECT peak_connections FROM servers WHERE name = 'FS4B'"), "3");
}

TEST_F(Connections, connectionReferencesAreScannedInOrder) {
    nuint32 iterator = 0, ref = 0;
    std::vector<nuint32> refs;
    NWCCODE rc;
    while ((rc = NWCCScanConnRefs(&iterator, &ref)) == 0) refs.push_back(ref);
    EXPECT_EQ(rc, nwerr::NO_MORE_ENTRIES);
    EXPECT_THAT(refs, ElementsAre(1u, 2u));
}

// ---- information on a connection

TEST_F(Connections, connectionInformationIsCutToTheLengthAsked) {
    char name[8];
    std::memset(name, '#', sizeof name);
    // A length of 3 gives two characters and the terminating zero. The '#' fill shows that nothing
    // was written past it.
    ASSERT_EQ(NWCCGetConnInfo(FS4A, 7, 3, name), 0u);
    EXPECT_STREQ(name, "FS");
    EXPECT_EQ(name[3], '#');  // nothing written past the length

    std::uint32_t number = 0;
    // Info type 5 needs four bytes, so a length of 2 fails and a length of 4 gives 3. An unknown
    // type and an unknown handle each have their own code.
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 5, 2, &number), nwerr::BUFFER_TOO_SMALL);
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 5, 4, &number), 0u);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 99, 4, &number), nwerr::INVALID_INFO_TYPE);
    EXPECT_EQ(NWCCGetConnInfo(77, 5, 4, &number), nwerr::INVALID_CONNECTION);
}

TEST_F(Connections, connectionNumbersOutsideTheTableAreBadStations) {
    char name[48] = "junk";
    NWOBJ_TYPE type = 1;
    NWOBJ_ID id = 1;
    nuint8 login[7] = {1, 1, 1, 1, 1, 1, 1};
    // Numbers 1 to 20 are stations. An unused one succeeds and clears every output, while 0 and 21
    // are refused.
    ASSERT_EQ(NWGetConnectionInformation(FS3, 20, name, &type, &id, login), 0u);  // in range, unused
    EXPECT_STREQ(name, "");
    EXPECT_EQ(type, 0);
    EXPECT_EQ(id, 0u);
    EXPECT_THAT(login, ElementsAre(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(NWGetConnectionInformation(FS3, 0, name, &type, &id, login), nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(NWGetConnectionInformation(FS3, 21, name, &type, &id, login), nwerr::BAD_STATION_NUMBER);

    ASSERT_EQ(NWGetConnectionInformation(FS3, 5, name, &type, &id, login), 0u);
    EXPECT_STREQ(name, "BOB");
    // The bytes are year modulo 100, month, day, hour, minute, second and weekday.
    EXPECT_THAT(login, ElementsAre(98, 3, 2, 8, 2, 47, 1));  // 2 March 1998 was a Monday
}

TEST_F(Connections, stationAddressAndCountersComeHighLow) {
    nuint8 address[12];
    ASSERT_EQ(NWGetInetAddr(FS3, 5, address), 0u);
    EXPECT_THAT(address, ElementsAre(0x00, 0x00, 0xAB, 0xCD, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x05, 0x40, 0x03));

    // The 48-bit read counter comes back in stats bytes 4 to 9, most significant first.
    emu::execute("UPDATE connections SET bytes_read = 0x0000012345678901 WHERE server = 'FS3' AND number = 5");
    nuint8 stats[20];
    ASSERT_EQ(NWGetConnectionUsageStats(FS3, 5, stats), 0u);
    EXPECT_THAT(std::vector<nuint8>(stats + 4, stats + 10), ElementsAre(0x01, 0x23, 0x45, 0x67, 0x89, 0x01));
    EXPECT_THAT(std::vector<nuint8>(stats + 10, stats + 16), ElementsAre(0, 0, 0, 0, 0x10, 0x00));
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(stats, 16), 655u);
}

TEST_F(Connections, valuesTheStoreCannotMakeSenseOfAreHandedOnAsTheyAre) {
    // A login time that is no date and a broadcast mode beyond the four: the record still comes back whole.
    emu::execute("UPDATE connections SET login_time = 'garbage', broadcast_mode = 99 WHERE server = 'FS3' AND "
                 "number = 5");
    char name[48];
    nuint8 login[7] = {1, 1, 1, 1, 1, 1, 1};
    // type and id are passed as null. A login time that cannot be parsed comes back as all zeros
    // instead of failing the call.
    ASSERT_EQ(NWGetConnectionInformation(FS3, 5, name, nullptr, nullptr, login), 0u);
    EXPECT_THAT(login, ElementsAre(0, 0, 0, 0, 0, 0, 0));
    nuint8 info[128];
    EXPECT_EQ(NWGetUserInfo(FS3, 5, name, info), 0u);
}
