// A client without the directory-service libraries: the client-calls unit needs neither of them.
#include <gtest/gtest.h>

#include "calls_fixture.h"

namespace {

using kavel_test::CallsTest;

TEST_F(CallsTest, startsAndAnswersWithoutTheDirectoryLibraries) {
    EXPECT_EQ(kavel_->getLastError(), "0000");
    EXPECT_TRUE(kavel::nwInit());
    EXPECT_EQ(kavel::whoAmI(0), "ALICE");
    EXPECT_EQ(kavel::getServerName(kavel_test::FS4A), "FS4A");
    EXPECT_EQ(kavel::getConnectedServerList().count(), 2);
    EXPECT_FALSE(kavel::isNDS);
}

}  // namespace
