// The queue server's file calls where the library's wrappers do not show what they do: a job is open while
// its file is written, its handle is the file itself, and only that handle starts that job.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <kavel/client/nwbuffer.h>
#include <kavel/client/print_records.h>

#include "calls/api.h"
#include "emulator_fixture.h"

using namespace emu::api;
using namespace emulator_test;

namespace {

constexpr NWOBJ_TYPE PRINT_QUEUE = 0x0300;

class QueueFiles : public SmallNetwork {
protected:
    void SetUp() override {
        SmallNetwork::SetUp();
        ASSERT_EQ(NWGetObjectID(FS3, "LASER_Q", PRINT_QUEUE, &queue_), 0u);
    }

    // A new job of LASER_Q, its number and the open handle of its file.
    void create(std::uint32_t& number, NWFILE_HANDLE& handle) {
        unsigned char job[nwrec::JOB_RECORD_SIZE] = {};
        std::memset(job + nwrec::JOB_TARGET_TIME, nwrec::JOB_TIME_ASAP, nwrec::JOB_TIME_SIZE);
        nwbuf::writeAt<std::uint16_t>(job, nwrec::JOB_CONTROL, nwrec::JOB_AUTO_START);
        nwbuf::put(reinterpret_cast<char*>(job + nwrec::JOB_DESCRIPTION), nwrec::JOB_DESCRIPTION_SIZE, "Memo");
        ASSERT_EQ(NWCreateQueueFile2(FS3, queue_, job, &handle), 0u);
        number = nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_NUMBER);
        EXPECT_EQ(nwbuf::readAt<std::uint16_t>(job, nwrec::JOB_POSITION), 3);
    }

    static std::string column(std::uint32_t number, const std::string& name) {
        return value("SELECT " + name + " FROM jobs WHERE server = 'FS3' AND number = " + std::to_string(number));
    }

    NWOBJ_ID queue_ = 0;
};

TEST_F(QueueFiles, aJobIsOpenUntilItsFileIsClosedAndHoldsWhatWasWritten) {
    std::uint32_t number = 0;
    NWFILE_HANDLE handle = 0;
    create(number, handle);
    EXPECT_EQ(column(number, "control"), std::to_string(nwrec::JOB_AUTO_START | nwrec::JOB_ENTRY_OPEN));

    const std::string bytes("line one\r\n\0\xFF\f", 13);
    ASSERT_EQ(::write(handle, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Another job's number with this handle closes nothing.
    EXPECT_EQ(NWCloseFileAndStartQueueJob2(FS3, queue_, 1, handle), nwerr::INVALID_FILE_HANDLE);
    EXPECT_EQ(column(number, "control"), std::to_string(nwrec::JOB_AUTO_START | nwrec::JOB_ENTRY_OPEN));

    ASSERT_EQ(NWCloseFileAndStartQueueJob2(FS3, queue_, number, handle), 0u);
    EXPECT_EQ(column(number, "control"), std::to_string(nwrec::JOB_AUTO_START));
    EXPECT_EQ(readFile(fs::path(emu::networkDirectory()) / "queues" / "FS3" / "LASER_Q" / column(number, "data_file")),
              bytes);
    // Closed once: the handle is no longer ours.
    EXPECT_EQ(NWCloseFileAndStartQueueJob2(FS3, queue_, number, handle), nwerr::INVALID_FILE_HANDLE);
}

TEST_F(QueueFiles, aHandleTheServerNeverGaveStartsNothing) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_EQ(NWCloseFileAndStartQueueJob2(FS3, queue_, 1, ends[1]), nwerr::INVALID_FILE_HANDLE);
    // The handle was not the server's to close.
    EXPECT_EQ(::write(ends[1], "x", 1), 1);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(QueueFiles, aJobRemovedWhileItsFileIsWrittenCannotBeStarted) {
    std::uint32_t number = 0;
    NWFILE_HANDLE handle = 0;
    create(number, handle);
    ASSERT_EQ(NWRemoveJobFromQueue2(FS3, queue_, number), 0u);
    EXPECT_EQ(NWCloseFileAndStartQueueJob2(FS3, queue_, number, handle), nwerr::NO_SUCH_JOB);
    EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE server = 'FS3'"), "2");
}

TEST_F(QueueFiles, aCapturedPortIsNotCapturedTwiceAndAFreeOneNotEnded) {
    EXPECT_EQ(NWEndCapture(1), nwerr::INVALID_PARAMETER);
    ASSERT_EQ(NWStartQueueCapture(FS3, 1, queue_, "LASER_Q"), 0u);
    EXPECT_EQ(NWGetCaptureStatus(1), nwrec::CAPTURE_ACTIVE);
    EXPECT_EQ(NWStartQueueCapture(FS3, 1, queue_, "LASER_Q"), nwerr::INVALID_PARAMETER);
    ASSERT_EQ(NWEndCapture(1), 0u);
    EXPECT_EQ(NWGetCaptureStatus(1), 0u);
    // Nothing was printed on the port, so no job was made.
    EXPECT_EQ(value("SELECT count(*) FROM jobs WHERE server = 'FS3'"), "2");
}

}  // namespace
