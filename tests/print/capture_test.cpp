// Capture of the workstation's printer ports, the banner name, and printing a file straight into a queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print_fixture.h"

namespace {

using print_test::code;
using print_test::FS3;
using print_test::FS4A;
using print_test::PrintTest;
using namespace kavel::rtl;

// Flags with no default values, so each one can be seen surviving the round trip; the form name is
// lower case so that upper-casing can be checked.
NWprint::TNWCaptureFlags someFlags() {
    NWprint::TNWCaptureFlags flags;
    flags.Copies = 2;
    flags.TabSize = 4;
    flags.FormType = 3;
    flags.FlushTimeout = 15;
    flags.JobDescription = "Ledger";
    flags.FormName = "invoice";
    flags.BannerText = "Accounts";
    flags.FormFeed = true;
    return flags;
}

// Port 1 starts out uncaptured; capturing it must not mark port 2.
TEST_F(PrintTest, captureStartsWithItsFlagsAndReadsBack) {
    ASSERT_FALSE(NWprint::isCaptured(1));
    // Connection 0 is resolved to a default connection: the flags read back name FS3.
    ASSERT_TRUE(NWprint::capture(0, "laser_q", 1, someFlags()));
    EXPECT_TRUE(NWprint::isCaptured(1));
    EXPECT_FALSE(NWprint::isCaptured(2));

    // Fields are preset so that the test shows which ones getCaptureFlags writes: QueueName,
    // FormName and the numbers are filled in, KeepOnClose and Reserved are set to false, and
    // JobDescription and FormFeed keep what the caller had.
    NWprint::TNWCaptureFlags flags;
    flags.JobDescription = "untouched";
    flags.FormFeed = true;
    flags.Reserved = true;
    ASSERT_TRUE(NWprint::getCaptureFlags(1, flags));
    // Queue and form names come back upper-cased, while the banner text keeps its case.
    EXPECT_EQ(flags.QueueName, "LASER_Q");
    EXPECT_EQ(flags.Conn, FS3);
    EXPECT_EQ(flags.Copies, 2);
    EXPECT_EQ(flags.TabSize, 4);
    EXPECT_EQ(flags.FormType, 3);
    EXPECT_EQ(flags.FlushTimeout, 15);
    EXPECT_EQ(flags.FormName, "INVOICE");
    EXPECT_EQ(flags.BannerText, "Accounts");
    EXPECT_FALSE(flags.KeepOnClose);
    EXPECT_FALSE(flags.Reserved);
    EXPECT_EQ(flags.JobDescription, "untouched");
    EXPECT_TRUE(flags.FormFeed);
    // The job description is stored with the capture even though getCaptureFlags does not return
    // it.
    EXPECT_EQ(queryCapture(1, "job_description"), "Ledger");
    // Worked from the PrintFlags table: TabSize 4 sets 0x40 and a non-empty banner sets 0x80;
    // FormFeed on and KeepOnClose off add nothing, so the result is 0xC0.
    EXPECT_EQ(queryCapture(1, "print_flags"), std::to_string(0x40 | 0x80));
    EXPECT_EQ(NWprint::lasterror, 0);
}

// One options row: the inputs to setCaptureFlags and the stored print_flags and flush_on_close
// they must yield.
struct PrintFlagsCase {
    const char* name;
    std::int32_t tabSize;
    const char* banner;
    bool formFeed;
    bool keepOnClose;
    int printFlags;
    int flushOnClose;
};
using print_test::operator<<;

class PrintFlags : public PrintTest, public ::testing::WithParamInterface<PrintFlagsCase> {};

TEST_P(PrintFlags, followTheOptions) {
    const PrintFlagsCase& c = GetParam();
    // A default capture on port 1 is started first, so that setCaptureFlags has an existing
    // capture to change.
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 1, NWprint::TNWCaptureFlags{}));
    NWprint::TNWCaptureFlags flags;
    flags.TabSize = c.tabSize;
    flags.BannerText = c.banner;
    flags.FormFeed = c.formFeed;
    flags.KeepOnClose = c.keepOnClose;
    ASSERT_TRUE(NWprint::setCaptureFlags(0, 1, flags));
    EXPECT_EQ(queryCapture(1, "print_flags"), std::to_string(c.printFlags));
    EXPECT_EQ(queryCapture(1, "flush_on_close"), std::to_string(c.flushOnClose));
}

// Bits as the rows show them: 0x40 for a non-zero tab size, 0x04 for KeepOnClose, 0x08 when
// FormFeed is off and 0x80 for a banner; flush_on_close is 1 unless KeepOnClose is set. Example
// "everything": 0x40 + 0x80 + 0x08 + 0x04 = 0xCC, and the flush flag is 0.
INSTANTIATE_TEST_SUITE_P(Cases, PrintFlags,
                         ::testing::Values(PrintFlagsCase{"tabsOnly", 8, "", true, false, 0x40, 1},
                                           PrintFlagsCase{"tabsKept", 8, "", true, true, 0x44, 0},
                                           PrintFlagsCase{"noFormFeed", 0, "", false, false, 0x08, 1},
                                           PrintFlagsCase{"banner", 0, "B", true, false, 0x80, 1},
                                           PrintFlagsCase{"everything", 1, "B", false, true, 0xCC, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The form name and banner are cut to 12 characters ("LETTERHEAD-B", "Accounts Pay") and the job
// description to 49 characters; the form name is also upper-cased.
TEST_F(PrintTest, longFormNamesAndBannersAreCut) {
    NWprint::TNWCaptureFlags flags = someFlags();
    flags.FormName = "letterhead-blue";
    flags.BannerText = "Accounts Payable";
    flags.JobDescription = std::string(70, 'd');
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 2, flags));
    NWprint::TNWCaptureFlags back;
    ASSERT_TRUE(NWprint::getCaptureFlags(2, back));
    EXPECT_EQ(back.FormName, "LETTERHEAD-B");
    EXPECT_EQ(back.BannerText, "Accounts Pay");
    EXPECT_EQ(queryCapture(2, "job_description"), std::string(49, 'd'));
}

// Recapturing a port ends the old capture through NWEndCapture first. The trace is cleared
// beforehand, so exactly one end call is counted for the second capture.
TEST_F(PrintTest, capturingACapturedPortEndsTheOldCaptureFirst) {
    addQueue("DRAFT_Q", 0x03000002);
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 1, someFlags()));
    setCaptureData(1, "held data");
    emu::clearTrace();
    ASSERT_TRUE(NWprint::capture(FS3, "DRAFT_Q", 1, NWprint::TNWCaptureFlags{}));
    NWprint::TNWCaptureFlags flags;
    ASSERT_TRUE(NWprint::getCaptureFlags(1, flags));
    EXPECT_EQ(flags.QueueName, "DRAFT_Q");
    // What the old capture held went to its queue as a job.
    EXPECT_EQ(jobNumbersInQueueOrder().size(), 3u);
    EXPECT_EQ(jobData(jobNumbersInQueueOrder().back()), "held data");
    EXPECT_EQ(argsOf("NWEndCapture").size(), 1u);
}

// The queue is looked up before the old capture is touched; an unknown one fails with
// NO_SUCH_OBJECT and port 1 still points at LASER_Q.
TEST_F(PrintTest, anUnknownQueueLeavesTheCaptureAsItWas) {
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 1, someFlags()));
    EXPECT_FALSE(NWprint::capture(FS3, "NO_SUCH_Q", 1, NWprint::TNWCaptureFlags{}));
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
    NWprint::TNWCaptureFlags flags;
    ASSERT_TRUE(NWprint::getCaptureFlags(1, flags));
    EXPECT_EQ(flags.QueueName, "LASER_Q");
}

// Ending a capture turns its data into a job that carries the capture's description, copies and
// form name, owned by the logged-in user.
TEST_F(PrintTest, endingACaptureSubmitsWhatItHolds) {
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 3, someFlags()));
    setCaptureData(3, "page one\fpage two\f");
    ASSERT_TRUE(NWprint::endCap(3));
    EXPECT_FALSE(NWprint::isCaptured(3));
    const std::vector<std::uint32_t> jobs = jobNumbersInQueueOrder();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobData(jobs.back()), "page one\fpage two\f");
    NWprint::TNWQueueJobInfo info = job(jobs.back());
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    EXPECT_EQ(info.JobDescription, "Ledger");
    EXPECT_EQ(info.OwnerName, "ALICE");
    EXPECT_EQ(queryJob(jobs.back(), "copies"), "2");
    EXPECT_EQ(queryJob(jobs.back(), "form_name"), "INVOICE");

    // An empty capture ends without a job; a port not captured cannot be ended.
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 3, someFlags()));
    ASSERT_TRUE(NWprint::endCap(3));
    EXPECT_EQ(jobNumbersInQueueOrder().size(), 3u);
    EXPECT_FALSE(NWprint::endCap(3));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::INVALID_PARAMETER));
}

// Ports are numbered from 1 up to getMaxPrinters(). One past that is rejected with
// INVALID_PARAMETER by getCaptureFlags and capture, while isCaptured just answers false, also for
// port 0.
TEST_F(PrintTest, portsBeyondTheWorkstationsPrintersGiveTheClientsCode) {
    const std::uint8_t printers = NWprint::getMaxPrinters();
    ASSERT_GT(printers, 0);
    const auto beyond = static_cast<std::uint8_t>(printers + 1);
    NWprint::TNWCaptureFlags flags;
    EXPECT_FALSE(NWprint::getCaptureFlags(beyond, flags));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::INVALID_PARAMETER));
    // Reset between calls so that each check sees only the code set by the call before it.
    NWprint::lasterror = 0;
    EXPECT_FALSE(NWprint::capture(FS3, "LASER_Q", beyond, flags));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::INVALID_PARAMETER));
    NWprint::lasterror = 0;
    EXPECT_FALSE(NWprint::isCaptured(beyond));
    EXPECT_FALSE(NWprint::isCaptured(0));
    EXPECT_EQ(NWprint::lasterror, 0);  // isCaptured records nothing
}

// The banner user name is cut to 12 characters, so "Alice Archer-Smith" becomes "Alice Archer".
TEST_F(PrintTest, bannerUserName) {
    EXPECT_TRUE(NWprint::setBannerUserName("Alice"));
    EXPECT_EQ(NWprint::getBannerUserName(), "Alice");
    EXPECT_TRUE(NWprint::setBannerUserName("Alice Archer-Smith"));
    EXPECT_EQ(NWprint::getBannerUserName(), "Alice Archer");

    // A failed read gives an empty name with the client's code, and a failed printer count gives
    // 0.
    emu::failCall("NWGetBannerUserName", nwerr::FAILURE);
    EXPECT_EQ(NWprint::getBannerUserName(), "");
    EXPECT_EQ(NWprint::lasterror, code(nwerr::FAILURE));
    emu::failCall("NWGetMaxPrinters", nwerr::FAILURE);
    EXPECT_EQ(NWprint::getMaxPrinters(), 0);
}

// ---- NPrint

class NPrintTest : public PrintTest {
protected:
    // A local file of size bytes that are not all alike.
    std::string localFile(std::size_t size) {
        // The file is named by its size, so files of different sizes in one test stay apart.
        const std::filesystem::path path = scratch() / ("print" + std::to_string(size) + ".bin");
        {
            std::ofstream out(path, std::ios::binary);
            // The char cast wraps modulo 256, and the i / 256 term shifts each 256-byte run, so a
            // wrong block offset shows up as a mismatch.
            for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 7 + i / 256));
        }
        // The bytes are read back from disk, so the comparison uses exactly what was written.
        content_.clear();
        std::ifstream in(path, std::ios::binary);
        content_.assign(std::istreambuf_iterator<char>(in), {});
        return path.string();
    }
    std::string content_;
};

// The whole 5000-byte file must arrive in the job, and the job's size must be 5000 bytes.
TEST_F(NPrintTest, a5000ByteFileArrivesWholeInThreeBlocks) {
    const std::string file = localFile(5000);
    const TDateTime before = Now();
    ASSERT_TRUE(NWprint::NPrint(0, "LASER_Q", file));
    const std::vector<std::uint32_t> jobs = jobNumbersInQueueOrder();
    ASSERT_EQ(jobs.size(), 3u);
    const std::uint32_t number = jobs.back();
    EXPECT_EQ(jobData(number), content_);
    NWprint::TNWQueueJobInfo info = job(number);
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    std::uint32_t size = 0;
    ASSERT_TRUE(NWprint::getQueueJobSize(info, size));
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(info.OwnerName, "ALICE");
    EXPECT_TRUE(info.AutoStart);
    EXPECT_FALSE(info.EntryOpen);
    // With no description given, the job description is the file path cut to 49 characters.
    EXPECT_EQ(info.JobDescription, file.substr(0, 49));
    // Now() is in days. The entry time is compared with the start time floored to a whole second,
    // minus one more second, to allow for a stored time with whole-second resolution.
    EXPECT_GE(info.EntryDateTime, std::floor(before * 86400) / 86400 - 1.0 / 86400);
    EXPECT_EQ(queryJob(number, "execute_at IS NULL"), "1");
    // The target server is 0xFFFFFFFF; the job has no execute time and one copy.
    EXPECT_EQ(queryJob(number, "target_server"), std::to_string(0xFFFFFFFFu));
    EXPECT_EQ(queryJob(number, "copies"), "1");
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(before, year, month, day);
    // Byte 22 of the raw job record holds the year counted from 1900.
    EXPECT_EQ(rawJobRecord(number)[22], year - 1900);
}

// NPrint takes its form name from the capture on port 1 and upper-cases it.
TEST_F(NPrintTest, theFormNameComesFromLpt1sCapture) {
    NWprint::TNWCaptureFlags flags;
    flags.FormName = "labels";
    ASSERT_TRUE(NWprint::capture(FS3, "LASER_Q", 1, flags));
    ASSERT_TRUE(NWprint::NPrint(FS3, "LASER_Q", localFile(10)));
    EXPECT_EQ(queryJob(jobNumbersInQueueOrder().back(), "form_name"), "LABELS");
}

// A path on an unknown volume and an unknown queue both fail before any queue file is created, and
// both leave lasterror at 0.
TEST_F(NPrintTest, nothingIsCreatedForABadPathOrAnUnknownQueue) {
    const std::string file = localFile(100);
    EXPECT_FALSE(NWprint::NPrint(FS3, "LASER_Q", "NOSUCHVOL:FILE.TXT"));
    EXPECT_FALSE(NWprint::NPrint(FS3, "NO_SUCH_Q", file));
    EXPECT_EQ(emu::callCount("NWCreateQueueFile2"), 0u);
    EXPECT_EQ(jobNumbersInQueueOrder().size(), 2u);
    EXPECT_EQ(NWprint::lasterror, 0);
}

// A local file that cannot be opened still creates and starts a job, with no data in it.
TEST_F(NPrintTest, aFileThatCannotBeOpenedGivesAnEmptyJob) {
    ASSERT_TRUE(NWprint::NPrint(FS3, "LASER_Q", (scratch() / "missing.txt").string()));
    const std::vector<std::uint32_t> jobs = jobNumbersInQueueOrder();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobData(jobs.back()), "");
}

// A failed create leaves the queue at its two fixture jobs; a failed close-and-start is also
// reported with its own code.
TEST_F(NPrintTest, failuresOfTheQueueFileCalls) {
    const std::string file = localFile(300);
    emu::failCall("NWCreateQueueFile2", nwerr::NO_QUEUE_RIGHTS);
    EXPECT_FALSE(NWprint::NPrint(FS3, "LASER_Q", file));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_QUEUE_RIGHTS));
    EXPECT_EQ(jobNumbersInQueueOrder().size(), 2u);

    emu::clearFailures();
    emu::failCall("NWCloseFileAndStartQueueJob2", nwerr::FAILURE);
    EXPECT_FALSE(NWprint::NPrint(FS3, "LASER_Q", file));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::FAILURE));
}

// With Q_USERS holding only SUPERVISOR, the logged-in user may not use the queue, so NPrint fails
// with NO_QUEUE_RIGHTS and no job is added.
TEST_F(NPrintTest, aJobNeedsTheRightToUseTheQueue) {
    setProperty("LASER_Q", "Q_USERS", {"SUPERVISOR"});
    EXPECT_FALSE(NWprint::NPrint(FS3, "LASER_Q", localFile(10)));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_QUEUE_RIGHTS));
    EXPECT_EQ(jobNumbersInQueueOrder().size(), 2u);
}

}  // namespace
