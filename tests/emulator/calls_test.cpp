// The client functions where the library's wrappers do not show what they do: the layout of set-property
// segments, the order and end of a bindery scan, delivery of messages per station, attaching by name,
// NetWare paths, the server clock, privileges and the unpacked dates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "calls/api.h"
#include "emulator/control/emucontrol.h"
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace emu::api;

namespace {

// These two handles are the only connection references the workstation starts with, as the
// reference scan below lists exactly 1 and 2.
constexpr NWCONN_HANDLE FS3 = 1;   // ALICE on connection 2, the primary connection
constexpr NWCONN_HANDLE FS4A = 2;  // ADMIN on connection 3
constexpr NWOBJ_TYPE USER = 0x0100, GROUP = 0x0200, ANY = 0xFFFF;

// The four bytes of a set slot, most significant first, as a machine number.
std::uint32_t slotId(const nuint8* segment, std::size_t slot) {
    // Each slot is four bytes, so slot i starts at byte 4i; slot 2, for example, covers bytes 8 to
    // 11.
    const nuint8* b = segment + 4 * slot;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

class Calls : public ::testing::Test {
protected:
    // Runs before each test and opens the network kept in the small directory under
    // KAVEL_TEST_NETWORKS.
    void SetUp() override { emu::openNetworkCopy(std::string(KAVEL_TEST_NETWORKS) + "/small"); }

    static emu::Server& fs3() { return *emu::network().server("FS3"); }

    // Our connection at FS3 is logged in as name from now on.
    static void logInAs(const char* name) {
        // Sets the object ID on server connection 2, the one the FS3 handle uses. A null name sets
        // 0, which the tests treat as attached but not logged in.
        fs3().connection(2)->object = name ? fs3().bindery.find(name, emu::objtype::USER)->id : 0;
    }

    // The names a scan hands out, in order, and the code that ended it.
    static std::vector<std::string> scan(const char* pattern, NWOBJ_TYPE type, NWCCODE& end) {
        // An ID of 0xFFFFFFFF starts the scan, and each successful call writes the found object's
        // ID back into id, so the next call continues after it. The loop stops at the first
        // nonzero code, which is left in end for the caller.
        std::vector<std::string> names;
        NWOBJ_ID id = 0xFFFFFFFF;
        char name[48];
        while ((end = NWScanObject(FS3, pattern, type, &id, name, nullptr, nullptr, nullptr, nullptr)) == 0)
            names.push_back(name);
        return names;
    }
};

}  // namespace

// ---- set properties

TEST_F(Calls, aSetOfMoreThanThirtyTwoMembersFillsTwoSegments) {
    // 45 members take two 128-byte segments: 32 four-byte slots in the first and 13 in the second.
    const auto& members = fs3().bindery.find("EVERYONE", emu::objtype::GROUP)->property("GROUP_MEMBERS")->slots;
    ASSERT_EQ(members.size(), 45u);

    nuint8 segment[128];
    nuint8 more = 0, flags = 0;
    ASSERT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 1, segment, &more, &flags), 0u);
    // 0xFF in more says another segment follows; the last segment reports 0.
    EXPECT_EQ(more, 0xFF);
    EXPECT_EQ(flags, emu::Property::SET);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(slotId(segment, i), members[i]) << i;
    EXPECT_EQ(slotId(segment, 2), 0x01000001u);  // ALICE, stored high-low

    // Filling with 0xAA lets the zero check below prove that the unused slots were written, not
    // left over from the first read.
    std::memset(segment, 0xAA, sizeof segment);
    ASSERT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 2, segment, &more, &flags), 0u);
    EXPECT_EQ(more, 0);
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(slotId(segment, i), members[32 + i]) << i;
    for (std::size_t i = 13; i < 32; ++i) EXPECT_EQ(slotId(segment, i), 0u) << "slot " << i << " not zero-filled";

    // Segments are numbered from 1, so both 0 and 3 fall outside the two that exist.
    EXPECT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 3, segment, &more, &flags),
              nwerr::NO_SUCH_SEGMENT);
    EXPECT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 0, segment, &more, &flags),
              nwerr::NO_SUCH_SEGMENT);
}

TEST_F(Calls, aRemovedMemberLeavesAnEmptySlotInItsSegment) {
    emu::Property* members = fs3().bindery.find("STAFF", emu::objtype::GROUP)->property("GROUP_MEMBERS");
    // The removed member's slot is cleared in place: the third member stays in slot 2 and does not
    // move up.
    ASSERT_TRUE(members->removeMember(0x01000002));  // BOB, the second slot
    nuint8 segment[128];
    // more starts at 1, so the final check shows that the call wrote 0.
    nuint8 more = 1;
    ASSERT_EQ(NWReadPropertyValue(FS3, "STAFF", GROUP, "GROUP_MEMBERS", 1, segment, &more, nullptr), 0u);
    EXPECT_EQ(slotId(segment, 0), 0x01000001u);
    EXPECT_EQ(slotId(segment, 1), 0u);
    EXPECT_EQ(slotId(segment, 2), 0x00000001u);
    EXPECT_EQ(more, 0);
}

TEST_F(Calls, anItemPropertyIsItsTextZeroPadded) {
    nuint8 segment[128];
    // Buffer and outputs are preset to nonzero values, so the checks show that the call
    // zero-filled the 116 bytes after the 12-character text and wrote 0 to flags, where a set
    // reports Property::SET.
    std::memset(segment, 0xAA, sizeof segment);
    nuint8 more = 1, flags = 0xFF;
    ASSERT_EQ(NWReadPropertyValue(FS3, "ALICE", USER, "IDENTIFICATION", 1, segment, &more, &flags), 0u);
    EXPECT_EQ(nwbuf::get(segment, sizeof segment), "Alice Archer");
    EXPECT_TRUE(std::all_of(segment + 12, segment + 128, [](nuint8 b) { return b == 0; }));
    EXPECT_EQ(more, 0);
    EXPECT_EQ(flags, 0);
}

// One failing read. name becomes the test's name; object, type and property go to the read; code
// is what it must return.
struct PropertyFault {
    const char* name;
    const char* object;
    NWOBJ_TYPE type;
    const char* property;
    NWCCODE code;
};

class PropertyRead : public Calls, public ::testing::WithParamInterface<PropertyFault> {};

TEST_P(PropertyRead, answersWithTheCodeOfWhatIsMissing) {
    nuint8 segment[128];
    const PropertyFault& f = GetParam();
    // Null more and flags pointers are accepted when the caller wants only the status.
    EXPECT_EQ(NWReadPropertyValue(FS3, f.object, f.type, f.property, 1, segment, nullptr, nullptr), f.code);
}

// Names match exactly, so "alice" finds nothing. A wrong type also gives NO_SUCH_OBJECT, while ANY
// matches the user. CAROL exists without the property, so the code points at the property.
INSTANTIATE_TEST_SUITE_P(
    Faults, PropertyRead,
    ::testing::Values(PropertyFault{"NoObject", "NOBODY", USER, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"WrongType", "ALICE", GROUP, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"NamesAreExact", "alice", USER, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"NoProperty", "CAROL", USER, "IDENTIFICATION", nwerr::NO_SUCH_PROPERTY},
                      PropertyFault{"AnyType", "ALICE", ANY, "IDENTIFICATION", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each failure has its own code: a known object outside the set, an unknown object, a property
// that is an item, and a property the group lacks.
TEST_F(Calls, setMembershipAsksForASetAndAKnownMember) {
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "BOB", USER), 0u);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "CAROL", USER), nwerr::NO_SUCH_MEMBER);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "NOBODY", USER), nwerr::NO_SUCH_OBJECT);
    EXPECT_EQ(NWIsObjectInSet(FS3, "ALICE", USER, "IDENTIFICATION", "BOB", USER), nwerr::PROPERTY_NOT_SET);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "OPERATORS", "BOB", USER), nwerr::NO_SUCH_PROPERTY);
}

// ---- scans

TEST_F(Calls, aScanHandsOutObjectsInRisingIdOrderAndEndsWithNoSuchObject) {
    NWCCODE end = 0;
    const std::vector<std::string> users = scan("*", USER, end);
    // The scan ends with NO_SUCH_OBJECT, the same code as a name that was never found.
    EXPECT_EQ(end, nwerr::NO_SUCH_OBJECT);
    ASSERT_EQ(users.size(), 45u);
    EXPECT_THAT(std::vector<std::string>(users.begin(), users.begin() + 6),
                ElementsAre("SUPERVISOR", "GUEST", "ALICE", "BOB", "CAROL", "DAVE01"));
    EXPECT_EQ(users.back(), "DAVE40");

    // Handing the last ID back in ends the scan again, not starts it over.
    NWOBJ_ID last = 0x28010001;  // DAVE40, 0x01000128 high-low
    char name[48];
    EXPECT_EQ(NWScanObject(FS3, "*", USER, &last, name, nullptr, nullptr, nullptr, nullptr), nwerr::NO_SUCH_OBJECT);
}

TEST_F(Calls, aScanMatchesPatternAndType) {
    NWCCODE end = 0;
    // ? stands for exactly one character, so only the six-character names from DAVE10 to DAVE19
    // match.
    EXPECT_THAT(scan("DAVE1?", USER, end), ElementsAre("DAVE10", "DAVE11", "DAVE12", "DAVE13", "DAVE14", "DAVE15",
                                                       "DAVE16", "DAVE17", "DAVE18", "DAVE19"));
    // ANY turns the type filter off, and two objects of different types share the name HYBRID, so
    // both are listed.
    EXPECT_THAT(scan("HYBRID", ANY, end), ElementsAre("HYBRID", "HYBRID"));
    EXPECT_THAT(scan("*", GROUP, end), ElementsAre("EVERYONE", "STAFF"));
    // "*" with ANY lists every object once, so the count equals the bindery's size.
    EXPECT_EQ(scan("*", ANY, end).size(), fs3().bindery.size());
    EXPECT_TRUE(scan("NOBODY", USER, end).empty());
    EXPECT_EQ(end, nwerr::NO_SUCH_OBJECT);
}

TEST_F(Calls, aScanReportsTypeFlagsAndSecurity) {
    NWOBJ_ID id = 0xFFFFFFFF;
    char name[48];
    NWOBJ_TYPE type = 0;
    // Outputs are preset so each check shows the call wrote them; hasProperties answers 0 or 0xFF,
    // not 0 or 1.
    nuint8 hasProperties = 0, flags = 0xFF, security = 0;
    ASSERT_EQ(NWScanObject(FS3, "HYBRID", ANY, &id, name, &type, &hasProperties, &flags, &security), 0u);
    EXPECT_EQ(type, 0x0400);  // the file server HYBRID has the lower ID
    EXPECT_EQ(id, 0x10000004u);
    EXPECT_EQ(hasProperties, 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(security, 0x31);
    // The ID must be reset to start a new scan; otherwise the call would continue after the ID
    // just returned.
    id = 0xFFFFFFFF;
    ASSERT_EQ(NWScanObject(FS3, "ALICE", USER, &id, name, &type, &hasProperties, &flags, &security), 0u);
    EXPECT_EQ(hasProperties, 0xFF);
}

TEST_F(Calls, aScanOfAHundredThousandObjectsListsEachOnceInOrder) {
    emu::Bindery& b = fs3().bindery;
    // IDs step by 3 from 0x20000000, leaving gaps between neighbours that the scan must pass over.
    for (emu::ObjectId i = 0; i < 100000; ++i)
        b.add({0x20000000 + i * 3, "U" + std::to_string(i), emu::objtype::USER, 0, 0x31, std::nullopt, {}});
    // Tracing is switched off for the hundred thousand calls and back on after them.
    emu::setTracing(false);
    NWOBJ_ID id = 0xFFFFFFFF;
    std::uint32_t previous = 0, count = 0;
    bool ordered = true;
    // A null name buffer is accepted, so the scan can return IDs alone.
    while (NWScanObject(FS3, "U*", USER, &id, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
        nuint8 b[4];
        // id holds its bytes high-low, so they are copied out and rebuilt as a machine number.
        // Each must be strictly greater than the previous one, which also catches a repeat.
        std::memcpy(b, &id, 4);
        const std::uint32_t machine =
            std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
        ordered = ordered && machine > previous;
        previous = machine;
        ++count;
    }
    emu::setTracing(true);
    EXPECT_EQ(count, 100000u);
    EXPECT_TRUE(ordered);
}

// ---- broadcasts

TEST_F(Calls, eachStationAnswersForItselfAndStoredMessagesPersist) {
    // The targets mix connection states on FS3, so one call yields every result code; results[i]
    // answers for targets[i].
    const NWCONN_NUM targets[] = {5, 7, 4, 12, 2, 0, 21};
    nuint8 results[7];
    // Presetting to 0xEE shows that each of the seven results was written.
    std::memset(results, 0xEE, sizeof results);
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Lunch is ready", 7, targets, results), 0u);
    // BOB at 5 takes it, BOB at 7 refuses, 4 is not logged in, 12 is unused, we ourselves take it, 0 and 21
    // are no connection at all.
    EXPECT_THAT(results, ElementsAre(0x00, 0xFC, 0xFD, 0xFD, 0x00, 0xFD, 0xFD));

    // A station with a message still waiting refuses the next one.
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Second", 1, targets, results), 0u);
    // Only connection 5 is sent to again, and it still holds the first message.
    EXPECT_EQ(results[0], 0xFC);

    // Reloading from the network's directory shows that the held message was saved with connection
    // 5, while connection 7, which refused, has none.
    const emu::Network saved = emu::Network::load(emu::network().dir);
    EXPECT_EQ(saved.servers.at("FS3").connections.at(5).message, std::optional<std::string>("Lunch is ready"));
    EXPECT_FALSE(saved.servers.at("FS3").connections.at(7).message.has_value());

    char message[128];
    // Our own connection, 2, took the first message. Reading returns it and leaves nothing, so the
    // second read gives an empty string.
    ASSERT_EQ(NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "Lunch is ready");
    ASSERT_EQ(NWGetBroadCastMessage(FS3, message), 0u);
    EXPECT_STREQ(message, "");
}

struct ModeCase {
    nuint16 mode;
    nuint8 result;
};

class ReceptionMode : public Calls, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReceptionMode, decidesWhetherAMessageFromAnotherStationIsKept) {
    // Modes 0 and 3 keep the message and modes 1 and 2 refuse it with 0xFC. The message is stored
    // only when the result is 0.
    ASSERT_EQ(NWSetBroadcastMode(FS3, GetParam().mode), 0u);
    // A message to our own connection, so that our mode decides.
    const NWCONN_NUM us[] = {2};
    nuint8 result = 0xEE;
    ASSERT_EQ(NWSendBroadcastMessage(FS3, "Hello", 1, us, &result), 0u);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(fs3().connection(2)->message.has_value(), GetParam().result == 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReceptionMode,
                         ::testing::Values(ModeCase{0, 0x00}, ModeCase{1, 0xFC}, ModeCase{2, 0xFC}, ModeCase{3, 0x00}));

TEST_F(Calls, broadcastsRefuseBadInput) {
    // 51 targets are refused. So are a null target list with a count of 1, a null message, and
    // mode 4, the first past the four modes tested above.
    const NWCONN_NUM many[51] = {};
    nuint8 results[51];
    EXPECT_EQ(NWSendBroadcastMessage(FS3, "x", 51, many, results), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSendBroadcastMessage(FS3, "x", 1, nullptr, results), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSendBroadcastMessage(FS3, nullptr, 0, nullptr, nullptr), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWSetBroadcastMode(FS3, 4), nwerr::INVALID_PARAMETER);
    // Handle 99 is no connection, so the call fails even with nothing to send.
    EXPECT_EQ(NWSendBroadcastMessage(99, "x", 0, nullptr, nullptr), nwerr::INVALID_CONNECTION);
}

TEST_F(Calls, consoleMessagesAreKeptInTheNetworkFileAndCutTo127Characters) {
    const std::string longText(200, 'x');
    // The sender is recorded as the name logged in on the sending connection, with its number:
    // ALICE on 2 for FS3. FS4A's message is cut from 200 to 127 characters.
    ASSERT_EQ(NWBroadcastToConsole(FS3, "Printer jammed"), 0u);
    ASSERT_EQ(NWBroadcastToConsole(FS4A, longText.c_str()), 0u);
    const emu::Network saved = emu::Network::load(emu::network().dir);
    const auto& console = saved.servers.at("FS3").console;
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].text, "Printer jammed");
    EXPECT_EQ(console[0].from, "ALICE");
    EXPECT_EQ(console[0].fromConnection, 2);
    EXPECT_EQ(saved.servers.at("FS4A").console.at(0).text, std::string(127, 'x'));
}

// ---- connections

TEST_F(Calls, openingAServerByNameAttachesOnceAndKeepsTheConnection) {
    NWCONN_HANDLE h = 0;
    // The lowercase name still finds FS4B, which is stored in capitals. The new connection takes
    // handle 3, the next after the two existing ones, and server connection 1.
    ASSERT_EQ(NWCCOpenConnByName(0, "fs4b", 2, 1, 0, &h), 0u);
    EXPECT_EQ(h, 3u);
    const emu::Network saved = emu::Network::load(emu::network().dir);
    const emu::ClientConnection& c = saved.workstation.connections.at(3);
    EXPECT_EQ(c.server, "FS4B");
    EXPECT_EQ(c.number, 1);
    EXPECT_EQ(saved.servers.at("FS4B").connections.at(1).object, 0u);  // attached, not logged in
    EXPECT_THAT(saved.servers.at("FS4B").connections.at(1).station.node, ElementsAre(0, 0, 0x1B, 0x2C, 0x3D, 0x4E));

    NWCONN_HANDLE again = 0;
    // Opening the same server again returns the existing handle instead of attaching a second
    // time, so the workstation still has three connections.
    ASSERT_EQ(NWCCOpenConnByName(0, "FS4B", 2, 1, 0, &again), 0u);
    EXPECT_EQ(again, 3u);
    EXPECT_EQ(emu::network().workstation.connections.size(), 3u);

    NWCONN_NUM number = 0;
    // The handle resolves to server connection 1, the number stored when it attached.
    EXPECT_EQ(NWGetConnectionNumber(h, &number), 0u);
    EXPECT_EQ(number, 1);
}

TEST_F(Calls, openingATreeTakesAServerOfItAlreadyAttached) {
    NWCONN_HANDLE h = 0;
    // A tree name with 8 yields FS4A, an already attached server, without a new connection.
    // Unknown server or tree names give UNKNOWN_FILE_SERVER, while 4 with a server name, or an
    // empty name, are bad parameters.
    ASSERT_EQ(NWCCOpenConnByName(0, "kavel_tree", 8, 2, 0, &h), 0u);
    EXPECT_EQ(h, FS4A);
    EXPECT_EQ(NWCCOpenConnByName(0, "NO_TREE", 8, 1, 0, &h), nwerr::UNKNOWN_FILE_SERVER);
    EXPECT_EQ(NWCCOpenConnByName(0, "FS9", 2, 1, 0, &h), nwerr::UNKNOWN_FILE_SERVER);
    EXPECT_EQ(NWCCOpenConnByName(0, "FS3", 4, 1, 0, &h), nwerr::INVALID_PARAMETER);
    EXPECT_EQ(NWCCOpenConnByName(0, "", 2, 1, 0, &h), nwerr::INVALID_PARAMETER);
}

TEST_F(Calls, aFullConnectionTableRefusesToAttach) {
    emu::Server& fs4b = *emu::network().server("FS4B");
    // A limit of 1 with slot 1 already taken leaves no room, and the refused attach adds no
    // workstation connection.
    fs4b.maxConnections = 1;
    fs4b.connections.emplace(1, emu::Connection{});
    NWCONN_HANDLE h = 0;
    EXPECT_EQ(NWCCOpenConnByName(0, "FS4B", 2, 1, 0, &h), nwerr::NO_FREE_CONNECTION_SLOTS);
    EXPECT_EQ(emu::network().workstation.connections.size(), 2u);
}

TEST_F(Calls, connectionReferencesAreScannedInOrder) {
    // An iterator of 0 starts the scan; each call advances it and returns one reference until
    // NO_MORE_ENTRIES.
    nuint32 iterator = 0, ref = 0;
    std::vector<nuint32> refs;
    NWCCODE rc;
    while ((rc = NWCCScanConnRefs(&iterator, &ref)) == 0) refs.push_back(ref);
    EXPECT_EQ(rc, nwerr::NO_MORE_ENTRIES);
    EXPECT_THAT(refs, ElementsAre(1u, 2u));
}

TEST_F(Calls, connectionInformationIsCutToTheLengthAsked) {
    char name[8];
    std::memset(name, '#', sizeof name);
    // Type 7 with a length of 3 writes "FS" and its terminator, so the length counts the
    // terminating zero; byte 3 keeps its '#'.
    ASSERT_EQ(NWCCGetConnInfo(FS4A, 7, 3, name), 0u);
    EXPECT_STREQ(name, "FS");
    EXPECT_EQ(name[3], '#');  // nothing written past the length

    std::uint32_t number = 0;
    // Type 5 needs 4 bytes, so a length of 2 is refused. With 4 it returns 3, the server
    // connection number behind FS4A. An unknown type and an unknown handle each have their own
    // code.
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 5, 2, &number), nwerr::BUFFER_TOO_SMALL);
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 5, 4, &number), 0u);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(NWCCGetConnInfo(FS4A, 99, 4, &number), nwerr::INVALID_INFO_TYPE);
    EXPECT_EQ(NWCCGetConnInfo(77, 5, 4, &number), nwerr::INVALID_CONNECTION);
}

TEST_F(Calls, connectionNumbersOutsideTheTableAreBadStations) {
    char name[48] = "junk";
    NWOBJ_TYPE type = 1;
    NWOBJ_ID id = 1;
    nuint8 login[7] = {1, 1, 1, 1, 1, 1, 1};
    // FS3's table covers connections 1 to 20. Connection 20 is valid but empty, and every
    // junk-preset output is cleared; 0 and 21 are bad station numbers.
    ASSERT_EQ(NWGetConnectionInformation(FS3, 20, name, &type, &id, login), 0u);  // in range, unused
    EXPECT_STREQ(name, "");
    EXPECT_EQ(type, 0);
    EXPECT_EQ(id, 0u);
    EXPECT_THAT(login, ElementsAre(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(NWGetConnectionInformation(FS3, 0, name, &type, &id, login), nwerr::BAD_STATION_NUMBER);
    EXPECT_EQ(NWGetConnectionInformation(FS3, 21, name, &type, &id, login), nwerr::BAD_STATION_NUMBER);

    ASSERT_EQ(NWGetConnectionInformation(FS3, 5, name, &type, &id, login), 0u);
    EXPECT_STREQ(name, "BOB");
    // The login time uses the same seven-byte layout as the server clock, with the weekday last.
    EXPECT_THAT(login, ElementsAre(98, 3, 2, 8, 2, 47, 1));  // 2 March 1998 was a Monday
}

TEST_F(Calls, stationAddressAndCountersComeHighLow) {
    nuint8 address[12];
    ASSERT_EQ(NWGetInetAddr(FS3, 5, address), 0u);
    // The station address comes back as twelve bytes, high-low.
    EXPECT_THAT(address, ElementsAre(0x00, 0x00, 0xAB, 0xCD, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x05, 0x40, 0x03));

    // 0x0000012345678901 fits in 48 bits, so the six bytes at offset 4 hold it high-low as 01 23
    // 45 67 89 01.
    fs3().connection(5)->bytesRead = 0x0000012345678901;
    nuint8 stats[20];
    ASSERT_EQ(NWGetConnectionUsageStats(FS3, 5, stats), 0u);
    EXPECT_THAT(std::vector<nuint8>(stats + 4, stats + 10), ElementsAre(0x01, 0x23, 0x45, 0x67, 0x89, 0x01));
    // The next six bytes hold another 48-bit counter, high-low, here reading 0x1000.
    EXPECT_THAT(std::vector<nuint8>(stats + 10, stats + 16), ElementsAre(0, 0, 0, 0, 0x10, 0x00));
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(stats, 16), 655u);
}

// ---- paths

struct PathCase {
    // name names the test; given is the handle passed in; code, conn and result are the expected
    // status, handle and volume path.
    const char* name;
    const char* path;
    NWCONN_HANDLE given;
    NWCCODE code;
    NWCONN_HANDLE conn;
    const char* result;
};

class NetWarePath : public Calls, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NetWarePath, isTakenApartIntoConnectionAndVolumePath) {
    const PathCase& c = GetParam();
    // conn is read and written: a path without a server keeps the given handle, or falls back to
    // the primary FS3 when 0 is given. dir and out are preset, so success must clear dir to 0 and
    // failure must leave out untouched.
    NWCONN_HANDLE conn = c.given;
    NWDIR_HANDLE dir = 9;
    char out[256] = "unchanged";
    ASSERT_EQ(NWParseNetWarePath(c.path, &conn, &dir, out), c.code);
    if (c.code != 0) {
        EXPECT_STREQ(out, "unchanged");
        return;
    }
    EXPECT_EQ(conn, c.conn);
    EXPECT_EQ(dir, 0);
    EXPECT_STREQ(out, c.result);
}

// Names are uppercased and forward slashes become backslashes, with backslashes after the colon or
// at the end dropped. Drive z: maps to SYS:PUBLIC on FS3, so "nw\.." cancels out. Climbing above
// the volume root, an unmapped drive or a missing colon give INVALID_PATH, and a named server must
// already be attached.
INSTANTIATE_TEST_SUITE_P(
    Paths, NetWarePath,
    ::testing::Values(PathCase{"ServerAndVolume", "fs4a/data:reports/1998", 0, 0, FS4A, "DATA:REPORTS\\1998"},
                      PathCase{"BackslashAfterServer", "FS3\\SYS:\\PUBLIC\\", 0, 0, FS3, "SYS:PUBLIC"},
                      PathCase{"VolumeOnThePrimary", "sys:public\\util", 0, 0, FS3, "SYS:PUBLIC\\UTIL"},
                      PathCase{"VolumeOnTheGivenConnection", "USERS:ADMIN", FS4A, 0, FS4A, "USERS:ADMIN"},
                      PathCase{"MappedDrive", "z:\\nw\\..\\bin", 0, 0, FS3, "SYS:PUBLIC\\BIN"},
                      PathCase{"VolumeRoot", "VOL1:", 0, 0, FS3, "VOL1:"},
                      PathCase{"DotsClimbingOut", "SYS:PUBLIC\\..\\..\\X", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"UnmappedDrive", "C:\\AUTOEXEC.BAT", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"NoColon", "PUBLIC\\UTIL", 0, nwerr::INVALID_PATH, 0, ""},
                      PathCase{"UnknownVolume", "DATA:X", FS3, nwerr::NO_SUCH_VOLUME, 0, ""},
                      PathCase{"ServerNotAttached", "FS4B/SYS:PUBLIC", 0, nwerr::NO_CONNECTION_TO_SERVER, 0, ""},
                      PathCase{"UnknownServer", "FS9/SYS:PUBLIC", 0, nwerr::UNKNOWN_FILE_SERVER, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calls, aPathTooLongForTheBufferIsRefused) {
    // "SYS:" plus 300 characters makes 304, more than out's 256 bytes; dir may be null.
    const std::string path = "SYS:" + std::string(300, 'A');
    NWCONN_HANDLE conn = 0;
    char out[256];
    EXPECT_EQ(NWParseNetWarePath(path.c_str(), &conn, nullptr, out), nwerr::INVALID_PATH);
}

// ---- server clock and privileges

TEST_F(Calls, settingTheClockChangesEveryLaterReadAndIsKept) {
    // The year is counted from 1900, so 101 sets 2001; now holds year, month, day, hours, minutes,
    // seconds and weekday.
    ASSERT_EQ(NWSetFileServerDateAndTime(FS3, 101, 2, 3, 4, 5, 6), 0u);
    nuint8 now[7];
    ASSERT_EQ(NWGetFileServerDateAndTime(FS3, now), 0u);
    EXPECT_EQ(now[0], 101);
    EXPECT_EQ(now[1], 2);
    EXPECT_EQ(now[2], 3);
    EXPECT_EQ(now[3], 4);
    EXPECT_EQ(now[4], 5);
    EXPECT_LE(now[5], 8);  // a second or two may pass
    EXPECT_EQ(now[6], 6);  // 3 February 2001 was a Saturday

    // Reloading shows that FS3's setting is saved, while FS4A still follows host time.
    const emu::Network saved = emu::Network::load(emu::network().dir);
    EXPECT_EQ(saved.servers.at("FS3").now().year, 2001);
    EXPECT_EQ(saved.servers.at("FS4A").now().year, emu::DateTime::hostNow().year);  // other servers keep theirs
}

TEST_F(Calls, theClockTakesOnlyRealDatesFromAConsoleOperator) {
    // 1998 has no 29 February and hour 24 does not exist. ALICE, logged in by default, may set the
    // clock, so these codes come from the dates. BOB lacks console rights, and clockOffset staying
    // 0 shows no call changed it.
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 2, 29, 0, 0, 0), nwerr::INVALID_DATE_TIME);
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 1, 1, 24, 0, 0), nwerr::INVALID_DATE_TIME);
    logInAs("BOB");
    EXPECT_EQ(NWSetFileServerDateAndTime(FS3, 98, 1, 1, 0, 0, 0), nwerr::NOT_BINDERY_ADMIN);
    EXPECT_EQ(fs3().clockOffset, 0);
}

struct RightsCase {
    const char* name;
    const char* user;  // null: attached, not logged in
    void (*setUp)(emu::Server&);
    NWCCODE console;
    NWCCODE manager;
};

class Privileges : public Calls, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(Privileges, followSupervisorEquivalenceOperatorsAndManagers) {
    const RightsCase& c = GetParam();
    // setUp, when given, changes FS3's bindery before the user is set and both checks run.
    if (c.setUp) c.setUp(fs3());
    logInAs(c.user);
    EXPECT_EQ(NWCheckConsolePrivileges(FS3), c.console);
    EXPECT_EQ(NWIsManager(FS3), c.manager);
}

emu::Property& propertyOf(emu::Server& s, const char* object, std::uint16_t type, const char* property) {
    emu::BinderyObject* o = s.bindery.find(object, type);
    // try_emplace adds an empty set property with security 0x31 only when the object lacks one; an
    // existing property is returned unchanged, so members join those already there.
    auto [it, added] = o->properties.try_emplace(property, emu::Property{property, emu::Property::SET, 0x31, {}, {}});
    return it->second;
}

// An operator is not a manager and a manager is not an operator, while an ID added to
// SECURITY_EQUALS gives both. Someone not logged in has neither.
INSTANTIATE_TEST_SUITE_P(
    Users, Privileges,
    ::testing::Values(RightsCase{"Operator", "ALICE", nullptr, 0, nwerr::NOT_BINDERY_ADMIN},
                      RightsCase{"Supervisor", "SUPERVISOR", nullptr, 0, 0},
                      RightsCase{"PlainUser", "BOB", nullptr, nwerr::NOT_BINDERY_ADMIN, nwerr::NOT_BINDERY_ADMIN},
                      RightsCase{"NotLoggedIn", nullptr, nullptr, nwerr::NOT_BINDERY_ADMIN, nwerr::NOT_BINDERY_ADMIN},
                      RightsCase{
                          "SupervisorEquivalent", "CAROL",
                          [](emu::Server& s) {
                              propertyOf(s, "CAROL", emu::objtype::USER, "SECURITY_EQUALS").addMember(0x00000001);
                          },
                          0, 0},
                      RightsCase{"Manager", "BOB",
                                 [](emu::Server& s) {
                                     propertyOf(s, "SUPERVISOR", emu::objtype::USER, "MANAGERS").addMember(0x01000002);
                                 },
                                 nwerr::NOT_BINDERY_ADMIN, 0},
                      RightsCase{"OperatorThroughAGroup", "BOB",
                                 [](emu::Server& s) {
                                     propertyOf(s, "FS3", emu::objtype::FILE_SERVER, "OPERATORS").addMember(0x02000002);
                                 },
                                 0, nwerr::NOT_BINDERY_ADMIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calls, passwordsCompareExactlyAndNoPasswordTakesOnlyAnEmptyOne) {
    // Passwords compare case by case. GUEST has none, so only the empty string passes, and an
    // unknown object reports NO_SUCH_OBJECT instead of FAILURE.
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "SECRET"), 0u);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "secret"), nwerr::FAILURE);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "GUEST", USER, ""), 0u);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "GUEST", USER, "X"), nwerr::FAILURE);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "NOBODY", USER, ""), nwerr::NO_SUCH_OBJECT);
}

// ---- server facts

TEST_F(Calls, onlyANetWare4ServerAnswersTheExtendedInformation) {
    std::array<nuint8, 160> info{};
    // FS3 refuses with REQUEST_NOT_SUPPORTED; FS4A fills the 160-byte buffer, read here at offsets
    // 0, 140 and 144.
    EXPECT_EQ(NWGetFileServerInfo(FS3, info.data()), nwerr::REQUEST_NOT_SUPPORTED);
    ASSERT_EQ(NWGetFileServerInfo(FS4A, info.data()), 0u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 0), 5240100u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 140), 12u);
    EXPECT_EQ(nwbuf::readAt<std::uint32_t>(info.data(), 144), 40u);
}

TEST_F(Calls, connectionsInUseComeFromTheTable) {
    nuint16 inUse = 0, peak = 0, volumes = 0;
    // Null pointers skip outputs the caller does not want; in-use is counted from the connection
    // table.
    ASSERT_EQ(NWGetFileServerInformation(FS3, nullptr, nullptr, nullptr, nullptr, nullptr, &peak, &inUse, &volumes,
                                         nullptr, nullptr),
              0u);
    EXPECT_EQ(inUse, 5);
    EXPECT_EQ(peak, 9);
    EXPECT_EQ(volumes, 2);
}

struct PackedCase {
    nuint32 packed;
    nuint16 year;
    nuint8 month, day;
    nuint16 hours;
    nuint8 minutes, seconds;
};

class Unpack : public ::testing::TestWithParam<PackedCase> {};

// No range checks are made, so out-of-range fields come back exactly as the bits hold them.
TEST_P(Unpack, passesOnWhateverTheBitsSay) {
    NW_DATE date{};
    NW_TIME time{};
    ASSERT_EQ(NWUnpackDateTime(GetParam().packed, &date, &time), 0u);
    EXPECT_EQ(date.year, GetParam().year);
    EXPECT_EQ(date.month, GetParam().month);
    EXPECT_EQ(date.day, GetParam().day);
    EXPECT_EQ(time.hours, GetParam().hours);
    EXPECT_EQ(time.minutes, GetParam().minutes);
    EXPECT_EQ(time.seconds, GetParam().seconds);
}

// Fields from the top: seven bits of years after 1980, four of month, five of day, five of hour,
// six of minute, five of seconds halved. So a seconds field of 29 reads as 58.
constexpr nuint32 pack(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s2) {
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | s2;
}

// The all-ones word gives 1980 + 127 = 2107, month 15, day 31, hour 31, minute 63 and 62 seconds;
// zero gives 1980 and zeros.
INSTANTIATE_TEST_SUITE_P(Packed, Unpack,
                         ::testing::Values(PackedCase{pack(1998, 1, 31, 13, 45, 29), 1998, 1, 31, 13, 45, 58},
                                           PackedCase{pack(1980, 13, 0, 31, 63, 31), 1980, 13, 0, 31, 63, 62},
                                           PackedCase{0xFFFFFFFF, 2107, 15, 31, 31, 63, 62},
                                           PackedCase{0, 1980, 0, 0, 0, 0, 0}));
