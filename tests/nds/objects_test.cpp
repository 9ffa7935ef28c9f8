// Objects as wholes against the emulated directory: listings and searches over several replies, kinds,
// creating and removing objects, both sides of group membership, security equivalence, and effective rights
// worked out from the ACLs down the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using namespace Nwnds;
using nds_test::NdsTest;
using nds_test::operator<<;

// Full typed names in the form listings and values return them. The *_KEY strings further down
// hold the same text as std::string, so they can be joined into ACL values with +.
constexpr const char* ADMIN = "CN=ADMIN.O=KAVEL";
constexpr const char* JSMITH = "CN=JSMITH.OU=SALES.O=KAVEL";
constexpr const char* KLEE = "CN=KLEE.OU=SALES.O=KAVEL";
constexpr const char* STAFF = "CN=STAFF.O=KAVEL";
constexpr const char* LASER = "CN=LASER.OU=SALES.O=KAVEL";

// An ACL value on an object, as an administrator's tool leaves it in the tree.
void addAcl(const std::string& dnKey, const std::string& acl) {
    // INSERT OR IGNORE lets several ACLs go on one object without failing on its attribute row.
    emu::execute("INSERT OR IGNORE INTO nds_attributes(tree, dn_key, attribute) VALUES ('KAVEL_TREE', '" + dnKey +
                 "', 'ACL')");
    // seq is the number of ACL values the object already holds, so the first value gets 0 and the
    // next 1; values keep the order they were added. A value reads rights#scope#subject#protected
    // attribute.
    emu::execute("INSERT INTO nds_values(tree, dn_key, attribute, seq, value) SELECT 'KAVEL_TREE', '" + dnKey +
                 "', 'ACL', COUNT(*), '" + acl + "' FROM nds_values WHERE tree = 'KAVEL_TREE' AND dn_key = '" +
                 dnKey + "' AND attribute = 'ACL'");
}

// Pairs each entry's text with the number in its objects slot, the kind, so one comparison checks
// names and kinds together.
std::vector<std::pair<std::string, std::uint32_t>> linesOf(const TStringList& list) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list[i], list.objects(i));
    return out;
}

std::vector<std::string> textsOf(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list[i]);
    return out;
}

// A user in OU=SALES.O=KAVEL with every field the refused cases below leave out. The password
// defaults to "PW".
TNWDSObjectInfo user(const std::string& name, const std::string& password = "PW") {
    TNWDSObjectInfo info;
    info.ObjType = dsoUser;
    info.Context = "OU=SALES.O=KAVEL";
    info.Name = name;
    info.CommonName = name;
    info.Surname = "Doe";
    info.GivenName = "Jane";
    info.FullName = "Jane Doe";
    info.Password = password;
    return info;
}

using ObjectsTest = NdsTest;

// ---- listing and kinds

TEST_F(ObjectsTest, listingOverSeveralRepliesKeepsTheClientsOrderAndKinds) {
    // Creates a role and a printer next to DRAFT, so OU=ENG holds three objects of three kinds.
    TNWDSObjectInfo role;
    role.ObjType = dsoOrganizationalRole;
    role.Context = "OU=ENG.O=KAVEL";
    role.Name = role.CommonName = "BOSS";
    ASSERT_TRUE(ndsCreateObject(role));
    TNWDSObjectInfo printer = role;
    printer.ObjType = dsoPrinter;
    printer.Name = printer.CommonName = "PLOTTER";
    ASSERT_TRUE(ndsCreateObject(printer));
    // One object to a reply.
    resetKavelContext();
    emu::setReplySize(100);
    // Clears the trace so the call count below covers the listing alone and not the two creations.
    emu::clearTrace();
    const TStringList list = ndsList("", "OU=ENG.O=KAVEL");
    using Line = std::pair<std::string, std::uint32_t>;
    EXPECT_EQ(linesOf(list), (std::vector<Line>{{"CN=BOSS", dsoOrganizationalRole},
                                                {"CN=DRAFT", dsoUnknown},
                                                {"CN=PLOTTER", dsoPrinter}}));
    // One object to a reply gives three NWDSList calls for three objects.
    EXPECT_EQ(emu::callCount("NWDSList"), 3u);
    // Every buffer the listing allocated was freed.
    EXPECT_EQ(emu::liveBuffers(), 0u);
}

TEST_F(ObjectsTest, listingOfNoSuchContainerIsEmptyWithTheDirectorysCode) {
    // The result is empty and lasterror holds NO_SUCH_ENTRY.
    EXPECT_TRUE(ndsList("", "OU=NOWHERE.O=KAVEL").empty());
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
}

struct KindCase {
    const char* name;
    const char* context;
    const char* object;
    TNWDSObjType kind;
};

class ObjectKind : public NdsTest, public ::testing::WithParamInterface<KindCase> {};

// The kind comes from the object's class. An object with no class in the table and an object that
// does not exist both give dsoUnknown.
TEST_P(ObjectKind, isReadFromTheObjectClass) {
    EXPECT_EQ(ndsGetObjType(GetParam().context, GetParam().object), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Nwnds, ObjectKind,
                         ::testing::Values(KindCase{"user", "", JSMITH, dsoUser},
                                           KindCase{"groupInContext", "O=KAVEL", "CN=STAFF", dsoGroup},
                                           KindCase{"unit", "", "OU=SALES.O=KAVEL", dsoOrganizationalUnit},
                                           KindCase{"ncpServer", "", "CN=FS4A.O=KAVEL", dsoNcpServer},
                                           KindCase{"classNotInTheTable", "", "CN=DRAFT.OU=ENG.O=KAVEL", dsoUnknown},
                                           KindCase{"noSuchObject", "", "CN=NOBODY.O=KAVEL", dsoUnknown}),
                         [](const auto& info) { return std::string(info.param.name); });

// The missing object also leaves the directory's NO_SUCH_ENTRY in lasterror.
TEST_F(ObjectsTest, kindOfNoSuchObjectRecordsTheDirectorysCode) {
    EXPECT_EQ(ndsGetObjType("", "CN=NOBODY.O=KAVEL"), dsoUnknown);
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
}

// ---- searching

TEST_F(ObjectsTest, searchFindsTheCommonNamesThatStartWithTheTextOverSeveralReplies) {
    // Lower-case "j" still finds JOHN and JSMITH. Replies of 150 bytes force at least two
    // NWDSSearch calls, and afterwards no buffer and no context besides the default stays open.
    emu::setReplySize(150);
    const TStringList found = ndsSearch("O=KAVEL", "j");
    EXPECT_EQ(textsOf(found), (std::vector<std::string>{"JOHN", "JSMITH"}));
    EXPECT_GE(emu::callCount("NWDSSearch"), 2u);
    EXPECT_EQ(emu::liveBuffers(), 0u);
    EXPECT_EQ(emu::liveContexts(), 1u);  // the default context only
}

// An empty text matches every common name under OU=SALES, the same six objects a listing shows.
TEST_F(ObjectsTest, searchOfAnEmptyTextFindsEveryCommonNameOfTheSubtree) {
    const TStringList found = ndsSearch("OU=SALES.O=KAVEL", "");
    EXPECT_EQ(textsOf(found), (std::vector<std::string>{"JOHN", "JSMITH", "KLEE", "LASER", "SALESQ", "SELLERS"}));
}

TEST_F(ObjectsTest, searchTextLongerThanTheTokenIsCutAndStillFindsTheName) {
    // A 47-character name, one longer than the part of a search text that is used.
    const std::string name(47, 'Q');
    ASSERT_TRUE(ndsCreateObject(user(name)));
    // 46 characters of the text and a "*" fit the token; the rest of the text is not looked at.
    EXPECT_EQ(textsOf(ndsSearch("O=KAVEL", std::string(46, 'Q') + std::string(40, 'X'))),
              std::vector<std::string>{name});
    // With 45 Qs and an X, the 46th character no longer matches the name's Q, so nothing is found.
    EXPECT_TRUE(ndsSearch("O=KAVEL", std::string(45, 'Q') + "X").empty());
}

// When a filter token cannot be added, the filter is freed once, the call's code is kept and no
// search is sent.
TEST_F(ObjectsTest, searchThatCannotBuildItsFilterFreesIt) {
    emu::failCall("NWDSAddFilterToken", static_cast<std::uint32_t>(ndserr::INVALID_REQUEST));
    EXPECT_TRUE(ndsSearch("O=KAVEL", "J").empty());
    EXPECT_EQ(lasterror, ndserr::INVALID_REQUEST);
    EXPECT_EQ(emu::callCount("NWDSFreeFilter"), 1u);
    EXPECT_EQ(emu::callCount("NWDSSearch"), 0u);
}

// ---- creating and removing

TEST_F(ObjectsTest, createdUserHasItsNamesAndPassword) {
    // The password is given in lower case; it must be stored upper-cased and never as plain text.
    ASSERT_TRUE(ndsCreateObject(user("JDOE", "secret")));
    resetKavelContext();
    EXPECT_EQ(ndsGetObjType("", "CN=JDOE.OU=SALES.O=KAVEL"), dsoUser);
    TNWDSValueList full;
    ASSERT_TRUE(ndsGetMultiAttr("", "CN=JDOE.OU=SALES.O=KAVEL", dsaFullName, full));
    EXPECT_STREQ(reinterpret_cast<const char*>(full.front().data()), "Jane Doe");
    // The password was upper-cased before it became the key pair.
    EXPECT_TRUE(ndsPassCheck("OU=SALES.O=KAVEL", "JDOE", "SECRET"));
    // Only its one-way form is kept.
    EXPECT_TRUE(emu::query("SELECT 1 FROM nds_entries WHERE password LIKE '%SECRET%'").empty());
}

// A unit takes its name from OrganizationalUnit, a queue needs its directory, and an alias needs
// the object it points to. The listing shows the queue and the alias with their own kinds.
TEST_F(ObjectsTest, createdContainersAndLeavesHaveTheirClasses) {
    TNWDSObjectInfo unit;
    unit.ObjType = dsoOrganizationalUnit;
    unit.Context = "O=KAVEL";
    unit.Name = unit.OrganizationalUnit = "LAB";
    ASSERT_TRUE(ndsCreateObject(unit));
    TNWDSObjectInfo queue;
    queue.ObjType = dsoQueue;
    queue.Context = "OU=LAB.O=KAVEL";
    queue.Name = queue.CommonName = "LABQ";
    queue.QueueDirectory = "SYS:QUEUES\\LABQ.QDR";
    ASSERT_TRUE(ndsCreateObject(queue));
    TNWDSObjectInfo alias;
    alias.ObjType = dsoAlias;
    alias.Context = "OU=LAB.O=KAVEL";
    alias.Name = "THEQ";
    alias.AliasedObject = "CN=LABQ.OU=LAB.O=KAVEL";
    ASSERT_TRUE(ndsCreateObject(alias));
    resetKavelContext();
    using Line = std::pair<std::string, std::uint32_t>;
    EXPECT_EQ(linesOf(ndsList("", "OU=LAB.O=KAVEL")),
              (std::vector<Line>{{"CN=LABQ", dsoQueue}, {"CN=THEQ", dsoAlias}}));
}

// dsoVolume is refused before any NWDSAddObject, and no buffer is left allocated.
TEST_F(ObjectsTest, volumeIsNoKindThatCanBeCreated) {
    TNWDSObjectInfo info;
    info.ObjType = dsoVolume;
    info.Context = "O=KAVEL";
    info.Name = info.CommonName = "VOL";
    EXPECT_FALSE(ndsCreateObject(info));
    EXPECT_EQ(emu::callCount("NWDSAddObject"), 0u);
    EXPECT_EQ(emu::liveBuffers(), 0u);
}

// The user exists after the key-pair call fails. The result is false, yet lasterror stays 0, so
// callers cannot learn the reason from it.
TEST_F(ObjectsTest, userWhoseKeyPairFailsStaysCreatedWithoutARecord) {
    emu::failCall("NWDSGenerateObjectKeyPair", static_cast<std::uint32_t>(ndserr::NO_ACCESS));
    EXPECT_FALSE(ndsCreateObject(user("NOKEY")));
    EXPECT_EQ(lasterror, 0);
    resetKavelContext();
    EXPECT_EQ(ndsGetObjType("", "CN=NOKEY.OU=SALES.O=KAVEL"), dsoUser);
}

struct RefusedCase {
    const char* name;
    TNWDSObjectInfo info;
    std::int32_t code;
};

// Copies info, applies change to the copy and returns it, so a case can alter one field of a
// user() base inside the case table.
TNWDSObjectInfo with(TNWDSObjectInfo info, void (*change)(TNWDSObjectInfo&)) {
    change(info);
    return info;
}

class RefusedCreation : public NdsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Lists before and after, so a refused creation that still added an entry shows up as a changed
// count.
TEST_P(RefusedCreation, returnsTheDirectorysCodeAndAddsNothing) {
    const TStringList before = ndsList("", "OU=SALES.O=KAVEL");
    EXPECT_FALSE(ndsCreateObject(GetParam().info));
    EXPECT_EQ(lasterror, GetParam().code);
    resetKavelContext();
    EXPECT_EQ(ndsList("", "OU=SALES.O=KAVEL").count(), before.count());
}

INSTANTIATE_TEST_SUITE_P(
    Nwnds, RefusedCreation,
    ::testing::Values(
        RefusedCase{"nameTaken", user("KLEE"), ndserr::ENTRY_ALREADY_EXISTS},
        // the directory finds names without their types, so a user cannot share a unit's
        RefusedCase{"nameTakenInAnotherType",
                    with(user("SALES"), [](TNWDSObjectInfo& i) { i.Context = "O=KAVEL"; }),
                    ndserr::ENTRY_ALREADY_EXISTS},
        RefusedCase{"noSurname", with(user("NOSUR"), [](TNWDSObjectInfo& i) { i.Surname.clear(); }),
                    ndserr::MISSING_MANDATORY},
        RefusedCase{"controlCharacterInName", user("BAD\x01NAME"), ndserr::ILLEGAL_DS_NAME},
        // an empty name is the context's own object
        RefusedCase{"emptyName", user(""), ndserr::ENTRY_ALREADY_EXISTS},
        RefusedCase{"userNamedLikeAUnit", user("OU=LAB"), ndserr::OBJECT_CLASS_VIOLATION},
        RefusedCase{"noSuchContainer", with(user("X"), [](TNWDSObjectInfo& i) { i.Name = "X.OU=NOWHERE"; }),
                    ndserr::NO_SUCH_ENTRY},
        RefusedCase{"userInALeaf", with(user("X"), [](TNWDSObjectInfo& i) { i.Name = "X.CN=KLEE"; }),
                    ndserr::ILLEGAL_CONTAINMENT},
        RefusedCase{"queueWithoutDirectory",
                    with(user("Q"), [](TNWDSObjectInfo& i) { i.ObjType = dsoQueue; }), ndserr::MISSING_MANDATORY}),
    [](const auto& info) { return std::string(info.param.name); });

// The name is relative to O=KAVEL. Removing JSMITH also takes it off STAFF and SELLERS: STAFF
// keeps ADMIN only and SELLERS becomes empty.
TEST_F(ObjectsTest, removedObjectIsGoneAndItsGroupsForgetIt) {
    ASSERT_TRUE(ndsRemoveObject("O=KAVEL", "CN=JSMITH.OU=SALES"));
    resetKavelContext();
    EXPECT_EQ(ndsGetObjType("", JSMITH), dsoUnknown);
    EXPECT_EQ(textsOf(ndsGetGroupMembers("", STAFF)), std::vector<std::string>{ADMIN});
    EXPECT_TRUE(ndsGetGroupMembers("", "CN=SELLERS.OU=SALES.O=KAVEL").empty());
}

struct RemoveRefusedCase {
    const char* name;
    const char* object;
    std::int32_t code;
};

class RefusedRemoval : public NdsTest, public ::testing::WithParamInterface<RemoveRefusedCase> {};

// Six is the count of objects under OU=SALES in the small network; a refused removal must leave
// all six.
TEST_P(RefusedRemoval, returnsTheDirectorysCodeAndRemovesNothing) {
    EXPECT_FALSE(ndsRemoveObject("", GetParam().object));
    EXPECT_EQ(lasterror, GetParam().code);
    EXPECT_EQ(ndsList("", "OU=SALES.O=KAVEL").count(), 6);
}

// A unit that still holds objects, an unknown name, and a name with a control character, each with
// its own code.
INSTANTIATE_TEST_SUITE_P(Nwnds, RefusedRemoval,
                         ::testing::Values(RemoveRefusedCase{"containerNotEmpty", "OU=SALES.O=KAVEL",
                                                             ndserr::ENTRY_IS_NOT_LEAF},
                                           RemoveRefusedCase{"noSuchObject", "CN=NOBODY.OU=SALES.O=KAVEL",
                                                             ndserr::NO_SUCH_ENTRY},
                                           RemoveRefusedCase{"illegalName", "CN=A\x02.O=KAVEL",
                                                             ndserr::ILLEGAL_DS_NAME}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- groups and security equivalence

TEST_F(ObjectsTest, joiningAndLeavingAGroupChangesBothSides) {
    // Adding KLEE changes both sides: KLEE's groups now hold STAFF, and STAFF's members come
    // sorted as ADMIN, JSMITH, KLEE, the last one marked dsoUser.
    ASSERT_TRUE(ndsAddObjToGroup(KLEE, STAFF));
    EXPECT_EQ(linesOf(ndsGetMyGroups("", KLEE)), (std::vector<std::pair<std::string, std::uint32_t>>{{STAFF, dsoGroup}}));
    const TStringList members = ndsGetGroupMembers("O=KAVEL", "CN=STAFF");
    EXPECT_EQ(textsOf(members), (std::vector<std::string>{ADMIN, JSMITH, KLEE}));
    EXPECT_EQ(members.objects(2), static_cast<std::uint32_t>(dsoUser));
    resetKavelContext();
    ASSERT_TRUE(ndsRemoveObjFromGroup(KLEE, STAFF));
    EXPECT_TRUE(ndsGetMyGroups("", KLEE).empty());
    EXPECT_EQ(textsOf(ndsGetGroupMembers("", STAFF)), (std::vector<std::string>{ADMIN, JSMITH}));
}

// The object is changed first. When that change fails, only one NWDSModifyObject is made and the
// group keeps its two members.
TEST_F(ObjectsTest, groupIsUntouchedWhenTheFirstChangeFails) {
    EXPECT_FALSE(ndsAddObjToGroup("CN=NOBODY.O=KAVEL", STAFF));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
    EXPECT_EQ(emu::callCount("NWDSModifyObject"), 1u);
    EXPECT_EQ(textsOf(ndsGetGroupMembers("", STAFF)), (std::vector<std::string>{ADMIN, JSMITH}));
}

// The second change fails on the missing group, but the first one stays: KLEE now names a group
// that does not exist.
TEST_F(ObjectsTest, firstChangeStaysWhenTheSecondFails) {
    EXPECT_FALSE(ndsAddObjToGroup(KLEE, "CN=NOGROUP.O=KAVEL"));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_ENTRY);
    EXPECT_EQ(textsOf(ndsGetMyGroups("", KLEE)), std::vector<std::string>{"CN=NOGROUP.O=KAVEL"});
}

TEST_F(ObjectsTest, securityEquivalenceIsKeptOnBothObjectsAndGivesTheOthersRights) {
    // 15 sets bits 0 to 3 of ADMIN's entry rights on JSMITH. KLEE has no assignment of its own, so
    // all five rights are false.
    addAcl("CN=JSMITH.OU=SALES.O=KAVEL", "15#entry#CN=ADMIN.O=KAVEL#[Entry Rights]");
    TNWDSRights rights{};
    ASSERT_TRUE(ndsGetEntryRights(KLEE, JSMITH, rights));
    EXPECT_EQ(rights, (TNWDSRights{false, false, false, false, false}));

    // The context makes CN=KLEE relative, while the leading dot makes the equivalent's name start
    // from the root.
    ASSERT_TRUE(ndsAddSecurityEquals("OU=SALES.O=KAVEL", "CN=KLEE", ".CN=ADMIN.O=KAVEL"));
    resetKavelContext();
    TNWDSValueList equals, back;
    ASSERT_TRUE(ndsGetMultiAttr("", KLEE, dsaSecurityEquals, equals));
    EXPECT_STREQ(reinterpret_cast<const char*>(equals.front().data()), ADMIN);
    ASSERT_TRUE(ndsGetMultiAttr("", ADMIN, dsaEquivalentToMe, back));
    EXPECT_STREQ(reinterpret_cast<const char*>(back.front().data()), KLEE);
    ASSERT_TRUE(ndsGetEntryRights(KLEE, JSMITH, rights));
    // KLEE now holds ADMIN's rights: 15 gives the first four flags but not the fifth, which takes
    // bit 16.
    EXPECT_EQ(rights, (TNWDSRights{true, true, true, true, false}));

    // A second equivalence to the same object gives DUPLICATE_VALUE. Removing one that is not
    // there gives NO_SUCH_VALUE.
    EXPECT_FALSE(ndsAddSecurityEquals("", KLEE, ADMIN));
    EXPECT_EQ(lasterror, ndserr::DUPLICATE_VALUE);

    ASSERT_TRUE(ndsRemoveSecurityEquals("", KLEE, ADMIN));
    ASSERT_TRUE(ndsGetEntryRights(KLEE, JSMITH, rights));
    EXPECT_EQ(rights, (TNWDSRights{false, false, false, false, false}));
    EXPECT_FALSE(ndsRemoveSecurityEquals("", KLEE, ADMIN));
    EXPECT_EQ(lasterror, ndserr::NO_SUCH_VALUE);
}

// ACL values come back as Object_ACL_T records, copied out byte for byte, in the order they were
// added.
TEST_F(ObjectsTest, aclValuesReadBackInTheClientsForm) {
    addAcl("O=KAVEL", "3#subtree#CN=STAFF.O=KAVEL#[Entry Rights]");
    addAcl("O=KAVEL", "2#subtree#[Public]#Telephone Number");
    TNWDSValueList values;
    ASSERT_TRUE(ndsGetMultiAttr("", "O=KAVEL", dsaACL, values));
    ASSERT_EQ(values.size(), 2u);
    Object_ACL_T first, second;
    std::memcpy(&first, values[0].data(), sizeof first);
    std::memcpy(&second, values[1].data(), sizeof second);
    EXPECT_STREQ(first.protectedAttrName, "[Entry Rights]");
    EXPECT_STREQ(first.subjectName, STAFF);
    EXPECT_EQ(first.privileges, 3u);
    // An assignment to one attribute that flows down carries the client's inheritance bit.
    EXPECT_STREQ(second.protectedAttrName, "Telephone Number");
    // Bit 0x40 is added to the 2 of a subtree assignment to a single attribute, giving 0x42. The
    // [Entry Rights] assignment keeps its 3 without the bit.
    EXPECT_EQ(second.privileges, 0x42u);
}

// ---- effective rights

enum class Asked { ENTRY, ATTRIBUTES, SMS };

// Each ACL is added before the question; expected holds one flag per element of the rights array
// asked for.
struct RightsCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> acls;  // object key, ACL value
    const char* subject;
    const char* object;
    Asked asked;
    std::vector<bool> expected;
};

class EffectiveRights : public NdsTest, public ::testing::WithParamInterface<RightsCase> {};

// The answer is copied into a vector<bool> so entry, attribute and SMS answers compare the same
// way, despite their different lengths.
TEST_P(EffectiveRights, areWorkedOutFromTheAssignmentsDownTheTree) {
    const RightsCase& c = GetParam();
    for (const auto& [object, acl] : c.acls) addAcl(object, acl);
    std::vector<bool> got;
    if (c.asked == Asked::SMS) {
        TNWDSSMSRights rights{};
        ASSERT_TRUE(ndsGetSMSRights(c.subject, c.object, rights));
        got.assign(rights.begin(), rights.end());
    } else {
        TNWDSRights rights{};
        ASSERT_TRUE(c.asked == Asked::ENTRY ? ndsGetEntryRights(c.subject, c.object, rights)
                                            : ndsGetAttrRights(c.subject, c.object, rights));
        got.assign(rights.begin(), rights.end());
    }
    EXPECT_EQ(got, c.expected);
}

// The same text as the constants above, as std::string so it can be joined with + into ACL values.
const std::string KLEE_KEY = "CN=KLEE.OU=SALES.O=KAVEL";
const std::string JSMITH_KEY = "CN=JSMITH.OU=SALES.O=KAVEL";
const std::string LASER_KEY = "CN=LASER.OU=SALES.O=KAVEL";

// Index i of the answer is bit i of the rights: 9 gives indices 0 and 3; an inherited 3 filtered
// by a mask of 1 keeps index 0 only; an own 4 on the object adds index 2 unfiltered. Attribute bit
// 0x10 gives nothing, and 32 implies every attribute right. SMS 37, which is 32+4+1, gives indices
// 0, 2 and 5.
INSTANTIATE_TEST_SUITE_P(
    Nwnds, EffectiveRights,
    ::testing::Values(
        RightsCase{"nothingAssigned", {}, KLEE, JSMITH, Asked::ENTRY, {false, false, false, false, false}},
        RightsCase{"browseAndRename",
                   {{JSMITH_KEY, "9#entry#" + KLEE_KEY + "#[Entry Rights]"}},
                   KLEE, JSMITH, Asked::ENTRY, {true, false, false, true, false}},
        RightsCase{"attributeBit0x10IsNoRight",
                   {{JSMITH_KEY, "16#entry#" + KLEE_KEY + "#[All Attributes Rights]"}},
                   KLEE, JSMITH, Asked::ATTRIBUTES, {false, false, false, false, false}},
        RightsCase{"attributeSupervisorIsTheFifthAndImpliesTheRest",
                   {{JSMITH_KEY, "32#entry#" + KLEE_KEY + "#[All Attribute Rights]"}},
                   KLEE, JSMITH, Asked::ATTRIBUTES, {true, true, true, true, true}},
        RightsCase{"readImpliesCompare",
                   {{JSMITH_KEY, "2#entry#" + KLEE_KEY + "#[All Attributes Rights]"}},
                   KLEE, JSMITH, Asked::ATTRIBUTES, {true, true, false, false, false}},
        RightsCase{"inheritedThroughAGroup",
                   {{"O=KAVEL", "3#subtree#CN=STAFF.O=KAVEL#[Entry Rights]"}},
                   JSMITH, LASER, Asked::ENTRY, {true, true, false, false, false}},
        RightsCase{"filteredOnTheWayDown",
                   {{"O=KAVEL", "3#subtree#CN=STAFF.O=KAVEL#[Entry Rights]"},
                    {LASER_KEY, "1#entry#[Inheritance Mask]#[Entry Rights]"}},
                   JSMITH, LASER, Asked::ENTRY, {true, false, false, false, false}},
        RightsCase{"ownAssignmentIsNotFiltered",
                   {{"O=KAVEL", "3#subtree#CN=STAFF.O=KAVEL#[Entry Rights]"},
                    {LASER_KEY, "1#entry#[Inheritance Mask]#[Entry Rights]"},
                    {LASER_KEY, "4#entry#" + JSMITH_KEY + "#[Entry Rights]"}},
                   JSMITH, LASER, Asked::ENTRY, {true, false, true, false, false}},
        RightsCase{"entryScopeDoesNotFlowDown",
                   {{"O=KAVEL", "3#entry#CN=STAFF.O=KAVEL#[Entry Rights]"}},
                   JSMITH, LASER, Asked::ENTRY, {false, false, false, false, false}},
        RightsCase{"containerCountsForWhatItHolds",
                   {{"OU=SALES.O=KAVEL", "1#subtree#OU=SALES.O=KAVEL#[Entry Rights]"}},
                   KLEE, LASER, Asked::ENTRY, {true, false, false, false, false}},
        RightsCase{"publicReachesEveryone",
                   {{"O=KAVEL", "1#subtree#[Public]#[Entry Rights]"}},
                   KLEE, ADMIN, Asked::ENTRY, {true, false, false, false, false}},
        RightsCase{"entrySupervisorGivesEveryEntryRight",
                   {{"O=KAVEL", "16#subtree#CN=ADMIN.O=KAVEL#[Entry Rights]"}},
                   ADMIN, JSMITH, Asked::ENTRY, {true, true, true, true, true}},
        RightsCase{"entrySupervisorGivesEveryAttributeRight",
                   {{"O=KAVEL", "16#subtree#CN=ADMIN.O=KAVEL#[Entry Rights]"}},
                   ADMIN, JSMITH, Asked::ATTRIBUTES, {true, true, true, true, true}},
        RightsCase{"entrySupervisorGivesEverySMSRight",
                   {{"O=KAVEL", "16#subtree#CN=ADMIN.O=KAVEL#[Entry Rights]"}},
                   ADMIN, JSMITH, Asked::SMS, {true, true, true, true, true, true}},
        RightsCase{"smsRightsByTheirBits",
                   {{JSMITH_KEY, "37#entry#" + KLEE_KEY + "#[SMS Rights]"}},
                   KLEE, JSMITH, Asked::SMS, {true, false, true, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, rightsOfNoSuchSubjectAreFalseWithTheArrayUntouchedAndNothingRecorded) {
    // Filled with a pattern, so the test can see that a failed call writes nothing into the array.
    TNWDSRights rights{true, false, true, false, true};
    EXPECT_FALSE(ndsGetEntryRights("CN=NOBODY.O=KAVEL", JSMITH, rights));
    EXPECT_EQ(rights, (TNWDSRights{true, false, true, false, true}));
    // An unknown subject fails, yet records no code.
    EXPECT_EQ(lasterror, 0);
    // The names go to the client upper-cased, in the default context.
    EXPECT_NE(firstArgsOf("NWDSGetEffectiveRights").find("subjectName=\"CN=NOBODY.O=KAVEL\""), std::string::npos);
}

}  // namespace
