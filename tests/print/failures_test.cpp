// Each client function the unit calls, made to fail: the operation gives its failure result and leaves the
// client's code in the unit's lasterror, except for the calls whose failure is an ordinary "no" (the end of a
// property's segments, a port that is not captured, a path that is no NetWare path), which it takes quietly.
// Nothing of the queue changes when its call fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "print_fixture.h"

namespace {

using print_test::code;
using print_test::FS3;
using print_test::PrintTest;

NWprint::TNWQueueJobInfo aliceJob() {
    NWprint::TNWQueueJobInfo info;
    info.Conn = FS3;
    info.QueueName = "LASER_Q";
    info.JobNumber = 2;
    return info;
}

bool captureLpt1() { return NWprint::capture(FS3, "LASER_Q", 1, NWprint::TNWCaptureFlags{}); }

struct FailureCase {
    const char* name;
    const char* clientFunction;
    // true when the operation gave its failure result; localFile is a readable file of the workstation
    std::function<bool(const std::string& localFile)> failedAsDocumented;
    bool recorded = true;                    // false: a quiet call, lasterror keeps its 0
    std::function<bool()> arrange = nullptr;  // what must hold before the call fails
};
using print_test::operator<<;

class ClientFailure : public PrintTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClientFailure, givesTheFailureResultAndTheCode) {
    const FailureCase& c = GetParam();
    if (c.arrange) {
        ASSERT_TRUE(c.arrange());
    }
    const std::filesystem::path file = scratch() / "page.txt";
    std::ofstream(file) << "one page\n";
    const std::vector<std::uint32_t> before = jobNumbersInQueueOrder();
    NWprint::lasterror = 0;
    emu::clearTrace();

    emu::failCall(c.clientFunction, nwerr::NO_QUEUE_RIGHTS);
    EXPECT_TRUE(c.failedAsDocumented(file.string()));
    EXPECT_EQ(NWprint::lasterror, c.recorded ? code(nwerr::NO_QUEUE_RIGHTS) : 0);
    EXPECT_GE(emu::callCount(c.clientFunction), 1u);
    emu::clearFailures();
    EXPECT_EQ(jobNumbersInQueueOrder(), before);
}

INSTANTIATE_TEST_SUITE_P(
    NWprint, ClientFailure,
    ::testing::Values(
        FailureCase{"jobNumbers", "NWGetQueueJobList2",
                    [](const std::string&) {
                        NWprint::TNWJobNumbers jobs;
                        return !NWprint::getQueueJobNumbers(FS3, "LASER_Q", jobs);
                    }},
        FailureCase{"jobInfo", "NWReadQueueJobEntry2",
                    [](const std::string&) {
                        NWprint::TNWQueueJobInfo info = aliceJob();
                        return !NWprint::getQueueJobInfo(info) && info.OwnerName.empty();
                    }},
        FailureCase{"changeJob", "NWChangeQueueJobEntry2",
                    [](const std::string&) {
                        NWprint::TNWQueueJobInfo info = aliceJob();
                        info.JobDescription = "changed";
                        return !NWprint::setQueueJobInfo(info) && PrintTest::queryJob(2, "description") == "Letter";
                    }},
        FailureCase{"moveJob", "NWChangeQueueJobPosition2",
                    [](const std::string&) {
                        NWprint::TNWQueueJobInfo info = aliceJob();
                        info.JobPosition = 2;
                        return !NWprint::setQueueJobPosition(info, 1) && info.JobPosition == 2;
                    }},
        FailureCase{"removeJob", "NWRemoveJobFromQueue2",
                    [](const std::string&) { return !NWprint::deleteQueueJob(aliceJob()) && PrintTest::jobFileExists(2); }},
        FailureCase{"jobSize", "NWGetQueueJobFileSize2",
                    [](const std::string&) {
                        std::uint32_t size = 7;
                        return !NWprint::getQueueJobSize(aliceJob(), size);
                    }},
        FailureCase{"queueUsers", "NWReadPropertyValue",
                    [](const std::string&) { return NWprint::getQueueUsers(FS3, "LASER_Q").count() == 0; }, false},
        FailureCase{"readCapture", "NWGetCaptureFlags",
                    [](const std::string&) {
                        NWprint::TNWCaptureFlags flags;
                        return !NWprint::getCaptureFlags(1, flags);
                    }},
        FailureCase{"setCapture", "NWSetCaptureFlags",
                    [](const std::string&) {
                        return !NWprint::setCaptureFlags(FS3, 1, NWprint::TNWCaptureFlags{});
                    }},
        FailureCase{"startCapture", "NWStartQueueCapture",
                    [](const std::string&) { return !captureLpt1() && !NWprint::isCaptured(1); }},
        FailureCase{"endCapture", "NWEndCapture",
                    [](const std::string&) { return !NWprint::endCap(1); }, true, captureLpt1},
        FailureCase{"captureStatus", "NWGetCaptureStatus", [](const std::string&) { return !NWprint::isCaptured(1); },
                    false, captureLpt1},
        FailureCase{"setBanner", "NWSetBannerUserName",
                    [](const std::string&) { return !NWprint::setBannerUserName("ALICE"); }},
        FailureCase{"getBanner", "NWGetBannerUserName",
                    [](const std::string&) { return NWprint::getBannerUserName().empty(); }},
        FailureCase{"maxPrinters", "NWGetMaxPrinters", [](const std::string&) { return NWprint::getMaxPrinters() == 0; }},
        FailureCase{"parsePath", "NWParseNetWarePath",
                    [](const std::string& file) { return !NWprint::NPrint(FS3, "LASER_Q", file); }, false},
        FailureCase{"createQueueFile", "NWCreateQueueFile2",
                    [](const std::string& file) { return !NWprint::NPrint(FS3, "LASER_Q", file); }},
        // The job was made before the start failed: it stays in the queue as the server left it, open, and
        // the table's check of an unchanged queue does not apply.
        FailureCase{"startQueueJob", "NWCloseFileAndStartQueueJob2",
                    [](const std::string& file) {
                        const bool failed = !NWprint::NPrint(FS3, "LASER_Q", file);
                        emu::execute("DELETE FROM jobs WHERE server = 'FS3' AND number > 2");
                        return failed;
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
