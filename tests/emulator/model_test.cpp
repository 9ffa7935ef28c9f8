// Pieces of the model: names and patterns, dates, the access rules every area uses, set slots, and file access
// below the network directory that follows no link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "emulator_fixture.h"
#include "model/access.h"
#include "model/bindery.h"
#include "model/queues.h"
#include "model/servers.h"
#include "model/store.h"
#include "model/types.h"
#include "model/volumes.h"

using ::testing::ElementsAre;
using namespace emulator_test;

namespace {

// One case of the star-and-question-mark matcher: the pattern, the name, and whether the name must
// match.
struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, matchesStarAndQuestionMarkOnly) {
    EXPECT_EQ(emu::matchPattern(GetParam().pattern, GetParam().name), GetParam().matches);
}

// Each case pins one rule. A star takes any run, the empty one included, so "*" matches "". A
// question mark takes exactly one character, so "DAVE1?" misses "DAVE1". Case counts, so "alice"
// misses "ALICE". An empty pattern matches no name. "A*B*C" misses "AXBXBX" because no C ends it.
INSTANTIATE_TEST_SUITE_P(Cases, Pattern,
                         ::testing::Values(PatternCase{"*", "", true}, PatternCase{"*", "ALICE", true},
                                           PatternCase{"A*", "ALICE", true}, PatternCase{"*E", "ALICE", true},
                                           PatternCase{"A?ICE", "ALICE", true}, PatternCase{"A?ICE", "AICE", false},
                                           PatternCase{"*LI*", "ALICE", true}, PatternCase{"DAVE1?", "DAVE1", false},
                                           PatternCase{"alice", "ALICE", false}, PatternCase{"", "A", false},
                                           PatternCase{"A*B*C", "AXBXBXC", true}, PatternCase{"A*B*C", "AXBXBX", false},
                                           PatternCase{"**?", "X", true}));

struct DateCase {
    emu::DateTime t;
    int weekday;
};

class Dates : public ::testing::TestWithParam<DateCase> {};

// Each date must make four trips. It goes through its second count and back, and through its text
// by both the strict parse and the lenient field reader. It must also give the expected weekday.
TEST_P(Dates, countSecondsAndWeekdays) {
    const emu::DateTime t = GetParam().t;
    EXPECT_EQ(emu::DateTime::fromSeconds(t.toSeconds()), t);
    EXPECT_EQ(t.weekday(), GetParam().weekday);
    EXPECT_EQ(emu::DateTime::parse(t.text()), t);
    EXPECT_EQ(emu::DateTime::fields(t.text()), t);
}

// Weekdays count from Sunday as 0: 1 January 1970 was a Thursday, so it is 4. The cases reach
// before 1970 (31 December 1969) and cross 29 February of 2000, a century year divisible by 400.
INSTANTIATE_TEST_SUITE_P(Days, Dates,
                         ::testing::Values(DateCase{{1970, 1, 1, 0, 0, 0}, 4}, DateCase{{1998, 3, 2, 8, 15, 0}, 1},
                                           DateCase{{2000, 2, 29, 23, 59, 59}, 2}, DateCase{{1900, 1, 1, 0, 0, 0}, 1},
                                           DateCase{{2155, 12, 31, 12, 0, 0}, 3},
                                           DateCase{{1969, 12, 31, 23, 0, 0}, 3}));

TEST(DatesOfTheStore, refuseWhatNoCalendarHasButHandOnWhatIsKept) {
    // Each text breaks one rule of the strict parse: 29 February in a non-leap year, month 13,
    // hour 24, a one-digit month, a T between date and time, empty text, and a non-digit in the
    // seconds.
    for (const char* text : {"1998-02-29 00:00:00", "1998-13-01 00:00:00", "1998-01-01 24:00:00", "1998-1-01 00:00:00",
                             "1998-01-01T00:00:00", "", "1998-01-01 00:00:0x"})
        EXPECT_FALSE(emu::DateTime::parse(text).has_value()) << text;
    // 1900 is divisible by 100 but not by 400, so its February has 28 days; that of 2000 has 29.
    EXPECT_EQ(emu::daysInMonth(1900, 2), 28);
    EXPECT_EQ(emu::daysInMonth(2000, 2), 29);
    // The lenient reader keeps out-of-range fields as written instead of refusing them, and gives
    // all zeros for text it cannot read at all.
    EXPECT_EQ(emu::DateTime::fields("1900-00-00 25:61:61"), (emu::DateTime{1900, 0, 0, 25, 61, 61}));
    EXPECT_EQ(emu::DateTime::fields("rubbish"), (emu::DateTime{0, 0, 0, 0, 0, 0}));
    // Such a date, with month and day 0, gives weekday 0.
    EXPECT_EQ(emu::DateTime::fields("1900-00-00 25:61:61").weekday(), 0);
}

// ---- the model over an open network

class Model : public SmallNetwork {
protected:
    void SetUp() override {
        SmallNetwork::SetUp();
        // Opened over the copy the fixture has just imported, so each test starts from a fresh
        // small network.
        net_ = emu::Network::open(copy_);
    }
    emu::Db& db() { return net_->db(); }
    std::unique_ptr<emu::Network> net_;
};

// One check of access::allows: the level asked, who asks, the guarded object, and the answer
// expected.
struct AccessCase {
    const char* name;
    emu::access::Level level;
    const char* who;     // logged in as, "" for not logged in
    const char* target;  // the object guarded
    bool allowed;
};

class AccessRules : public Model, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessRules, grantEachSecurityLevelToWhomItNames) {
    const AccessCase& c = GetParam();
    // Shadows the fixture's SQL idOf. It resolves a user name to its ID in FS3's bindery, and the
    // empty name stands for 0, no login.
    auto idOf = [&](const char* name) -> emu::ObjectId {
        if (!*name) return 0;
        return emu::bindery::find(db(), "FS3", name, nwobj::USER)->id;
    };
    // CAROL is made the supervisor's equal here.
    emu::bindery::addMember(db(), "FS3", idOf("CAROL"), "SECURITY_EQUALS", idOf("SUPERVISOR"));
    EXPECT_EQ(emu::access::allows(db(), "FS3", c.level, idOf(c.who), idOf(c.target)), c.allowed);
}

using L = emu::access::Level;
// The Supervisor level admits SUPERVISOR and CAROL, whose security equals hold SUPERVISOR, but not
// the object itself. OperatingSystem admits no client, not even SUPERVISOR, and a value beyond the
// named levels is refused.
INSTANTIATE_TEST_SUITE_P(
    Levels, AccessRules,
    ::testing::Values(AccessCase{"AnyoneNotLoggedIn", L::Anyone, "", "BOB", true},
                      AccessCase{"LoggedInNeedsALogin", L::LoggedIn, "", "BOB", false},
                      AccessCase{"LoggedInAnyUser", L::LoggedIn, "ALICE", "BOB", true},
                      AccessCase{"ObjectItself", L::Object, "BOB", "BOB", true},
                      AccessCase{"ObjectNotAnother", L::Object, "ALICE", "BOB", false},
                      AccessCase{"ObjectTheSupervisor", L::Object, "SUPERVISOR", "BOB", true},
                      AccessCase{"SupervisorOnly", L::Supervisor, "BOB", "BOB", false},
                      AccessCase{"SupervisorItself", L::Supervisor, "SUPERVISOR", "BOB", true},
                      AccessCase{"SupervisorsEqual", L::Supervisor, "CAROL", "BOB", true},
                      AccessCase{"OperatingSystemNoClient", L::OperatingSystem, "SUPERVISOR", "BOB", false},
                      AccessCase{"BeyondTheLevels", static_cast<L>(9), "SUPERVISOR", "BOB", false}),
    [](const auto& info) { return std::string(info.param.name); });

// As these expectations pin it, the low half of a security byte is the read level and the high
// half the write level. So 0x31 reads at LoggedIn and writes at Supervisor, and 0x20 reads at
// Anyone and writes at Object.
TEST_F(Model, securityBytesHoldReadAndWriteLevels) {
    EXPECT_EQ(emu::access::readLevel(0x31), L::LoggedIn);
    EXPECT_EQ(emu::access::writeLevel(0x31), L::Supervisor);
    EXPECT_EQ(emu::access::readLevel(0x20), L::Anyone);
    EXPECT_EQ(emu::access::writeLevel(0x20), L::Object);
}

TEST_F(Model, setSlotsKeepTheirPlaces) {
    emu::Transaction t(db(), emu::Transaction::Kind::Write);
    const emu::ObjectId staff = emu::bindery::find(db(), "FS3", "STAFF", nwobj::GROUP)->id;
    // A new, empty SET property named LIST on the STAFF group, with security byte 0x31.
    emu::bindery::addProperty(db(), "FS3", staff, {"LIST", emu::Property::SET, 0x31, {}, 0});
    // Thirty-three IDs, each added once, are enough to spill into a second segment.
    for (emu::ObjectId id = 1; id <= 33; ++id) EXPECT_TRUE(emu::bindery::addMember(db(), "FS3", staff, "LIST", id));
    // A duplicate is refused, not stored twice.
    EXPECT_FALSE(emu::bindery::addMember(db(), "FS3", staff, "LIST", 7));
    EXPECT_EQ(emu::bindery::property(db(), "FS3", staff, "LIST")->segmentCount(), 2u);
    EXPECT_TRUE(emu::bindery::removeMember(db(), "FS3", staff, "LIST", 2));
    // Removing an ID that is no longer there reports false.
    EXPECT_FALSE(emu::bindery::removeMember(db(), "FS3", staff, "LIST", 2));
    EXPECT_THAT(emu::bindery::slots(db(), "FS3", staff, "LIST", 0, 3), ElementsAre(1u, 0u, 3u));  // a hole stays
    // A new member goes into the first hole, slot 1, not at the end.
    EXPECT_TRUE(emu::bindery::addMember(db(), "FS3", staff, "LIST", 99));
    EXPECT_THAT(emu::bindery::slots(db(), "FS3", staff, "LIST", 0, 3), ElementsAre(1u, 99u, 3u));  // and is filled
    // 32 are left after the removal, plus 99.
    EXPECT_EQ(emu::bindery::members(db(), "FS3", staff, "LIST").size(), 33u);
    // Reading past the last member gives zeros; slot 32 holds the 33rd ID.
    EXPECT_THAT(emu::bindery::slots(db(), "FS3", staff, "LIST", 32, 3), ElementsAre(33u, 0u, 0u));
}

TEST_F(Model, aNewPasswordIsKeptInItsOneWayForm) {
    emu::Transaction t(db(), emu::Transaction::Kind::Write);
    const emu::ObjectId bob = emu::bindery::find(db(), "FS3", "BOB", nwobj::USER)->id;
    emu::bindery::setPassword(db(), "FS3", bob, "Tr0ub4dor");
    // Committed before verifying, so the check reads the stored form.
    t.commit();
    EXPECT_TRUE(emu::bindery::verifyPassword(db(), "FS3", bob, "Tr0ub4dor"));
    // Verification is case-sensitive: the lowercased password fails.
    EXPECT_FALSE(emu::bindery::verifyPassword(db(), "FS3", bob, "tr0ub4dor"));
    EXPECT_THAT(value("SELECT password FROM objects WHERE server = 'FS3' AND name = 'BOB'"),
                ::testing::AllOf(::testing::StartsWith("pbkdf2-sha256$"), ::testing::Not(::testing::HasSubstr("Tr0ub4dor"))));
}

// ---- files below the network directory

TEST_F(Model, volumeFilesAreReachedButNoLinkIsFollowed) {
    // Zero-filled and read one byte short, so the text stays terminated.
    char text[64] = {};
    {
        // Backslashes separate path parts as a client writes them. The handle closes at the end of
        // this block, before any link is planted.
        const emu::FileHandle f = emu::volumes::open(*net_, "FS3", "VOL1", "DATA\\REPORT.TXT", O_RDONLY);
        ASSERT_TRUE(f);
        EXPECT_GT(::read(f.get(), text, sizeof text - 1), 0);
    }
    TempDir outside;
    writeFile(outside.path() / "secret.txt", "outside");
    const fs::path vol = copy_ / "volumes" / "FS3" / "VOL1";
    // A file link and a directory link are both planted inside the volume, each pointing outside
    // it.
    fs::create_symlink(outside.path() / "secret.txt", vol / "DATA" / "LINK.TXT");
    fs::create_directory_symlink(outside.path(), vol / "OUT");
    EXPECT_FALSE(emu::volumes::open(*net_, "FS3", "VOL1", "DATA\\LINK.TXT", O_RDONLY));
    EXPECT_FALSE(emu::volumes::open(*net_, "FS3", "VOL1", "OUT/secret.txt", O_RDONLY));
    // Climbing out with .. is refused, as a link is.
    EXPECT_FALSE(emu::volumes::open(*net_, "FS3", "VOL1", "DATA\\..\\..\\..\\network.db", O_RDONLY));
    // Writing through a link planted where a new file would go leaves the link's target alone.
    EXPECT_FALSE(emu::volumes::open(*net_, "FS3", "VOL1", "DATA\\LINK.TXT", O_WRONLY | O_CREAT | O_TRUNC));
    EXPECT_EQ(readFile(outside.path() / "secret.txt"), "outside");
    // A FIFO is not opened, and not waited on.
    ASSERT_EQ(::mkfifo((vol / "PIPE").c_str(), 0600), 0);
    // Opening a FIFO for reading would block until a writer appeared. It is refused instead, so
    // the test comes back.
    EXPECT_FALSE(emu::volumes::open(*net_, "FS3", "VOL1", "PIPE", O_RDONLY));
}

TEST_F(Model, queueDataFilesStayInTheirFolder) {
    // The first job's data file opens. A relative climb in the file name, or a queue named .., is
    // refused.
    EXPECT_TRUE(emu::queues::openData(*net_, "FS3", "LASER_Q", "00000001.JOB", O_RDONLY));
    EXPECT_FALSE(emu::queues::openData(*net_, "FS3", "LASER_Q", "../../../network.db", O_RDONLY));
    EXPECT_FALSE(emu::queues::openData(*net_, "FS3", "..", "network.db", O_RDONLY));
    // The job list names the same file the open found.
    const auto jobs = emu::queues::jobs(db(), "FS3", emu::bindery::find(db(), "FS3", "LASER_Q", nwobj::PRINT_QUEUE)->id);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs[0].dataFile, "00000001.JOB");
}

}  // namespace
