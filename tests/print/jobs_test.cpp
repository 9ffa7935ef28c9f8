// The jobs of a queue: listing them (the two-call form included), reading and changing a job's entry,
// moving and removing jobs, and who may do so.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "print_fixture.h"

namespace {

using print_test::code;
using print_test::FS3;
using print_test::FS4A;
using print_test::PrintTest;
using namespace kavel::rtl;

TEST_F(PrintTest, jobListShowsOwnerStationStateAndDescription) {
    TStringList list;
    list.add("left over");
    // The list is cleared before filling, so the "left over" entry is gone. Connection 0 and a
    // lower-case queue name still find LASER_Q of FS3.
    ASSERT_TRUE(NWprint::getQueueJobList(0, "laser_q", list));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], "BOB[5]\tWaiting\tQuarterly report");
    // Each entry's object holds the job number, while the text shows owner, station, state and
    // description separated by tabs.
    EXPECT_EQ(list.objects(0), 1u);
    EXPECT_EQ(list[1], "ALICE[2]\tPaused\tLetter");
    EXPECT_EQ(list.objects(1), 2u);
    // Connection 0 is the primary connection, and one reply carried every job.
    EXPECT_EQ(argsOf("NWGetQueueJobList2").size(), 1u);
    EXPECT_EQ(NWprint::lasterror, 0);
}

struct StateCase {
    const char* name;
    std::uint32_t servicingServer;
    int control;
    const char* state;
};
using print_test::operator<<;

class JobState : public PrintTest, public ::testing::WithParamInterface<StateCase> {};

// Each case sets job 1's stored control byte and servicing server, then reads the state back from
// job 1's line, which is first in queue order.
TEST_P(JobState, showsHowTheJobStands) {
    const StateCase& c = GetParam();
    setJob(1, "control", std::to_string(c.control));
    setJob(1, "servicing_server", std::to_string(c.servicingServer));
    TStringList list;
    ASSERT_TRUE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    ASSERT_GE(list.count(), 1);
    // Field 2 of the tab-separated line is the state, as in "BOB[5]\tWaiting\t...".
    EXPECT_EQ(Nwtools::strExtract(list[0], '\t', 2), c.state);
}

// By these cases a nonzero servicing server shows "Active" even with both hold bits set. Without
// one, the user hold bit (0x40) shows "Paused" whether or not the operator bit (0x80) is also set.
INSTANTIATE_TEST_SUITE_P(Cases, JobState,
                         ::testing::Values(StateCase{"waiting", 0, 0x08, "Waiting"},
                                           StateCase{"userHold", 0, 0x48, "Paused"},
                                           StateCase{"operatorHold", 0, 0x88, "Operator"},
                                           StateCase{"bothHolds", 0, 0xC8, "Paused"},
                                           StateCase{"servicedWhileHeld", 0x07000001, 0xC8, "Active"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With 130 jobs the first reply carries jobs 1 to 125. So the second call starts at position 126
// and brings the last five.
TEST_F(PrintTest, aQueueOf130JobsListsThemAllThroughTwoReplies) {
    addJobs(128);  // with the two already there
    NWprint::TNWJobNumbers jobs;
    ASSERT_TRUE(NWprint::getQueueJobNumbers(FS3, "LASER_Q", jobs));
    const std::vector<std::uint32_t> numbers = jobNumbersInQueueOrder();
    ASSERT_EQ(numbers.size(), 130u);
    for (std::size_t i = 0; i < 130; ++i) EXPECT_EQ(jobs[i], numbers[i]) << "entry " << i;
    // Slots past the last job up to 250 are filled with 0xFFFFFFFF, so the array holds at least
    // 250 numbers.
    for (std::size_t i = 130; i < 250; ++i) EXPECT_EQ(jobs[i], 0xFFFFFFFFu) << "entry " << i;
    const auto calls = argsOf("NWGetQueueJobList2");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(print_test::holds(calls[0], "queueStartPos=1"));
    EXPECT_TRUE(print_test::holds(calls[1], "queueStartPos=126"));

    TStringList list;
    ASSERT_TRUE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    EXPECT_EQ(list.count(), 130);
}

// 300 jobs in all: the list stops at 250, and its last entry is the 250th job in queue order, not
// an arbitrary one.
TEST_F(PrintTest, aQueueOfMoreThan250JobsListsTheFirst250) {
    addJobs(298);
    TStringList list;
    ASSERT_TRUE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    ASSERT_EQ(list.count(), 250);
    const std::vector<std::uint32_t> numbers = jobNumbersInQueueOrder();
    EXPECT_EQ(list.objects(249), numbers[249]);
}

TEST_F(PrintTest, jobListFailures) {
    TStringList list;
    // No such queue: nothing is asked of the queue server; the lookup's code is unit kavel's.
    EXPECT_FALSE(NWprint::getQueueJobList(FS3, "NO_SUCH_Q", list));
    EXPECT_EQ(emu::callCount("NWGetQueueJobList2"), 0u);
    EXPECT_EQ(kavel::lasterror, code(nwerr::NO_SUCH_OBJECT));
    EXPECT_EQ(NWprint::lasterror, 0);

    emu::failCall("NWGetQueueJobList2", nwerr::NO_QUEUE_RIGHTS);
    list.add("left over");
    EXPECT_FALSE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    // Even on failure the list is emptied, so no stale entries survive.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_QUEUE_RIGHTS));

    // A job that cannot be read is left out, silently.
    emu::clearFailures();
    NWprint::lasterror = 0;
    emu::failCall("NWReadQueueJobEntry2", nwerr::NO_SUCH_JOB);
    // When every entry read fails, the call still succeeds with an empty list and records no code.
    EXPECT_TRUE(NWprint::getQueueJobList(FS3, "LASER_Q", list));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(NWprint::lasterror, 0);
}

TEST_F(PrintTest, jobInfoReadsEveryField) {
    // A nonzero servicing server is set only so that the read has a value there, alongside ALICE's
    // paused job.
    setJob(2, "servicing_server", std::to_string(0x07000001));
    NWprint::TNWQueueJobInfo info = job(2);
    const TDateTime before = Now();
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    const TDateTime after = Now();

    EXPECT_EQ(info.OwnerName, "ALICE");
    EXPECT_EQ(info.ServerName, "FS3");
    EXPECT_EQ(info.QueueServerName, "PS1");
    EXPECT_EQ(info.JobFileName, "LETTER.TXT");
    EXPECT_EQ(info.JobDescription, "Letter");
    // The client ID comes back byte-swapped relative to the stored 0x01000001.
    EXPECT_EQ(info.ClientID, kavel::longSwap(0x01000001));
    EXPECT_EQ(info.JobPosition, 2);
    EXPECT_DOUBLE_EQ(info.EntryDateTime, EncodeDate(1998, 3, 2) + EncodeTime(9, 20, 5, 0));
    // No target time: as soon as possible reads as the moment of reading.
    EXPECT_GE(info.ExecDateTime, before);
    EXPECT_LE(info.ExecDateTime, after);
    EXPECT_TRUE(info.AutoStart);
    EXPECT_FALSE(info.Restart);
    EXPECT_FALSE(info.EntryOpen);
    EXPECT_TRUE(info.UserHold);
    EXPECT_FALSE(info.OperatorHold);
}

TEST_F(PrintTest, entryYearsAreCountedFrom1900) {
    setJob(1, "entered", "'1998-12-31 23:59:58'");
    setJob(2, "entered", "'2001-01-02 03:04:05'");
    NWprint::TNWQueueJobInfo first = job(1), second = job(2);
    ASSERT_TRUE(NWprint::getQueueJobInfo(first));
    ASSERT_TRUE(NWprint::getQueueJobInfo(second));
    EXPECT_DOUBLE_EQ(first.EntryDateTime, EncodeDate(1998, 12, 31) + EncodeTime(23, 59, 58, 0));
    EXPECT_DOUBLE_EQ(second.EntryDateTime, EncodeDate(2001, 1, 2) + EncodeTime(3, 4, 5, 0));
    // Byte 22 of the record is the entry year counted from 1900: 2001 gives 101.
    EXPECT_EQ(rawJobRecord(2)[22], 101);
}

TEST_F(PrintTest, jobInfoFailures) {
    NWprint::TNWQueueJobInfo info = job(77);
    info.OwnerName = "untouched";
    EXPECT_FALSE(NWprint::getQueueJobInfo(info));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_SUCH_JOB));
    EXPECT_EQ(info.OwnerName, "untouched");

    // The job's own connection is used as given: 0 is no connection here.
    NWprint::TNWQueueJobInfo none = job(1);
    none.Conn = 0;
    EXPECT_FALSE(NWprint::getQueueJobInfo(none));
    // rfind with position 0 checks that the read call's arguments begin with "conn=0 ", so the
    // connection was not replaced.
    EXPECT_EQ(argsOf("NWReadQueueJobEntry2").back().rfind("conn=0 ", 0), 0u);
}

TEST_F(PrintTest, changingAJobWritesTimesFlagsPositionAndDescription) {
    setJob(2, "control", std::to_string(0x4F));  // user hold, auto start and three bits no flag names
    NWprint::TNWQueueJobInfo info = job(2);
    // The entry is read first so that unchanged fields go back as they were.
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    info.ExecDateTime = EncodeDate(2001, 5, 6) + EncodeTime(7, 8, 9, 0);
    info.UserHold = false;
    info.Restart = true;
    info.JobPosition = 1;
    info.JobDescription = "Letter, second draft";
    ASSERT_TRUE(NWprint::setQueueJobInfo(info));

    const std::vector<std::uint8_t> record = rawJobRecord(2);
    // Bytes 16 to 21 hold the target time as year from 1900, month, day, hour, minute and second:
    // 2001-05-06 07:08:09 gives 101, 5, 6, 7, 8, 9.
    const std::vector<std::uint8_t> target(record.begin() + 16, record.begin() + 22);
    EXPECT_EQ(target, (std::vector<std::uint8_t>{101, 5, 6, 7, 8, 9}));
    // From 0x4F: clearing UserHold drops 0x40 and the three unnamed bits 0x07 are cleared, auto
    // start 0x08 stays, and Restart adds 0x10, giving 0x18.
    EXPECT_EQ(record[36], 0x18);  // 0x01, 0x02 and 0x04 cleared
    EXPECT_EQ(record[37], 0);
    NWprint::TNWQueueJobInfo back = job(2);
    ASSERT_TRUE(NWprint::getQueueJobInfo(back));
    EXPECT_EQ(back.JobDescription, "Letter, second draft");
    EXPECT_EQ(back.JobPosition, 1);
    EXPECT_DOUBLE_EQ(back.ExecDateTime, info.ExecDateTime);
    EXPECT_TRUE(back.Restart);
    EXPECT_FALSE(back.UserHold);
    // JobPosition 1 moved job 2 ahead of job 1 in the same call.
    EXPECT_EQ(jobNumbersInQueueOrder(), (std::vector<std::uint32_t>{2, 1}));

    // A time below 1.0 goes out as six 255 bytes: as soon as possible again.
    back.ExecDateTime = 0.5;
    ASSERT_TRUE(NWprint::setQueueJobInfo(back));
    const std::vector<std::uint8_t> again = rawJobRecord(2);
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin() + 16, again.begin() + 22), std::vector<std::uint8_t>(6, 255));
}

TEST_F(PrintTest, onlyAnOperatorHoldsAJobForTheOperator) {
    NWprint::TNWQueueJobInfo info = job(2);
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    info.OperatorHold = true;
    // The call still succeeds when ALICE is no operator. The operator hold is silently not
    // applied, as the read back shows.
    ASSERT_TRUE(NWprint::setQueueJobInfo(info));  // the owner's other changes are kept
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    EXPECT_FALSE(info.OperatorHold);
    setProperty("LASER_Q", "Q_OPERATORS", {"ALICE"});
    info.OperatorHold = true;
    ASSERT_TRUE(NWprint::setQueueJobInfo(info));
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    EXPECT_TRUE(info.OperatorHold);
}

TEST_F(PrintTest, aLongDescriptionIsCutToWhatTheFieldHolds) {
    NWprint::TNWQueueJobInfo info = job(2);
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    info.JobDescription = std::string(60, 'x');
    ASSERT_TRUE(NWprint::setQueueJobInfo(info));
    ASSERT_TRUE(NWprint::getQueueJobInfo(info));
    // 60 characters are written and 49 come back.
    EXPECT_EQ(info.JobDescription, std::string(49, 'x'));
}

TEST_F(PrintTest, onlyTheOwnerOrAnOperatorChangesAJob) {
    // ALICE (on FS3) owns job 2, not job 1, and is no operator of LASER_Q.
    NWprint::TNWQueueJobInfo bobs = job(1);
    ASSERT_TRUE(NWprint::getQueueJobInfo(bobs));
    bobs.UserHold = true;
    EXPECT_FALSE(NWprint::setQueueJobInfo(bobs));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_JOB_RIGHTS));
    // The refused change leaves job 1's control at 8, its stored waiting value.
    EXPECT_EQ(queryJob(1, "control"), "8");
    EXPECT_FALSE(NWprint::deleteQueueJob(bobs));
    EXPECT_FALSE(NWprint::setQueueJobPosition(bobs, 2));
    EXPECT_EQ(jobNumbersInQueueOrder(), (std::vector<std::uint32_t>{1, 2}));

    NWprint::TNWQueueJobInfo own = job(2);
    ASSERT_TRUE(NWprint::getQueueJobInfo(own));
    own.UserHold = false;
    EXPECT_TRUE(NWprint::setQueueJobInfo(own));

    // As an operator (through a group) ALICE may.
    setProperty("LASER_Q", "Q_OPERATORS", {"SUPERVISOR", "STAFF"});
    EXPECT_TRUE(NWprint::setQueueJobInfo(bobs));
    // The earlier refused change of bobs, user hold set, now goes through: 0x08 becomes 0x48.
    EXPECT_EQ(queryJob(1, "control"), std::to_string(0x48));
}

TEST_F(PrintTest, movingAJobClosesUpBehindIt) {
    addJobs(2);  // jobs 3 and 4 of ALICE
    NWprint::TNWQueueJobInfo info = job(4);
    info.JobPosition = 4;
    // The call updates info.JobPosition to the new place. Jobs 1 to 3 each move one back.
    ASSERT_TRUE(NWprint::setQueueJobPosition(info, 1));
    EXPECT_EQ(info.JobPosition, 1);
    EXPECT_EQ(jobNumbersInQueueOrder(), (std::vector<std::uint32_t>{4, 1, 2, 3}));

    // Past the end is the end.
    ASSERT_TRUE(NWprint::setQueueJobPosition(info, 200));
    EXPECT_EQ(jobNumbersInQueueOrder(), (std::vector<std::uint32_t>{1, 2, 3, 4}));

    NWprint::TNWQueueJobInfo missing = job(99);
    missing.JobPosition = 7;
    EXPECT_FALSE(NWprint::setQueueJobPosition(missing, 1));
    // A failed move leaves the caller's JobPosition as it was.
    EXPECT_EQ(missing.JobPosition, 7);
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_SUCH_JOB));
}

TEST_F(PrintTest, removingAJobTakesItsFileAndClosesUp) {
    addJobs(1);
    ASSERT_TRUE(jobFileExists(2));
    ASSERT_TRUE(NWprint::deleteQueueJob(job(2)));
    EXPECT_EQ(jobNumbersInQueueOrder(), (std::vector<std::uint32_t>{1, 3}));
    // Job 3 closes up from position 3 to 2 after job 2 is removed.
    EXPECT_EQ(queryJob(3, "position"), "2");
    EXPECT_FALSE(jobFileExists(2));

    // Removing the same job again fails with NO_SUCH_JOB rather than succeeding quietly.
    EXPECT_FALSE(NWprint::deleteQueueJob(job(2)));
    EXPECT_EQ(NWprint::lasterror, code(nwerr::NO_SUCH_JOB));
}

TEST_F(PrintTest, queueMemberLists) {
    // Connection 0 and a padded lower-case name are accepted. An unknown queue gives an empty list
    // without recording an error.
    EXPECT_EQ(names(NWprint::getQueueUsers(0, " laser_q ")), std::vector<std::string>{"EVERYONE"});
    EXPECT_EQ(names(NWprint::getQueueOperators(FS3, "LASER_Q")), std::vector<std::string>{"SUPERVISOR"});
    EXPECT_EQ(names(NWprint::getQueueServers(FS3, "LASER_Q")), std::vector<std::string>{"PS1"});
    EXPECT_TRUE(names(NWprint::getQueueUsers(FS3, "NO_SUCH_Q")).empty());
    EXPECT_EQ(NWprint::lasterror, 0);

    // More than one segment's worth of names.
    std::vector<std::string> many;
    // Names DAVE01 to DAVE40, forty members, more than one segment holds, must come back whole and
    // in order.
    for (int i = 1; i <= 40; ++i) many.push_back((i < 10 ? "DAVE0" : "DAVE") + std::to_string(i));
    setProperty("LASER_Q", "Q_USERS", many);
    EXPECT_EQ(names(NWprint::getQueueUsers(FS3, "LASER_Q")), many);
}

TEST_F(PrintTest, queueOperatorByNameOrThroughAGroup) {
    // An empty name means the user logged in on the connection, ALICE, who is not in
    // SUPERVISOR-only Q_OPERATORS.
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "LASER_Q", ""));
    EXPECT_TRUE(NWprint::isQueueOperator(FS3, "LASER_Q", "supervisor"));
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "LASER_Q", "BOB"));
    setProperty("LASER_Q", "Q_OPERATORS", {"STAFF"});
    // With STAFF as operator, ALICE and BOB count through membership and CAROL does not. Name case
    // is ignored.
    EXPECT_TRUE(NWprint::isQueueOperator(FS3, "LASER_Q", ""));
    EXPECT_TRUE(NWprint::isQueueOperator(0, "LASER_Q", "alice"));
    EXPECT_TRUE(NWprint::isQueueOperator(FS3, "LASER_Q", "BOB"));
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "LASER_Q", "CAROL"));
    EXPECT_FALSE(NWprint::isQueueOperator(FS3, "NO_SUCH_Q", ""));
}

TEST_F(PrintTest, lastErrorTextAndReset) {
    NWprint::TNWPrint print;
    NWprint::lasterror = code(nwerr::NO_SUCH_JOB);
    // The code is shown as upper-case hexadecimal with at least four digits, so a reset reads
    // "0000".
    EXPECT_EQ(print.getLastError(), "89D5");
    print.resetLastError();
    EXPECT_EQ(print.getLastError(), "0000");
}

}  // namespace
