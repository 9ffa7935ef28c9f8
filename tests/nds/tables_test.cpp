// The attribute and class tables: schema names and syntaxes by attribute, kinds by base class name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <kavel/client/nds_records.h>
#include <kavel/nds/Nwnds.h>
#include <kavel/nds/Nwnds_private.h>

namespace {

using namespace Nwnds;

// One attribute row: the test-name suffix, the attribute, and the schema name and syntax expected
// for it.
struct AttrCase {
    const char* name;
    TNWDSAttrType attr;
    const char* schemaName;
    TNWDSSynTypes syntax;
};

class AttributeTable : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttributeTable, namesTheSchemaAttributeAndItsSyntax) {
    const AttrCase& c = GetParam();
    EXPECT_EQ(_ndsGetAttrName(c.attr), c.schemaName);
    EXPECT_EQ(_ndsGetSynType(c.attr), c.syntax);
}

// The ends of the table, the short schema names, the shared names and each syntax the accessors care about.
INSTANTIATE_TEST_SUITE_P(
    Rows, AttributeTable,
    ::testing::Values(AttrCase{"First", dsaAccountBalance, "Account Balance", SYN_COUNTER},
                      AttrCase{"Last", dsaVolume, "Volume", SYN_DIST_NAME},
                      AttrCase{"Country", dsaCountry, "C", SYN_CI_STRING},
                      AttrCase{"StreetAddress", dsaStreetAddress, "SA", SYN_CI_STRING},
                      AttrCase{"GroupID", dsaGroupID, "GID", SYN_INTEGER},
                      AttrCase{"UserID", dsaUserID, "UID", SYN_INTEGER},
                      AttrCase{"ClassAsText", dsaClassName, "Object Class", SYN_CI_STRING},
                      AttrCase{"ClassAsClass", dsaObjectClass, "Object Class", SYN_CLASS_NAME},
                      AttrCase{"RevisionAsInteger", dsaDSRevision, "Revision", SYN_INTEGER},
                      AttrCase{"RevisionAsCounter", dsaRevision, "Revision", SYN_COUNTER},
                      AttrCase{"AccessRestriction", dsaNetworkAddressRestriction, "Network Access Restriction",
                               SYN_NET_ADDRESS},
                      AttrCase{"Postmaster", daPostmaster, "Postmaster", SYN_DIST_NAME},
                      AttrCase{"Unknown", dsaUnknown, "Unknown", SYN_UNKNOWN},
                      AttrCase{"LoginScript", dsaLoginScript, "Login Script", SYN_STREAM},
                      AttrCase{"HomeDirectory", dsaHomeDirectory, "Home Directory", SYN_PATH},
                      AttrCase{"LoginDisabled", dsaLoginDisabled, "Login Disabled", SYN_BOOLEAN},
                      AttrCase{"LastLoginTime", dsaLastLoginTime, "Last Login Time", SYN_TIME},
                      AttrCase{"GroupMembership", dsaGroupMembership, "Group Membership", SYN_DIST_NAME},
                      AttrCase{"FullName", dsaFullName, "Full Name", SYN_CI_STRING}),
    [](const auto& info) { return std::string(info.param.name); });

// Ordinals past the table's last entry fall back to SYN_INTEGER and an empty name; 255 checks the
// top of the eight-bit range.
TEST(AttributeTable, ordinalsBeyondTheTableGiveIntegerAndNoName) {
    for (int ordinal : {143, 200, 255}) {
        EXPECT_EQ(_ndsGetSynType(static_cast<TNWDSAttrType>(ordinal)), SYN_INTEGER) << ordinal;
        EXPECT_EQ(_ndsGetAttrName(static_cast<TNWDSAttrType>(ordinal)), "") << ordinal;
    }
}

// A listing's object-information record holding a base class name.
struct InfoRecord {
    // Zero-filled so that a base class shorter than the field ends at the first zero, as it would
    // in a real listing.
    unsigned char bytes[ndsrec::OBJECT_INFO_SIZE] = {};
    // The copy stops at the field size, so a name that fills the whole field is left without a
    // terminator inside the field.
    explicit InfoRecord(const char* baseClass) {
        // As the client fills it: at most the field, the rest already zero.
        std::memcpy(bytes + ndsrec::OBJECT_INFO_BASE_CLASS, baseClass,
                    std::min(std::strlen(baseClass), ndsrec::OBJECT_INFO_BASE_CLASS_SIZE));
    }
    // Reads from the base class offset up to the first zero byte, which is how the upper-cased
    // result is seen after the call.
    std::string baseClass() const {
        return std::string(reinterpret_cast<const char*>(bytes + ndsrec::OBJECT_INFO_BASE_CLASS));
    }
};

// One class row: the test-name suffix, the base class written into the record and the kind
// expected.
struct ClassCase {
    const char* name;
    const char* baseClass;
    TNWDSObjType kind;
};

class ClassTable : public ::testing::TestWithParam<ClassCase> {};

// The record is built fresh for each row, because the mapping upper-cases the name in place and
// would otherwise change the next row's input.
TEST_P(ClassTable, mapsTheBaseClassIgnoringCase) {
    InfoRecord info(GetParam().baseClass);
    EXPECT_EQ(_ndsClassToObjType(info.bytes), GetParam().kind);
}

// The match is on the whole name: "Server" gives dsoServer and not dsoNcpServer, and "Organization
// " is only a prefix of a table name, so it gives dsoUnknown, as do a class the table lacks and an
// empty name.
INSTANTIATE_TEST_SUITE_P(Classes, ClassTable,
                         ::testing::Values(ClassCase{"OrganizationalUnit", "Organizational Unit", dsoOrganizationalUnit},
                                           ClassCase{"MixedCase", "oRgAnIzAtIoNaL uNiT", dsoOrganizationalUnit},
                                           ClassCase{"NcpServer", "NCP Server", dsoNcpServer},
                                           ClassCase{"ServerIsNotNcpServer", "Server", dsoServer},
                                           ClassCase{"First", "AFP Server", dsoAFPServer},
                                           ClassCase{"LastClass", "Volume", dsoVolume},
                                           ClassCase{"User", "User", dsoUser},
                                           ClassCase{"Group", "Group", dsoGroup},
                                           ClassCase{"Template", "Template", dsoUnknown},
                                           ClassCase{"Empty", "", dsoUnknown},
                                           ClassCase{"PrefixOnly", "Organization ", dsoUnknown}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mapping upper-cases the base class in the caller's record, so a caller that later reads the
// name sees it in capitals.
TEST(ClassTable, leavesTheBaseClassUpperCasedInTheRecord) {
    InfoRecord info("Organizational Unit");
    _ndsClassToObjType(info.bytes);
    EXPECT_EQ(info.baseClass(), "ORGANIZATIONAL UNIT");
    // The fields before the name are not the name's.
    for (std::size_t i = 0; i < ndsrec::OBJECT_INFO_BASE_CLASS; ++i) EXPECT_EQ(info.bytes[i], 0) << i;
}

// The record and eight bytes past it are filled with 'q', so no terminator is found; the name must
// be treated as ending at the record's end.
TEST(ClassTable, readsNoFurtherThanTheRecordWhenTheNameHasNoEnd) {
    unsigned char bytes[ndsrec::OBJECT_INFO_SIZE + 8];
    std::memset(bytes, 'q', sizeof bytes);
    // With no terminator, the upper-casing covers the base class field up to the record's last
    // byte; the byte just past the record must still be a lower-case 'q'.
    EXPECT_EQ(_ndsClassToObjType(bytes), dsoUnknown);
    // Upper-cased up to the record's end and not one byte beyond.
    EXPECT_EQ(bytes[ndsrec::OBJECT_INFO_SIZE - 1], 'Q');
    EXPECT_EQ(bytes[ndsrec::OBJECT_INFO_SIZE], 'q');
    // A null record gives dsoUnknown as well.
    EXPECT_EQ(_ndsClassToObjType(nullptr), dsoUnknown);
}

}  // namespace
