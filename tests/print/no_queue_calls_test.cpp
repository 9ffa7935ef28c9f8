// A client without the queue, capture and banner functions: every operation that needs one gives its empty
// result and leaves an earlier lasterror as it was; the queue member lists, read through the bindery, still
// work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kavel/print/NWprint.h>

#include "support/network_test.h"
#include "support/small_network.h"

namespace {

using small_network::FS3;

constexpr std::int32_t kEarlier = 0x89FF;

class NoQueueCalls : public test_support::NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        NWprint::lasterror = kEarlier;
    }
    void TearDown() override { NWprint::lasterror = 0; }

    static std::vector<std::string> names(const kavel::rtl::TStringList& list) {
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item.text);
        return out;
    }
    static NWprint::TNWQueueJobInfo job(std::uint32_t number) {
        NWprint::TNWQueueJobInfo info;
        info.Conn = FS3;
        info.QueueName = "LASER_Q";
        info.JobNumber = number;
        info.JobPosition = 2;
        info.OwnerName = "untouched";
        return info;
    }
};

TEST_F(NoQueueCalls, jobOperationsGiveEmptyResults) {
    NWprint::TNWJobNumbers jobs;
    EXPECT_FALSE(NWprint::getQueueJobNumbers(FS3, "LASER_Q", jobs));
    kavel::rtl::TStringList list;
    list.add("left over");
    EXPECT_FALSE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    EXPECT_EQ(list.count(), 0);

    NWprint::TNWQueueJobInfo info = job(1);
    EXPECT_FALSE(NWprint::getQueueJobInfo(info));
    EXPECT_EQ(info.OwnerName, "untouched");
    EXPECT_FALSE(NWprint::setQueueJobInfo(info));
    EXPECT_FALSE(NWprint::setQueueJobPosition(info, 1));
    EXPECT_EQ(info.JobPosition, 2);
    EXPECT_FALSE(NWprint::deleteQueueJob(info));
    std::uint32_t size = 7;
    EXPECT_FALSE(NWprint::getQueueJobSize(info, size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(NWprint::lasterror, kEarlier);
}

TEST_F(NoQueueCalls, captureAndPrintingGiveEmptyResults) {
    NWprint::TNWCaptureFlags flags;
    flags.QueueName = "untouched";
    EXPECT_FALSE(NWprint::getCaptureFlags(1, flags));
    EXPECT_EQ(flags.QueueName, "untouched");
    EXPECT_FALSE(NWprint::setCaptureFlags(0, 1, flags));
    EXPECT_FALSE(NWprint::capture(0, "LASER_Q", 1, flags));
    EXPECT_FALSE(NWprint::endCap(1));
    EXPECT_FALSE(NWprint::isCaptured(1));
    EXPECT_FALSE(NWprint::setBannerUserName("ALICE"));
    EXPECT_EQ(NWprint::getBannerUserName(), "");
    EXPECT_EQ(NWprint::getMaxPrinters(), 0);
    EXPECT_FALSE(NWprint::NPrint(0, "LASER_Q", "SYS:PUBLIC/README.TXT"));
    EXPECT_EQ(NWprint::lasterror, kEarlier);
    // Nothing was parsed or looked up for a print that could not have been made.
    EXPECT_EQ(emu::callCount("NWParseNetWarePath"), 0u);
}

TEST_F(NoQueueCalls, queueMemberListsReadTheBindery) {
    EXPECT_EQ(names(NWprint::getQueueUsers(0, " laser_q ")), std::vector<std::string>{"EVERYONE"});
    EXPECT_EQ(names(NWprint::getQueueOperators(FS3, "LASER_Q")), std::vector<std::string>{"SUPERVISOR"});
    EXPECT_EQ(names(NWprint::getQueueServers(FS3, "LASER_Q")), std::vector<std::string>{"PS1"});
    EXPECT_TRUE(NWprint::getQueueUsers(FS3, "NO_SUCH_Q").empty());
    // Reading stops at the first segment the client refuses; that code is not the unit's failure.
    EXPECT_EQ(NWprint::lasterror, kEarlier);
}

TEST_F(NoQueueCalls, queueOperatorByNameOrAsTheLoggedInUser) {
    // ALICE is logged in on FS3; SUPERVISOR is LASER_Q's operator.
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "LASER_Q", ""));
    EXPECT_FALSE(NWprint::isQueueOperator(0, "LASER_Q", "alice"));
    EXPECT_TRUE(NWprint::isQueueOperator(FS3, "LASER_Q", " supervisor "));
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "LASER_Q", "BOB"));
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "NO_SUCH_Q", "SUPERVISOR"));
}

TEST_F(NoQueueCalls, lastErrorTextAndReset) {
    NWprint::TNWPrint print;
    EXPECT_EQ(print.getLastError(), "89FF");
    NWprint::lasterror = -1;
    EXPECT_EQ(print.getLastError(), "FFFFFFFF");
    print.resetLastError();
    EXPECT_EQ(print.getLastError(), "0000");
    EXPECT_EQ(NWprint::lasterror, 0);
}

}  // namespace
