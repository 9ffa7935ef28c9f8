// The network directory through the kavel tool, as a user meets it: import and export, several kavel
// processes changing one network at once, a store that cannot be written, and one that cannot be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The sample network every test imports; KAVEL_TEST_NETWORKS is supplied to the build, not defined
// here.
const fs::path SMALL = fs::path(KAVEL_TEST_NETWORKS) / "small";

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which is what
// finish reports when a child never created its output.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What one kavel run left behind. Status stays -1 when waiting for the process did not succeed.
struct Outcome {
    int status = -1;
    std::string out, err;
};

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X's in place, so the string then holds the name of a new, empty
        // directory for this test alone.
        std::string pattern = (fs::temp_directory_path() / "kavel-tool-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        net_ = dir_ / "net";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }

    // Starts kavel with args and input on standard input, output into files of its own; as user uid when given.
    pid_t start(const std::vector<std::string>& args, int id, uid_t uid = 0, const std::string& input = {}) {
        // Outputs of an earlier run with the same id are removed first, so a child that dies
        // before opening its own files leaves empty results rather than stale ones.
        for (const char* name : {"out", "err"}) fs::remove(dir_ / (name + std::to_string(id)));
        // The input is written before the fork, so the child finds it complete.
        std::ofstream(dir_ / ("in" + std::to_string(id)), std::ios::binary) << input;
        const pid_t pid = ::fork();
        // Only the parent returns here, with the child's pid; everything below runs in the child
        // alone.
        if (pid != 0) return pid;
        ::alarm(60);  // a guard against a hang, not a measure of speed
        // The same number serves as group and user id. The group is set first because an ordinary
        // user may no longer change it after setuid, and any failure ends the child with status
        // 120.
        if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(120);
        const int in = ::open((dir_ / ("in" + std::to_string(id))).c_str(), O_RDONLY);
        const int out = ::open((dir_ / ("out" + std::to_string(id))).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open((dir_ / ("err" + std::to_string(id))).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // text owns the strings that argv points into and stays alive until execv, which needs a
        // null-ended array whose first entry is the program path.
        std::vector<std::string> text{KAVEL_EXE};
        text.insert(text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : text) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::unsetenv("KAVEL_NETWORK");
        ::execv(KAVEL_EXE, argv.data());
        ::_exit(127);
    }

    // Waits for the child that start launched under the same id and collects its output files. A
    // death by signal, such as the alarm, reads as 128 plus the signal number.
    Outcome finish(pid_t pid, int id) {
        Outcome r;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = readFile(dir_ / ("out" + std::to_string(id)));
        r.err = readFile(dir_ / ("err" + std::to_string(id)));
        return r;
    }

    // A single run, waited for at once, always under id 0.
    Outcome kavel(const std::vector<std::string>& args, uid_t uid = 0, const std::string& input = {}) {
        return finish(start(args, 0, uid, input), 0);
    }

    void importSmall() {
        const Outcome r = kavel({"network", "import", (SMALL / "network.json").string(), net_.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // parse throws when the output is not JSON, which fails the calling test at that point.
    ordered_json exported() {
        const Outcome r = kavel({"network", "export", net_.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return ordered_json::parse(r.out);
    }

    // Gives the size of the named server's console array. A server that is not listed gives 0, the
    // same as an empty console.
    static std::size_t consoleOf(const ordered_json& network, const std::string& server) {
        for (const auto& s : network["servers"])
            if (s["name"] == server) return s["console"].size();
        return 0;
    }

    fs::path dir_, net_;
};

}  // namespace

TEST_F(Tool, importAndExportGiveBackTheDescription) {
    importSmall();
    const Outcome out = kavel({"network", "export", net_.string()});
    ASSERT_EQ(out.status, 0) << out.err;
    // Both sides are parsed, so spacing in the output does not matter, only the content.
    EXPECT_EQ(ordered_json::parse(out.out), ordered_json::parse(readFile(SMALL / "network.json")));

    const Outcome who = kavel({"--network", net_.string(), "whoami"});
    EXPECT_EQ(who.status, 0) << who.err;
    EXPECT_THAT(who.out, HasSubstr("ALICE"));

    // To a file: a new one only.
    const fs::path file = dir_ / "copy.json";
    ASSERT_EQ(kavel({"network", "export", net_.string(), "--output", file.string()}).status, 0);
    EXPECT_EQ(readFile(file), out.out);
    // A second export to the same file is refused with status 1 and an error that names the file.
    const Outcome again = kavel({"network", "export", net_.string(), "--output", file.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr(file.string()));
}

TEST_F(Tool, importMakesTheFoldersOnTheWay) {
    // None of the three levels exists beforehand.
    const fs::path deep = dir_ / "sites" / "north" / "net";
    const Outcome r = kavel({"network", "import", (SMALL / "network.json").string(), deep.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kavel({"--network", deep.string(), "whoami"}).status, 0);
}

TEST_F(Tool, importLeavesAnOccupiedDirectoryAlone) {
    fs::create_directory(net_);
    std::ofstream(net_ / "mine.txt") << "keep";
    const Outcome r = kavel({"network", "import", (SMALL / "network.json").string(), net_.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(net_.string() + ": exists and is not empty"));
    // The refusal leaves the user's file as it was.
    EXPECT_EQ(readFile(net_ / "mine.txt"), "keep");
}

TEST_F(Tool, parallelChangesAreAllKept) {
    importSmall();
    // 4 processes in each of 6 rounds, so 24 messages must reach the console.
    constexpr int PROCESSES = 4, ROUNDS = 6;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<pid_t> running;
        // Every process of a round is started before any is waited for, so they run at the same
        // time. Ids 0 to 3 return each round, and start clears their old output.
        for (int p = 0; p < PROCESSES; ++p)
            running.push_back(start({"--network", net_.string(), "send", "--console",
                                     "round " + std::to_string(round) + " from " + std::to_string(p)},
                                    p));
        for (int p = 0; p < PROCESSES; ++p) {
            const Outcome r = finish(running[static_cast<std::size_t>(p)], p);
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
    // Each of the 24 sends must appear; a lost write would leave fewer.
    EXPECT_EQ(consoleOf(exported(), "FS3"), std::size_t{PROCESSES * ROUNDS});
}

TEST_F(Tool, aWaitingMessageIsShownByOneReaderOnly) {
    importSmall();
    ASSERT_EQ(kavel({"--network", net_.string(), "send", "--conn", "2", "just once"}).status, 0);
    constexpr int READERS = 4;
    std::vector<pid_t> running;
    // Every reader starts before any is collected, so they race for the one waiting message.
    for (int p = 0; p < READERS; ++p) running.push_back(start({"--network", net_.string(), "messages"}, p));
    int shown = 0;
    for (int p = 0; p < READERS; ++p) {
        const Outcome r = finish(running[static_cast<std::size_t>(p)], p);
        EXPECT_EQ(r.status, 0) << r.err;
        // The comparison yields 0 or 1, so this counts the readers whose output holds the message.
        shown += r.out.find("just once") != std::string::npos;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(Tool, aChangeThatCannotBeSavedFailsNamingTheReason) {
    importSmall();
    // An ordinary user, for whom a read-only file is read-only; the superuser writes anyway.
    const uid_t user = ::geteuid() == 0 ? 65534 : 0;
    // When the test runs as root, the network is handed to the other user and the directory is
    // opened to all, since mkdtemp makes it reachable by its creator only. Otherwise user stays 0
    // and kavel runs as the test's own user.
    if (user != 0) {
        fs::permissions(dir_, fs::perms::all);
        for (const auto& e : fs::recursive_directory_iterator(net_)) ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0);
        ASSERT_EQ(::chown(net_.c_str(), user, user), 0);
    }
    // Opened once before, so the log files beside the database are there for readers.
    ASSERT_EQ(kavel({"--network", net_.string(), "whoami"}, user).status, 0);
    // The owner keeps read access only, so reading the network still works and writing must fail.
    fs::permissions(net_ / "network.db", fs::perms::owner_read);

    const Outcome who = kavel({"--network", net_.string(), "whoami"}, user);
    EXPECT_EQ(who.status, 0) << who.err;
    // The send must fail with status 1, print nothing on standard output, and give an error naming
    // both the console and the database file.
    const Outcome send = kavel({"--network", net_.string(), "send", "--console", "lost?"}, user);
    EXPECT_EQ(send.status, 1);
    EXPECT_EQ(send.out, "");
    EXPECT_THAT(send.err, HasSubstr("the console of FS3 did not take the message (8983)"));
    EXPECT_THAT(send.err, HasSubstr("network.db: attempt to write a readonly database"));

    // Write access comes back so the export can open the network. FS3's console must still be
    // empty, so the failed send left nothing behind.
    fs::permissions(net_ / "network.db", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(consoleOf(exported(), "FS3"), 0u);
}

TEST_F(Tool, aNetworkThatCannotBeOpenedIsReportedOnceWithItsReason) {
    importSmall();
    // 8192 bytes of one letter replace the database, so the file exists but holds no database.
    std::ofstream(net_ / "network.db", std::ios::trunc) << std::string(8192, 'x');
    const Outcome r = kavel({"--network", net_.string(), "whoami"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr((net_ / "network.db").string() + ": file is not a database"));
    // The failure is reported as a network that cannot be opened, not as a missing entry point.
    EXPECT_THAT(r.err, Not(HasSubstr("no client entry point")));
    EXPECT_THAT(r.err, HasSubstr("kavel: the network at " + net_.string() + " cannot be opened"));
    // Said once, whatever the number of calls that found the network unavailable.
    EXPECT_EQ(r.err.find("file is not a database"), r.err.rfind("file is not a database"));
}

TEST_F(Tool, noPasswordIsEverShown) {
    importSmall();
    // The password reaches kavel on standard input, through the input file that start writes.
    const Outcome wrong = kavel({"--network", net_.string(), "passcheck", "alice"}, 0, "Wr0ngPassw0rd\n");
    // A wrong password is the answer "no", not a failure.
    EXPECT_EQ(wrong.status, 0) << wrong.err;
    EXPECT_THAT(wrong.out, HasSubstr("no"));
    // The typed password must not be echoed on either stream.
    EXPECT_THAT(wrong.out + wrong.err, Not(HasSubstr("Wr0ngPassw0rd")));
    const Outcome right = kavel({"--network", net_.string(), "passcheck", "alice"}, 0, "secret\n");
    EXPECT_EQ(right.status, 0) << right.err;
    // The upper-case form of the right password appears on neither stream.
    EXPECT_THAT(right.out + right.err, Not(HasSubstr("SECRET")));
    const Outcome out = kavel({"network", "export", net_.string()});
    // The export carries no password field and no form of the password.
    EXPECT_THAT(out.out, Not(HasSubstr("\"password\"")));
    EXPECT_THAT(out.out, Not(HasSubstr("SECRET")));
}
