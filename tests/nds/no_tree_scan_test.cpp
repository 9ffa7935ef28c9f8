// A client that cannot scan for trees: the tree list is what the root of the directory holds.
#include <gtest/gtest.h>

#include "nds_fixture.h"

namespace {

using nds_test::NdsTest;

TEST_F(NdsTest, treeListFallsBackToTheListingOfTheRoot) {
    const Nwnds::TStringList list = Nwnds::ndsGetTreeList();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list[0], "O=KAVEL");
    EXPECT_EQ(list.objects(0), Nwnds::dsoOrganization);  // the listing's kinds, not dsoTree
    EXPECT_EQ(emu::callCount("NWDSScanForAvailableTrees"), 0u);
    EXPECT_EQ(emu::callCount("NWDSList"), 1u);
}

}  // namespace
