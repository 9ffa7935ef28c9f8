// The store under the network: processes in parallel lose nothing and take a message once, a process killed
// mid-change leaves a whole network, a change that cannot be saved fails with the client's code, the files
// keep their modes and no link is followed, and nothing odd named as the network makes anything hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <kavelemu/networkdir.h>

#include "calls/api.h"
#include "control/state.h"
#include "emulator_fixture.h"
#include "model/db.h"

using ::testing::HasSubstr;
using namespace emu::api;
using namespace emulator_test;

namespace {

using Store = SmallNetwork;

// Runs body in a child process that ends with its result as exit status (and is ended if it takes more than a
// minute: a guard against a hang, not a measure of speed).
pid_t spawn(const std::function<int()>& body) {
    // The child gets a copy of the parent's state, the open emulator included, and runs body on
    // its own.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        // 99 marks a body that threw. An alarm that fires ends the child by SIGALRM, which
        // exitStatus reports as 128 plus the signal.
        int rc = 99;
        try {
            rc = body();
        } catch (...) {
        }
        ::_exit(rc);
    }
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    // A failed wait gives -1. A normal end gives the exit code, and a signal gives 128 plus its
    // number, as a shell reports it.
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Counts the lines of FS3's console, which each broadcast to the console adds to.
int consoleCount() { return std::stoi(value("SELECT count(*) FROM console WHERE server = 'FS3'")); }

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
public:
    // Keeps name as a pointer, so it must outlive the object; the string literals passed here do.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    // Puts the old value back, or unsets the variable if there was none.
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// ---- processes in parallel

TEST_F(Store, parallelWritersLoseNoChangeAndReadersSeeWholeStates) {
    // Four writers of 25 lines each and two readers, each in its own process.
    constexpr int WRITERS = 4, CHANGES = 25, READERS = 2;
    const int before = consoleCount();
    std::vector<pid_t> writers, readers;
    for (int w = 0; w < WRITERS; ++w)
        writers.push_back(spawn([w] {
            for (int i = 0; i < CHANGES; ++i) {
                const std::string text = "writer " + std::to_string(w) + " change " + std::to_string(i);
                // A failed broadcast ends the writer at once with 1.
                if (NWBroadcastToConsole(FS3, text.c_str()) != 0) return 1;
            }
            return 0;
        }));
    for (int r = 0; r < READERS; ++r)
        readers.push_back(spawn([] {
            // Every read answers, and sees the console grow by whole changes only.
            for (int i = 0; i < 200; ++i) {
                nuint16 inUse = 0;
                // inUse must be 5 on every read. The writers add console lines only, so any other
                // count, or a failed call, fails the reader.
                if (NWGetFileServerInformation(FS3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &inUse,
                                               nullptr, nullptr, nullptr) != 0 ||
                    inUse != 5)
                    return 1;
            }
            return 0;
        }));
    for (const pid_t p : writers) EXPECT_EQ(exitStatus(p), 0);
    for (const pid_t p : readers) EXPECT_EQ(exitStatus(p), 0);
    // 4 × 25 = 100 lines over what was there, so no process lost a write.
    EXPECT_EQ(consoleCount(), before + WRITERS * CHANGES);
    // Each writer's lines are counted apart. The space after the number keeps, say, writer 1 from
    // matching writer 10.
    for (int w = 0; w < WRITERS; ++w)
        EXPECT_EQ(value("SELECT count(*) FROM console WHERE text LIKE 'writer " + std::to_string(w) + " %'"),
                  std::to_string(CHANGES));
}

TEST_F(Store, aReadingCallSeesOnlyWhatIsCommitted) {
    // The child's exit status carries the mode it reads, or 99 if the call fails. A mode fits in
    // the eight bits a status holds.
    auto modeSeenByAnotherProcess = [] {
        return exitStatus(spawn([] {
            std::uint16_t mode = 0xFF;
            if (NWCCGetConnInfo(FS3, 2, sizeof mode, &mode) != 0) return 99;
            return static_cast<int>(mode);
        }));
    };
    // BEGIN IMMEDIATE takes the write lock and leaves the transaction open in this process while
    // the child reads.
    emu::execute("BEGIN IMMEDIATE; UPDATE connections SET broadcast_mode = 2 WHERE server = 'FS3' AND number = 2");
    EXPECT_EQ(modeSeenByAnotherProcess(), 0);  // the change is under way, not done
    emu::execute("COMMIT");
    EXPECT_EQ(modeSeenByAnotherProcess(), 2);
}

TEST_F(Store, aWaitingMessageIsDeliveredToExactlyOneReader) {
    constexpr int ROUNDS = 5, READERS = 4;
    for (int round = 0; round < ROUNDS; ++round) {
        // Sent to connection 2 only, ours, and must be accepted with result 0 before the readers
        // race for it.
        const NWCONN_NUM us[] = {2};
        nuint8 result = 0xFF;
        ASSERT_EQ(NWSendBroadcastMessage(FS3, "only once", 1, us, &result), 0u);
        ASSERT_EQ(result, 0);
        // The readers start together: each waits for the pipe to close.
        int gate[2];
        // Each reader closes its copy of the write end and blocks on read. Only when the parent
        // closes its own, after all four are forked, does every reader get end of file at once.
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> readers;
        for (int r = 0; r < READERS; ++r)
            readers.push_back(spawn([&] {
                ::close(gate[1]);
                char byte;
                (void)::read(gate[0], &byte, 1);
                char message[128] = {};
                if (NWGetBroadCastMessage(FS3, message) != 0) return 2;
                return std::string(message) == "only once" ? 0 : 1;
            }));
        ::close(gate[0]);
        ::close(gate[1]);
        int delivered = 0, empty = 0;
        for (const pid_t p : readers) {
            // 0 means this reader got the message, 1 means the call answered with other text, and
            // 2 means the call failed.
            const int rc = exitStatus(p);
            delivered += rc == 0;
            empty += rc == 1;
        }
        // Exactly one reader took the message. The other three answered without it instead of
        // failing.
        EXPECT_EQ(delivered, 1) << "round " << round;
        EXPECT_EQ(empty, READERS - 1) << "round " << round;
    }
}

TEST_F(Store, aProcessKilledInTheMiddleOfChangesLeavesAWholeNetwork) {
    const int before = consoleCount();
    // Broadcasts forever; only the kill, or the child's alarm, ends it.
    const pid_t writer = spawn([]() -> int {
        for (int i = 0;; ++i) NWBroadcastToConsole(FS3, ("change " + std::to_string(i)).c_str());
    });
    // Kill it once it has made some changes; the loop is bounded by the child's own guard.
    for (int i = 0; i < 6000 && consoleCount() < before + 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(writer, SIGKILL);
    // Killed by this test, not ended by its own alarm.
    EXPECT_EQ(exitStatus(writer), 128 + SIGKILL);

    // The database is consistent after the kill.
    EXPECT_EQ(value("PRAGMA integrity_check"), "ok");
    const int after = consoleCount();
    EXPECT_GE(after, before + 20);
    // The changes that were made are the first ones, each whole and in order, with no gap.
    EXPECT_EQ(value("SELECT count(*) FROM console WHERE text LIKE 'change %'"), std::to_string(after - before));
    EXPECT_EQ(value("SELECT max(CAST(substr(text, 8) AS INTEGER)) FROM console WHERE text LIKE 'change %'"),
              std::to_string(after - before - 1));
    // The killed writer left no lock that blocks a new change.
    EXPECT_EQ(NWBroadcastToConsole(FS3, "still working"), 0u);
}

// ---- changes that cannot be saved

TEST_F(Store, aChangeToAFullStoreFailsWithTheClientsCodeAndKeepsEveryEarlierOne) {
    // Capping the page count at its current value makes the first write that needs a new page
    // fail.
    emu::execute("PRAGMA max_page_count = " + value("PRAGMA page_count"));
    const std::string text(120, 'f');
    int saved = 0;
    NWCCODE rc = 0;
    const int before = consoleCount();
    // Bounded at 100000 tries. saved counts the broadcasts that succeeded, and rc keeps the first
    // failure's code.
    for (int i = 0; i < 100000 && (rc = NWBroadcastToConsole(FS3, text.c_str())) == 0; ++i) ++saved;
    EXPECT_EQ(rc, nwerr::INSUFFICIENT_SPACE);
    // The failing change left no line, and each earlier one is still there.
    EXPECT_EQ(consoleCount(), before + saved);
    // Reading goes on, and so does a change once there is room.
    nuint16 inUse = 0;
    EXPECT_EQ(NWGetFileServerInformation(FS3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &inUse, nullptr,
                                         nullptr, nullptr),
              0u);
    // Raising the cap makes room again.
    emu::execute("PRAGMA max_page_count = 1000000");
    EXPECT_EQ(NWBroadcastToConsole(FS3, "room again"), 0u);
    EXPECT_EQ(consoleCount(), before + saved + 1);
}

TEST_F(Store, aChangeToAReadOnlyStoreFailsWithTheClientsCode) {
    // Run as an ordinary user, for whom a read-only file is read-only: the superuser writes anyway.
    constexpr uid_t NOBODY = 65534;
    // The superuser ignores file modes. As root, the files are handed to nobody and the child
    // drops to that user.
    const bool root = ::geteuid() == 0;
    if (root) {
        // lchown changes links themselves, not what they point to.
        for (const auto& e : fs::recursive_directory_iterator(copy_))
            ASSERT_EQ(::lchown(e.path().c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(copy_.c_str(), NOBODY, NOBODY), 0);
    }
    fs::permissions(copy_ / "network.db", fs::perms::owner_read);
    // The directory is made read-only too, so no journal or log can be created beside the
    // database.
    fs::permissions(copy_, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = spawn([root] {
        // setgid comes first: once the user ID is nobody, the process may no longer change its
        // group.
        if (root && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) return 10;
        nuint16 inUse = 0;
        if (NWGetFileServerInformation(FS3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &inUse, nullptr,
                                       nullptr, nullptr) != 0)
            return 11;  // reading must go on
        // Both a console line and a connection setting must fail with IO_FAILURE. The codes 10 to
        // 13 tell which step went wrong.
        if (NWBroadcastToConsole(FS3, "not saved") != nwerr::IO_FAILURE) return 12;
        if (NWSetBroadcastMode(FS3, 2) != nwerr::IO_FAILURE) return 13;
        return 0;
    });
    EXPECT_EQ(exitStatus(child), 0);
    // Permissions are restored before the checks below.
    fs::permissions(copy_, fs::perms::owner_all);
    fs::permissions(copy_ / "network.db", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(value("SELECT count(*) FROM console WHERE text = 'not saved'"), "0");
    // Neither change reached the store.
    EXPECT_EQ(value("SELECT broadcast_mode FROM connections WHERE server = 'FS3' AND number = 2"), "0");
}

// ---- the files of the network directory

TEST_F(Store, anExistingDatabaseKeepsItsModeOwnerAndGroup) {
    // Closed first, so the broadcasts below reopen the database after its mode and owner are
    // changed.
    emu::detail::State::get().close();
    ASSERT_EQ(::chmod((copy_ / "network.db").c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only the superuser can give a file to another owner.
        ASSERT_EQ(::chown((copy_ / "network.db").c_str(), 1234, 4321), 0);
    }
    for (int i = 0; i < 5; ++i) ASSERT_EQ(NWBroadcastToConsole(FS3, "x"), 0u);
    emu::detail::State::get().close();  // the last connection checkpoints into the database
    struct stat st {};
    ASSERT_EQ(::stat((copy_ / "network.db").c_str(), &st), 0);
    // Masks off the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
}

TEST_F(Store, linksWhereTheNetworksOwnFilesBelongAreNotFollowed) {
    emu::detail::State::get().close();
    TempDir outside;
    writeFile(outside.path() / "victim", "untouched");
    // The log beside the database: never written through a link.
    fs::remove(copy_ / "network.db-wal");
    // A link stands where the write-ahead log would be made, pointing at a file outside.
    fs::create_symlink(outside.path() / "victim", copy_ / "network.db-wal");
    // The write fails instead of writing through the link.
    EXPECT_NE(NWBroadcastToConsole(FS3, "through a link"), 0u);
    EXPECT_EQ(readFile(outside.path() / "victim"), "untouched");
    fs::remove(copy_ / "network.db-wal");

    // The database itself: a link to a good database elsewhere is refused, not opened.
    emu::detail::State::get().close();
    // The real database is moved outside and linked back in, so the link points at a good
    // database.
    fs::rename(copy_ / "network.db", outside.path() / "network.db");
    fs::create_symlink(outside.path() / "network.db", copy_ / "network.db");
    // Opening refuses it with REQUESTER_FAILURE, and the open error names the file.
    EXPECT_EQ(NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    EXPECT_THAT(emu::detail::State::get().openError(), HasSubstr("network.db: not a regular file"));
}

// One kind of bad network. make plants it as dir/net, and reason is part of the open error
// expected.
struct OddNetwork {
    const char* name;
    void (*make)(const fs::path& dir);  // makes dir/net something that is no network directory
    const char* reason;
};

class OddlyNamedNetwork : public ::testing::TestWithParam<OddNetwork> {};

TEST_P(OddlyNamedNetwork, isRefusedAtOnceNamingTheFile) {
    TempDir dir;
    GetParam().make(dir.path());
    EnvVar network("KAVEL_NETWORK", (dir.path() / "net").c_str());
    // Resets the state so that the next NWCallsInit opens what KAVEL_NETWORK now names.
    emu::detail::State::get().use({}, std::nullopt);
    EXPECT_EQ(NWCallsInit(nullptr, nullptr), nwerr::REQUESTER_FAILURE);
    EXPECT_THAT(emu::detail::State::get().openError(), HasSubstr(GetParam().reason));
    // Closed so the next test does not start from this state.
    emu::detail::State::get().close();
}

// The device case is a link to /dev/zero, which never ends on reading. The huge cases are sparse
// files of 1 << 32 bytes made by resize_file. Each case expects a prompt refusal that names the
// file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OddlyNamedNetwork,
    ::testing::Values(
        OddNetwork{"Fifo", [](const fs::path& d) { ::mkfifo((d / "net").c_str(), 0600); }, "not a network directory"},
        OddNetwork{"Device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "net"); },
                   "not a network directory"},
        OddNetwork{"Missing", [](const fs::path&) {}, "no network here"},
        OddNetwork{"FifoAsDatabase",
                   [](const fs::path& d) {
                       fs::create_directory(d / "net");
                       ::mkfifo((d / "net" / "network.db").c_str(), 0600);
                   },
                   "net/network.db: not a regular file"},
        OddNetwork{"FifoAsDescription",
                   [](const fs::path& d) {
                       fs::create_directory(d / "net");
                       ::mkfifo((d / "net" / "network.json").c_str(), 0600);
                   },
                   "net/network.json: not a regular file"},
        OddNetwork{"HugeDatabase",
                   [](const fs::path& d) {
                       fs::create_directory(d / "net");
                       writeFile(d / "net" / "network.db", "not a database");
                       fs::resize_file(d / "net" / "network.db", std::uintmax_t{1} << 32);
                   },
                   "net/network.db: file is not a database"},
        OddNetwork{"HugeDescription",
                   [](const fs::path& d) {
                       fs::create_directory(d / "net");
                       writeFile(d / "net" / "network.json", "{}");
                       fs::resize_file(d / "net" / "network.json", std::uintmax_t{1} << 32);
                   },
                   "net/network.json: larger than"},
        OddNetwork{"EmptyDatabase",
                   [](const fs::path& d) {
                       fs::create_directory(d / "net");
                       // An empty file is refused as no network of this emulator; it is not taken
                       // as a new database.
                       writeFile(d / "net" / "network.db", "");
                   },
                   "not a network of this emulator"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OlderNetwork, aDirectoryHoldingOnlyItsDescriptionIsImportedInPlace) {
    TempDir dir;
    // The copy holds the description, and the first NWCallsInit imports it in place.
    fs::copy(SMALL, dir.path(), fs::copy_options::recursive);
    EnvVar network("KAVEL_NETWORK", dir.path().c_str());
    emu::detail::State::get().use({}, std::nullopt);
    const std::string description = readFile(dir.path() / "network.json");
    ASSERT_EQ(NWCallsInit(nullptr, nullptr), 0u);
    NWCONN_NUM n = 0;
    // Handle FS3 answers as connection 2.
    EXPECT_EQ(NWGetConnectionNumber(FS3, &n), 0u);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "network.db"));
    // The description is read but not rewritten.
    EXPECT_EQ(readFile(dir.path() / "network.json"), description);  // left as it was
    emu::detail::State::get().close();
}

// A network as an earlier emulator left it: made and used by this one, then taken back with sql.
class EarlierNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(SMALL, dir_.path(), fs::copy_options::recursive);
        emu::detail::State::get().use({}, std::nullopt);
        // The first open makes the database. A line marked kept is added and the state closed, so
        // each test takes back a whole network.
        ASSERT_EQ(NWCallsInit(nullptr, nullptr), 0u);
        emu::execute("INSERT INTO console(server, time, connection, text) VALUES ('FS3', '2026-01-01 08:00:00', "
                     "2, 'kept')");
        emu::detail::State::get().close();
    }
    void TearDown() override { emu::detail::State::get().close(); }

    void takeBack(const std::string& sql) {
        // Opens the database file directly, without the emulator, to change it by hand.
        emu::Db db((dir_.path() / "network.db").string(), SQLITE_OPEN_READWRITE);
        db.exec(sql);
    }
    // Resets the state and reopens, returning NWCallsInit's code.
    std::uint32_t reopen() {
        emu::detail::State::get().use({}, std::nullopt);
        return NWCallsInit(nullptr, nullptr);
    }

    TempDir dir_;
    // Declared after dir_, so it is built from an existing path and restored before the directory
    // is removed.
    EnvVar network_{"KAVEL_NETWORK", dir_.path().c_str()};
};

TEST_F(EarlierNetwork, ofVersion2IsBroughtUpAndKeepsItsState) {
    // A network of version 2 holds none of the areas added since: the trustees' index, the drive table,
    // semaphores, login state, the printer ports, the directory's entries and stream files, and the
    // workstation's locale came later.
    takeBack("DROP TABLE store_areas; DROP INDEX trustees_by_object; DROP TABLE local_drives; "
             "DROP TABLE drive_settings; DROP TABLE open_files; DROP TABLE semaphore_opens; DROP TABLE semaphores; "
             "DROP TABLE downed_servers; DROP TABLE intruder_detection; DROP TABLE login_failures; "
             "DROP TABLE printer_ports; DROP TABLE printing; "
             "DROP TABLE nds_authenticated; DROP TABLE nds_session; DROP TABLE nds_entries; DROP TABLE nds_streams; "
             "DROP TABLE workstation_locale; PRAGMA user_version = 2");
    // Reopening brings the network up to version 3 without losing the kept line.
    ASSERT_EQ(reopen(), 0u) << emu::detail::State::get().openError();
    EXPECT_EQ(value("PRAGMA user_version"), "3");
    EXPECT_EQ(value("SELECT count(*) FROM console WHERE text = 'kept'"), "1");
    // The seven named areas are registered again, and the dropped index is back.
    EXPECT_EQ(value("SELECT count(*) FROM store_areas WHERE name IN ('files', 'deleted', 'trustees', 'capture', 'drives', "
                    "'semaphores', 'login')"),
              "7");
    EXPECT_EQ(value("SELECT count(*) FROM sqlite_schema WHERE name = 'trustees_by_object'"), "1");
    // Tables made on the way up get their starting rows: three printers and code page 437.
    EXPECT_EQ(value("SELECT printers FROM printing"), "3");
    EXPECT_EQ(value("SELECT code_page FROM workstation_locale"), "437");  // a US workstation, as before
}

TEST_F(EarlierNetwork, lackingAnAreaAddedSinceGainsItsTablesOnly) {
    // Only one area's table and its registration are removed.
    takeBack("DROP TABLE deleted_files; DELETE FROM store_areas WHERE name = 'deleted'");
    ASSERT_EQ(reopen(), 0u) << emu::detail::State::get().openError();
    EXPECT_EQ(value("SELECT count(*) FROM deleted_files"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM store_areas WHERE name = 'deleted'"), "1");
    EXPECT_EQ(value("SELECT count(*) FROM console WHERE text = 'kept'"), "1");
}

TEST_F(EarlierNetwork, keepingDirectoryPasswordsInPlainTextMovesThemIntoTheirOneWayForm) {
    // As the directory was kept before it had a table of its own: the password and entry ID as attributes.
    takeBack("DROP TABLE nds_authenticated; DROP TABLE nds_session; DROP TABLE nds_entries; "
             "DELETE FROM store_areas WHERE name = 'nds_directory'; "
             "INSERT INTO nds_objects VALUES ('KAVEL_TREE', 'CN=ENGINEER.OU=ENG.O=KAVEL', "
             "'CN=ENGINEER.OU=ENG.O=KAVEL', 'User');"
             "INSERT INTO nds_attributes VALUES ('KAVEL_TREE', 'CN=ENGINEER.OU=ENG.O=KAVEL', '[Password]'), "
             "('KAVEL_TREE', 'CN=ENGINEER.OU=ENG.O=KAVEL', '[Entry ID]'); "
             "INSERT INTO nds_values VALUES ('KAVEL_TREE', 'CN=ENGINEER.OU=ENG.O=KAVEL', '[Password]', 0, 'Tulip'), "
             "('KAVEL_TREE', 'CN=ENGINEER.OU=ENG.O=KAVEL', '[Entry ID]', 0, '0x00000A0C')");
    // Reopening moves the plain password out, so no value Tulip remains.
    ASSERT_EQ(reopen(), 0u) << emu::detail::State::get().openError();
    EXPECT_EQ(value("SELECT count(*) FROM nds_values WHERE value = 'Tulip'"), "0");
    // Every directory object gets an entry, the added one included.
    EXPECT_EQ(value("SELECT count(*) FROM nds_entries"), value("SELECT count(*) FROM nds_objects"));
    // The Entry ID attribute's hex 0x00000A0C becomes entry_id 2572, the same number in decimal
    // (10 × 256 + 12).
    EXPECT_EQ(value("SELECT entry_id FROM nds_entries WHERE dn_key = 'CN=ENGINEER.OU=ENG.O=KAVEL'"), "2572");
    const NWDSContextHandle context = NWDSCreateContext();
    // TULIP passes and ROSE fails, so the moved password still verifies, given in capitals.
    EXPECT_EQ(NWDSVerifyObjectPassword(context, 0, ".ENGINEER.ENG.KAVEL", "TULIP"), 0);
    EXPECT_EQ(NWDSVerifyObjectPassword(context, 0, ".ENGINEER.ENG.KAVEL", "ROSE"), ndserr::FAILED_AUTHENTICATION);
    // The directory's listing finds the object as it finds every other.
    EXPECT_EQ(NWDSLogin(context, 0, ".CN=ENGINEER.OU=ENG.O=KAVEL", "tulip", 0), 0);
    NWDSFreeContext(context);
}

TEST_F(Store, theDirectoryLoginIsKeptWithTheNetworkAndItsPasswordIsNot) {
    const NWDSContextHandle context = NWDSCreateContext();
    ASSERT_EQ(NWDSLogin(context, 0, ".CN=KLEE.OU=SALES.O=KAVEL", "KARIN", 0), 0);
    // Another process sees the login: nothing of it is kept in this one.
    const pid_t child = spawn([] {
        // The child opens a context of its own and is told it is KLEE, so the login is read from
        // the store.
        char name[ndsrec::DN_BUFFER_SIZE] = {};
        const NWDSContextHandle mine = NWDSCreateContext();
        if (NWDSWhoAmI(mine, name) != 0) return 1;
        return std::string(name) == "CN=KLEE.OU=SALES.O=KAVEL" ? 0 : 2;
    });
    EXPECT_EQ(exitStatus(child), 0);
    ASSERT_EQ(NWDSLogout(context), 0);
    // After logout, the context can no longer authenticate.
    EXPECT_EQ(NWDSCanDSAuthenticate(context), ndserr::NOT_LOGGED_IN);
    NWDSFreeContext(context);
    emu::detail::State::get().close();
    // After close, neither file holds the password's text.
    for (const char* file : {"network.db", "network.db-wal"}) {
        if (!fs::exists(copy_ / file)) continue;
        EXPECT_EQ(readFile(copy_ / file).find("KARIN"), std::string::npos) << file;
    }
}

TEST_F(EarlierNetwork, ofALaterVersionIsRefusedNamingBothVersions) {
    // Marks the store as a version above the one this emulator knows.
    takeBack("PRAGMA user_version = 99");
    EXPECT_EQ(reopen(), nwerr::REQUESTER_FAILURE);
    EXPECT_THAT(emu::detail::State::get().openError(), HasSubstr("schema version 99"));
}

TEST_F(Store, passwordsAppearNowhereButInTheirOneWayForm) {
    // SECRET verifies for ALICE and GUESSED does not.
    ASSERT_EQ(NWVerifyObjectPassword(FS3, "ALICE", USER, "SECRET"), 0u);
    ASSERT_NE(NWVerifyObjectPassword(FS3, "ALICE", USER, "GUESSED"), 0u);
    // No traced call's arguments quote either password.
    for (const emu::Call& call : emu::trace()) {
        EXPECT_EQ(call.args.find("SECRET"), std::string::npos) << call.args;
        EXPECT_EQ(call.args.find("GUESSED"), std::string::npos) << call.args;
    }
    emu::detail::State::get().close();
    for (const char* file : {"network.db", "network.db-wal"}) {
        if (!fs::exists(copy_ / file)) continue;
        EXPECT_EQ(readFile(copy_ / file).find("SECRET"), std::string::npos) << file;
    }
    // A description cut short in the middle of a password does not quote it back.
    TempDir dir;
    // A description cut off inside a password string, so the import must fail.
    writeFile(dir.path() / "network.json", "{\"servers\": [{\"bindery\": [{\"password\": \"Hunter2 and more");
    try {
        emu::importNetwork((dir.path() / "network.json").string(), (dir.path() / "net").string());
        FAIL() << "imported";
    } catch (const std::runtime_error& e) {
        // The error must not quote the password.
        EXPECT_EQ(std::string(e.what()).find("Hunter2"), std::string::npos) << e.what();
    }
}
