// The client-calls unit with its directory switch on: bindery questions the bindery cannot answer go to the
// directory, and choosing a preferred server sets the switch by what the server is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nds_records.h>
#include "nds_fixture.h"

namespace {

using nds_test::code;
using nds_test::FS3;
using nds_test::FS4A;
using kavel::rtl::TStringList;
using nds_test::NdsTest;
using ::testing::ElementsAre;

constexpr const char* kJsmith = "CN=JSMITH.OU=SALES.O=KAVEL";

TEST_F(NdsTest, objectsOnlyTheDirectoryKnowsAreFoundWithTheSwitchOn) {
    const std::uint32_t id = Nwnds::ndsGetObjNumber(FS4A, kJsmith);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(kavel::getObjName(FS4A, id), "");
    EXPECT_EQ(kavel::getObjNumber(FS4A, kJsmith, 0x0100), 0u);
    EXPECT_EQ(kavel::getObjID(FS4A, "CN=KLEE.OU=SALES.O=KAVEL", 0x0100), "0");
    EXPECT_EQ(kavel::getObjType(FS4A, kJsmith), 0);

    kavel::setAutoNDS(true);
    EXPECT_EQ(kavel::getObjName(FS4A, id), kJsmith);
    kavel::lasterror = 0;
    EXPECT_EQ(kavel::getObjNumber(FS4A, kJsmith, 0x0100), id);
    // The bindery's miss is not the caller's failure once the directory answered.
    EXPECT_EQ(kavel::lasterror, 0);
    EXPECT_EQ(kavel::getObjID(FS4A, "CN=KLEE.OU=SALES.O=KAVEL", 0x0100), "A0B");
    EXPECT_EQ(kavel::getObjType(FS4A, kJsmith), 0x0100);
}

TEST_F(NdsTest, theBinderyStillAnswersWhatItKnows) {
    kavel::setAutoNDS(true);
    EXPECT_EQ(kavel::getObjID(FS4A, "ADMIN", 0x0100), kavel::getObjID(FS4A, "ADMIN", 0x0100));
    EXPECT_NE(kavel::getObjID(FS4A, "ADMIN", 0x0100), "0");  // the bindery's ADMIN: the directory has no such name
    // A name neither knows stays "0", never empty.
    EXPECT_EQ(kavel::getObjID(FS4A, "CN=NOBODY.O=KAVEL", 0x0100), "0");
    EXPECT_EQ(kavel::getObjNumber(FS4A, "NOBODY", 0x0100), 0u);
    EXPECT_EQ(Nwnds::lasterror, ndserr::NO_SUCH_ENTRY);
}

TEST_F(NdsTest, groupsComeFromTheDirectoryWithTheSwitchOn) {
    kavel::setAutoNDS(true);
    const TStringList groups = kavel::getMyGroups(FS4A, kJsmith);
    std::vector<std::string> names;
    for (const auto& item : groups) names.push_back(item.text);
    EXPECT_THAT(names, ElementsAre("CN=ALUMNI.O=KAVEL", "CN=SELLERS.OU=SALES.O=KAVEL", "CN=STAFF.O=KAVEL"));
    EXPECT_EQ(emu::callCount("NWReadPropertyValue"), 0u);
}

TEST_F(NdsTest, thePreferredServerSetsTheSwitch) {
    std::uint32_t conn = 0;
    ASSERT_TRUE(kavel::setPreferredServer("FS4A", conn));
    EXPECT_EQ(conn, FS4A);
    EXPECT_TRUE(kavel::isNDS);
    ASSERT_TRUE(kavel::setPreferredServer("FS3", conn));
    EXPECT_FALSE(kavel::isNDS);
    EXPECT_EQ(Nwnds::lasterror, -1);  // the bindery-only server said so
}

}  // namespace
