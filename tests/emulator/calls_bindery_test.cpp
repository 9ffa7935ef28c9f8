// The bindery's client functions where the library's wrappers do not show what they do: the layout of set
// segments, the order and end of a scan, privileges, and passwords.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// The four bytes of a set slot, most significant first, as a machine number.
std::uint32_t slotId(const nuint8* segment, std::size_t slot) {
    // Slot i occupies bytes 4i to 4i+3. For example, the bytes 01 00 00 01 give 0x01000001.
    const nuint8* b = segment + 4 * slot;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// Puts member into a set property of an FS3 object, making the property when it is missing.
void addToSet(const std::string& object, int type, const std::string& property, const std::string& member) {
    // INSERT OR IGNORE keeps a property that already exists. A new one gets flags 2, the set flag
    // the segment test reads back as 0x02.
    emu::execute("INSERT OR IGNORE INTO properties(server, object, name, flags, security) VALUES ('FS3', " +
                 idOf(object, type) + ", '" + property + "', 2, 49)");
    // The new slot number is one past the highest in use, or 0 through coalesce when the set is
    // empty. member is spliced as SQL text, so it may be decimal such as "1" or hex such as
    // "0x01000002".
    emu::execute("INSERT INTO set_slots(server, object, property, slot, member) VALUES ('FS3', " + idOf(object, type) +
                 ", '" + property + "', (SELECT coalesce(max(slot) + 1, 0) FROM set_slots WHERE server = 'FS3' AND "
                 "object = " + idOf(object, type) + " AND property = '" + property + "'), " + member + ")");
}

class Bindery : public SmallNetwork {
protected:
    // The names a scan hands out, in order, and the code that ended it.
    static std::vector<std::string> scan(const char* pattern, NWOBJ_TYPE type, NWCCODE& end) {
        // Starting from 0xFFFFFFFF begins the scan at the first match. Each successful call writes
        // the found ID into id, so the next call continues after it. The first non-zero code both
        // ends the loop and is left in end.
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

TEST_F(Bindery, aSetOfMoreThanThirtyTwoMembersFillsTwoSegments) {
    // Reads the 45 members straight from the store in slot order, the order the segments must
    // follow.
    std::vector<std::uint32_t> members;
    for (const emu::Row& r : emu::query("SELECT member FROM set_slots WHERE server = 'FS3' AND object = " +
                                        idOf("EVERYONE", 2) + " AND property = 'GROUP_MEMBERS' ORDER BY slot"))
        members.push_back(static_cast<std::uint32_t>(std::stoul(r[0])));
    ASSERT_EQ(members.size(), 45u);

    // A 128-byte segment holds 32 four-byte slots, so 45 members fill segment 1 and put 13 in
    // segment 2.
    nuint8 segment[128];
    nuint8 more = 0, flags = 0;
    ASSERT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 1, segment, &more, &flags), 0u);
    // 0xFF says more segments follow; the last segment reports 0.
    EXPECT_EQ(more, 0xFF);
    EXPECT_EQ(flags, 0x02);  // a set
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(slotId(segment, i), members[i]) << i;
    EXPECT_EQ(slotId(segment, 2), 0x01000001u);  // ALICE, stored high-low

    // The 0xAA fill shows that the zero slots below were written by the read, not left over.
    std::memset(segment, 0xAA, sizeof segment);
    ASSERT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 2, segment, &more, &flags), 0u);
    EXPECT_EQ(more, 0);
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(slotId(segment, i), members[32 + i]) << i;
    for (std::size_t i = 13; i < 32; ++i) EXPECT_EQ(slotId(segment, i), 0u) << "slot " << i << " not zero-filled";

    // Segments count from 1: segment 3 lies past the two in use, and 0 is never a segment.
    EXPECT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 3, segment, &more, &flags),
              nwerr::NO_SUCH_SEGMENT);
    EXPECT_EQ(NWReadPropertyValue(FS3, "EVERYONE", GROUP, "GROUP_MEMBERS", 0, segment, &more, &flags),
              nwerr::NO_SUCH_SEGMENT);
}

TEST_F(Bindery, aRemovedMemberLeavesAnEmptySlotInItsSegment) {
    // Setting a member to 0 empties its slot without moving later members up, so the third slot
    // keeps its place.
    emu::execute("UPDATE set_slots SET member = 0 WHERE server = 'FS3' AND object = " + idOf("STAFF", 2) +
                 " AND property = 'GROUP_MEMBERS' AND member = 0x01000002");  // BOB, the second slot
    nuint8 segment[128];
    nuint8 more = 1;
    ASSERT_EQ(NWReadPropertyValue(FS3, "STAFF", GROUP, "GROUP_MEMBERS", 1, segment, &more, nullptr), 0u);
    EXPECT_EQ(slotId(segment, 0), 0x01000001u);
    EXPECT_EQ(slotId(segment, 1), 0u);
    EXPECT_EQ(slotId(segment, 2), 0x00000001u);
    EXPECT_EQ(more, 0);
}

TEST_F(Bindery, anItemPropertyIsItsTextZeroPadded) {
    nuint8 segment[128];
    // The 0xAA fill lets the check below see that bytes 12 to 127, after the twelve characters of
    // the text, were zeroed by the read.
    std::memset(segment, 0xAA, sizeof segment);
    nuint8 more = 1, flags = 0xFF;
    ASSERT_EQ(NWReadPropertyValue(FS3, "ALICE", USER, "IDENTIFICATION", 1, segment, &more, &flags), 0u);
    EXPECT_EQ(nwbuf::get(segment, sizeof segment), "Alice Archer");
    EXPECT_TRUE(std::all_of(segment + 12, segment + 128, [](nuint8 b) { return b == 0; }));
    EXPECT_EQ(more, 0);
    // An item property reports flags 0, where a set reports 0x02.
    EXPECT_EQ(flags, 0);
}

struct PropertyFault {
    const char* name;
    const char* object;
    NWOBJ_TYPE type;
    const char* property;
    NWCCODE code;
};

class PropertyRead : public Bindery, public ::testing::WithParamInterface<PropertyFault> {};

// more and flags are passed as null. The AnyType case, which expects success, shows that the read
// accepts null outputs.
TEST_P(PropertyRead, answersWithTheCodeOfWhatIsMissing) {
    nuint8 segment[128];
    const PropertyFault& f = GetParam();
    EXPECT_EQ(NWReadPropertyValue(FS3, f.object, f.type, f.property, 1, segment, nullptr, nullptr), f.code);
}

// The lowercase name fails, so names match exactly. ANY as the type finds ALICE's user object.
INSTANTIATE_TEST_SUITE_P(
    Faults, PropertyRead,
    ::testing::Values(PropertyFault{"NoObject", "NOBODY", USER, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"WrongType", "ALICE", GROUP, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"NamesAreExact", "alice", USER, "IDENTIFICATION", nwerr::NO_SUCH_OBJECT},
                      PropertyFault{"NoProperty", "CAROL", USER, "IDENTIFICATION", nwerr::NO_SUCH_PROPERTY},
                      PropertyFault{"AnyType", "ALICE", ANY, "IDENTIFICATION", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each code names a different failure: the member is not in the set, the member object is unknown,
// the property is an item, or the property is missing.
TEST_F(Bindery, setMembershipAsksForASetAndAKnownMember) {
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "BOB", USER), 0u);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "CAROL", USER), nwerr::NO_SUCH_MEMBER);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "GROUP_MEMBERS", "NOBODY", USER), nwerr::NO_SUCH_OBJECT);
    EXPECT_EQ(NWIsObjectInSet(FS3, "ALICE", USER, "IDENTIFICATION", "BOB", USER), nwerr::PROPERTY_NOT_SET);
    EXPECT_EQ(NWIsObjectInSet(FS3, "STAFF", GROUP, "OPERATORS", "BOB", USER), nwerr::NO_SUCH_PROPERTY);
}

// ---- scans

TEST_F(Bindery, aScanHandsOutObjectsInRisingIdOrderAndEndsWithNoSuchObject) {
    NWCCODE end = 0;
    const std::vector<std::string> users = scan("*", USER, end);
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

TEST_F(Bindery, aScanMatchesPatternAndType) {
    NWCCODE end = 0;
    EXPECT_THAT(scan("DAVE1?", USER, end), ElementsAre("DAVE10", "DAVE11", "DAVE12", "DAVE13", "DAVE14", "DAVE15",
                                                       "DAVE16", "DAVE17", "DAVE18", "DAVE19"));
    // Two objects share the name HYBRID under different types, so an ANY scan lists it twice.
    EXPECT_THAT(scan("HYBRID", ANY, end), ElementsAre("HYBRID", "HYBRID"));
    EXPECT_THAT(scan("*", GROUP, end), ElementsAre("EVERYONE", "STAFF"));
    // An ANY scan with "*" must hand out every FS3 object, so its count equals the row count.
    EXPECT_EQ(std::to_string(scan("*", ANY, end).size()), value("SELECT count(*) FROM objects WHERE server = 'FS3'"));
    EXPECT_TRUE(scan("NOBODY", USER, end).empty());
    EXPECT_EQ(end, nwerr::NO_SUCH_OBJECT);
}

TEST_F(Bindery, aScanReportsTypeFlagsAndSecurity) {
    // Only the security value is checked against a fixed number. hasProperties is 0 for HYBRID and
    // 0xFF for ALICE, who has properties.
    NWOBJ_ID id = 0xFFFFFFFF;
    char name[48];
    NWOBJ_TYPE type = 0;
    nuint8 hasProperties = 0, flags = 0xFF, security = 0;
    ASSERT_EQ(NWScanObject(FS3, "HYBRID", ANY, &id, name, &type, &hasProperties, &flags, &security), 0u);
    EXPECT_EQ(type, 0x0400);  // the file server HYBRID has the lower ID
    EXPECT_EQ(id, 0x10000004u);
    EXPECT_EQ(hasProperties, 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(security, 0x31);
    id = 0xFFFFFFFF;
    ASSERT_EQ(NWScanObject(FS3, "ALICE", USER, &id, name, &type, &hasProperties, &flags, &security), 0u);
    EXPECT_EQ(hasProperties, 0xFF);
}

TEST_F(Bindery, aScanOfAHundredThousandObjectsListsEachOnceInOrder) {
    // Adds 100000 users named U0 to U99999, with IDs 0x20000000 + 3i spaced three apart. The names
    // are spliced with || and the type is 1.
    emu::execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                 "INSERT INTO objects(server, id, name, type) SELECT 'FS3', 0x20000000 + i * 3, 'U' || i, 1 FROM n");
    // Turns tracing off for the hundred thousand calls that follow.
    emu::setTracing(false);
    NWOBJ_ID id = 0xFFFFFFFF;
    std::uint32_t previous = 0, count = 0;
    bool ordered = true;
    // A null name buffer is passed, so the scan is driven by id alone.
    while (NWScanObject(FS3, "U*", USER, &id, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
        nuint8 b[4];
        // The ID arrives high-low, so its bytes are reassembled most significant first before
        // comparing. A strictly rising order also catches any object handed out twice.
        std::memcpy(b, &id, 4);
        const std::uint32_t machine =
            std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
        ordered = ordered && machine > previous;
        previous = machine;
        ++count;
    }
    EXPECT_EQ(count, 100000u);
    EXPECT_TRUE(ordered);
}

// ---- privileges and passwords

struct RightsCase {
    // The fields are: the case name; the user logged in through logInAs; setUp, which may be null
    // and otherwise edits the store before login; and the codes expected from the console and
    // manager checks.
    const char* name;
    const char* user;  // null: attached, not logged in
    void (*setUp)();
    NWCCODE console;
    NWCCODE manager;
};

class Privileges : public Bindery, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(Privileges, followSupervisorEquivalenceOperatorsAndManagers) {
    const RightsCase& c = GetParam();
    // The set change is made before logging in, so the login sees it.
    if (c.setUp) c.setUp();
    logInAs(c.user);
    EXPECT_EQ(NWCheckConsolePrivileges(FS3), c.console);
    EXPECT_EQ(NWIsManager(FS3), c.manager);
}

// ALICE passes the console check but is no manager. CAROL gains supervisor equivalence through
// SUPERVISOR's ID 1 in her SECURITY_EQUALS. BOB becomes a manager through SUPERVISOR's MANAGERS
// set, and gets console rights when group 0x02000002 is put in FS3's OPERATORS.
INSTANTIATE_TEST_SUITE_P(
    Users, Privileges,
    ::testing::Values(
        RightsCase{"Operator", "ALICE", nullptr, 0, nwerr::NOT_BINDERY_ADMIN},
        RightsCase{"Supervisor", "SUPERVISOR", nullptr, 0, 0},
        RightsCase{"PlainUser", "BOB", nullptr, nwerr::NOT_BINDERY_ADMIN, nwerr::NOT_BINDERY_ADMIN},
        RightsCase{"NotLoggedIn", nullptr, nullptr, nwerr::NOT_BINDERY_ADMIN, nwerr::NOT_BINDERY_ADMIN},
        RightsCase{"SupervisorEquivalent", "CAROL", [] { addToSet("CAROL", 1, "SECURITY_EQUALS", "1"); }, 0, 0},
        RightsCase{"Manager", "BOB", [] { addToSet("SUPERVISOR", 1, "MANAGERS", "0x01000002"); },
                   nwerr::NOT_BINDERY_ADMIN, 0},
        RightsCase{"OperatorThroughAGroup", "BOB", [] { addToSet("FS3", 4, "OPERATORS", "0x02000002"); }, 0,
                   nwerr::NOT_BINDERY_ADMIN}),
    [](const auto& info) { return std::string(info.param.name); });

// Case and a trailing space both make a password fail. GUEST, who has no password, takes only the
// empty one.
TEST_F(Bindery, passwordsCompareExactlyAndNoPasswordTakesOnlyAnEmptyOne) {
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "SECRET"), 0u);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "secret"), nwerr::FAILURE);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "SECRET "), nwerr::FAILURE);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "GUEST", USER, ""), 0u);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "GUEST", USER, "X"), nwerr::FAILURE);
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "NOBODY", USER, ""), nwerr::NO_SUCH_OBJECT);
    // A stored form that is no hash verifies nothing, not even its own text.
    emu::execute("UPDATE objects SET password = 'SECRET' WHERE server = 'FS3' AND name = 'ALICE'");
    EXPECT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "SECRET"), nwerr::FAILURE);
}
