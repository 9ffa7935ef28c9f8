// Runs the built kavel against a throw-away copy of the small network and checks what it prints, the exit
// status, and that bad input leaves the network as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The process environment, walked entry by entry by runKavel to build the child's environment.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Result of one kavel run: its exit status plus everything it wrote to standard output and
// standard error, collected in full.
struct Outcome {
    // The exit code, or 128 plus the signal number when the child was killed by a signal.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs kavel with args and input on standard input. The child gets this process's environment without
// KAVEL_NETWORK, so no case reaches a network other than its copy, and with the settings in env added.
Outcome runKavel(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env = {}) {
    std::vector<std::string> envText;
    // An inherited entry is dropped when it is KAVEL_NETWORK or shares its name with an entry of
    // env, comparing up to and including the '='. With env holding "KAVEL_CLIENT_DIR=/tmp/x", the
    // first 17 characters are compared, so an inherited "KAVEL_CLIENT_DIR=/old" is left out and no
    // name reaches the child twice.
    auto overridden = [&](const char* entry) {
        if (std::strncmp(entry, "KAVEL_NETWORK=", 14) == 0) return true;
        for (const auto& e : env)
            if (std::strncmp(entry, e.c_str(), e.find('=') + 1) == 0) return true;
        return false;
    };
    // Inherited entries come first and the given settings are appended after them.
    for (char** e = environ; *e != nullptr; ++e)
        if (!overridden(*e)) envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // envp and argv hold pointers into the strings of envText and argText, so those vectors must
    // not change until execve has run.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    // argv[0] is also the path handed to execve, which does not search PATH, so KAVEL_EXE has to
    // name the program file itself.
    std::vector<std::string> argText{KAVEL_EXE};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // in feeds the child's standard input; out and err carry its two output streams back to this
    // process.
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // After dup2 the child closes all six pipe descriptors; if it kept in[1] open, its own
    // standard input would never reach end of file, because a writer would still exist.
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit ends the copy at once without running the test
        // process's exit handlers or flushing its buffers a second time.
        _exit(127);
    }
    // The parent drops the child's ends; its own copies of out[1] and err[1] would otherwise keep
    // the reads below from ever seeing end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    Outcome run;
    std::size_t written = 0;
    int toChild = in[1];
    // With no input the child sees end of file on standard input at once; a negative fd makes poll
    // skip the third entry.
    if (input.empty()) {
        close(toChild);
        toChild = -1;
    } else {
        // Non-blocking writes return a partial count instead of stalling, so a child that fills
        // its output pipe before reading all its input cannot deadlock with this loop.
        fcntl(toChild, F_SETFL, O_NONBLOCK);
    }
    // Entry 0 is standard output, 1 is standard error, 2 is the child's standard input.
    std::vector<pollfd> fds = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
    // Ends once both output pipes reach end of file; the input pipe can still be open if the child
    // quit without reading it, and is closed after the loop.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // A timeout of -1 waits without limit; an interrupting signal retries, any other error
        // stops collecting.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            // A read of 0 at end of file, or -1 on error, closes that stream; a hang-up also sets
            // revents, so pending data is still read before the final 0 closes it.
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            // Without POLLOUT, revents can only report an error or hang-up on the write side,
            // which counts as a failed write of -1.
            const ssize_t n =
                (fds[2].revents & POLLOUT) != 0 ? write(fds[2].fd, input.data() + written, input.size() - written) : -1;
            if (n > 0) written += static_cast<std::size_t>(n);
            // The pipe closes on error or once every byte is out, which gives the child end of
            // file; for "secret\n" that happens when written reaches 7.
            if (n < 0 || written == input.size()) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    // Covers input the child never finished reading.
    if (fds[2].fd >= 0) close(fds[2].fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention: a child killed by signal 9 reports 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Reads the whole file as raw bytes, so comparing before and after sees any change at all.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Output lines with runs of blanks made one, so a case names a row's cells without the column widths.
std::vector<std::string> normalisedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string squeezed;
        for (char c : line) {
            // A blank is skipped at the start of the line or after another blank, so "         1
            // SUPERVISOR" becomes "1 SUPERVISOR"; only spaces are squeezed, tabs stay.
            if (c == ' ' && (squeezed.empty() || squeezed.back() == ' ')) continue;
            squeezed += c;
        }
        while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
        lines.push_back(squeezed);
    }
    return lines;
}

// Whole-line match only: "BOB" does not match "5 BOB", and "" matches only an empty output line.
bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& line : lines)
        if (line == wanted) return true;
    return false;
}

// A fresh copy of the small network per test, removed afterwards.
class KavelCli : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place and creates the directory, giving each test a unique
    // one; the ASSERT stops the test rather than letting it run without a copy.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kavel-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        network_ = pattern;
        // Copies the contents of the small network into the new empty directory, so tests only
        // ever change their copy.
        fs::copy(fs::path(KAVEL_TEST_NETWORKS) / "small", network_, fs::copy_options::recursive);
    }
    // The error_code overload keeps a failed removal from throwing out of teardown.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(network_, ignored);
    }

    // Puts --network ahead of the command so every run reads this test's copy; args is taken by
    // value, so the caller's list is left as it was.
    Outcome kavel(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--network", network_.string()});
        return runKavel(args, input);
    }
    // The copy's network.json as it stands now, used to show that a command left it unchanged.
    std::string networkFile() const { return readFile(network_ / "network.json"); }

    // Set by SetUp, under the system's temporary directory.
    fs::path network_;
};

// ---- one command per case

struct Case {
    // Both the suffix of the test's name and what failures print; gtest takes only letters, digits
    // and underscores here, and the name must be unique within one instantiation.
    const char* name;
    std::vector<std::string> args;
    // Expected exit status: 0 must leave standard error empty; any other value must print one
    // error line and nothing on standard output, and 2 must also leave the network file untouched.
    int status = 0;
    std::vector<std::string> lines = {};                    // rows that must be printed (blanks squeezed)
    std::vector<std::string> absent = {};                   // rows that must not be printed
    std::string error = {};                                 // the one line on standard error contains this
    std::string input = {};                                 // standard input
    std::vector<std::pair<std::string, json>> fields = {};  // with --json: pointer and value
};

// Lets gtest print a case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Parameterised form of KavelCli: each Case runs against its own fresh copy of the network.
class KavelCommand : public KavelCli, public ::testing::WithParamInterface<Case> {};

TEST_P(KavelCommand, printsWhatTheNetworkHolds) {
    const Case& c = GetParam();
    // Snapshot taken before the run, for the usage-error check further down.
    const std::string before = networkFile();
    const Outcome run = kavel(c.args, c.input);
    // Both streams are printed when the status differs, since either can explain it.
    EXPECT_EQ(run.status, c.status) << "stdout:\n" << run.out << "stderr:\n" << run.err;

    if (c.status == 0) {
        EXPECT_EQ(run.err, "");
    } else {
        // A failure or a usage error: one line naming what went wrong, nothing on standard output.
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("kavel: ")) << run.err;
        // Counting newlines proves a single terminated line: two lines, or one without its
        // newline, fail.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // An empty error text is found at position 0, so a case without one, like
        // server_without_subcommand, checks only the prefix and the line count.
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    if (c.status == 2) {
        // Only status 2 compares the file; cases with status 1 are not checked for changes.
        EXPECT_EQ(networkFile(), before) << "a usage error changed the network";
    }

    // Expected rows may appear anywhere in the output and in any order.
    const auto lines = normalisedLines(run.out);
    for (const auto& line : c.lines) EXPECT_TRUE(hasLine(lines, line)) << "missing: " << line << "\n" << run.out;
    for (const auto& line : c.absent) EXPECT_FALSE(hasLine(lines, line)) << "unexpected: " << line << "\n" << run.out;

    if (!c.fields.empty()) {
        const json doc = json::parse(run.out);  // throws, and so fails, unless stdout is one JSON document
        for (const auto& [pointer, value] : c.fields)
            EXPECT_EQ(doc.at(json::json_pointer(pointer)), value) << pointer << " in\n" << run.out;
    }
}

// 48 characters, one past the 47 that name_too_long expects to be refused; kLongMessage is
// likewise one past 127.
const std::string kLongName(48, 'N');
const std::string kLongMessage(128, 'm');

// The suite prefix keeps equal case names apart, so
// MainPaths/KavelCommand.printsWhatTheNetworkHolds/version and the Json one of the same case name
// are separate tests.
INSTANTIATE_TEST_SUITE_P(
    MainPaths, KavelCommand,
    ::testing::Values(
        Case{"version", {"version"}, 0, {"1.20 / 3.30 - 12 Aug 1997", "Network available yes", "Primary connection 1"}},
        Case{"whoami",
             {"whoami"},
             0,
             {"User ALICE", "Full name Alice Archer", "Server FS3", "Connection 2", "Object ID 01000001", "Type user",
              "Console operator yes", "Manager no"}},
        Case{"servers", {"servers"}, 0, {"Server Connection", "FS3 2", "FS4A 3"}},
        Case{"slist",
             {"slist"},
             0,
             {"FS3 04000001", "FS4A 04000002", "FS4B 04000003", "HYBRID 04000010"},
             {"PS1 07000001"}},
        Case{"userlist",
             {"userlist"},
             0,
             {"Connection User", "1 SUPERVISOR", "2 ALICE", "5 BOB", "7 BOB"},
             {"Not Logged In"}},
        Case{"userlist_all", {"userlist", "--all"}, 0, {"1 SUPERVISOR", "7 BOB", "Not Logged In"}},
        Case{"nlist_user",
             {"nlist", "user"},
             0,
             {"Object ID Name", "00000100 GUEST", "01000001 ALICE", "0100010A DAVE10"},
             {"02000002 STAFF"}},
        Case{"nlist_type_in_any_case",
             {"nlist", "GROUP"},
             0,
             {"02000001 EVERYONE", "02000002 STAFF"},
             {"01000001 ALICE"}},
        Case{"nlist_printserver", {"nlist", "printserver"}, 0, {"07000001 PS1", "07000002 HYBRID"}},
        Case{"nlist_printq", {"nlist", "printq"}, 0, {"03000001 LASER_Q"}},
        Case{"members_leave_out_self", {"members", "staff"}, 0, {"Member", "BOB", "SUPERVISOR"}, {"ALICE"}},
        Case{"members_with_self", {"members", "staff", "--with-self"}, 0, {"ALICE", "BOB", "SUPERVISOR"}},
        Case{"members_over_two_segments", {"members", "everyone"}, 0, {"CAROL", "DAVE01", "DAVE40"}, {"ALICE", ""}},
        Case{"groups", {"groups", "alice"}, 0, {"Group", "EVERYONE", "STAFF"}},
        Case{"groups_of_one", {"groups", "carol"}, 0, {"EVERYONE"}, {"STAFF"}},
        Case{"equiv_yes",
             {"equiv", "alice", "staff"},
             0,
             {"User ALICE", "Equivalent to STAFF", "Security equivalent yes"}},
        Case{"equiv_no", {"equiv", "carol", "staff"}, 0, {"Security equivalent no"}},
        Case{"ismember_yes", {"ismember", "bob", "staff"}, 0, {"User BOB", "Group STAFF", "Member yes"}},
        Case{"ismember_no", {"ismember", "carol", "staff"}, 0, {"Member no"}},
        Case{"fullname", {"fullname", "bob"}, 0, {"Name BOB", "Full name Bob Baker"}},
        Case{"fullname_none_stored", {"fullname", "carol"}, 0, {"Full name CAROL"}},
        Case{"id_user", {"id", "guest"}, 0, {"Name GUEST", "Object ID 00000100", "Type user"}},
        Case{"id_first_type_wins", {"id", "hybrid"}, 0, {"Object ID 07000002", "Type printserver"}},
        Case{"id_by_type", {"id", "hybrid", "--type", "fileserver"}, 0, {"Object ID 04000010", "Type fileserver"}},
        Case{"id_by_code", {"id", "laser_q", "-t", "0x0300"}, 0, {"Object ID 03000001", "Type printq"}},
        Case{"passcheck_from_stdin",
             {"passcheck", "alice"},
             0,
             {"User ALICE", "Password valid yes"},
             {},
             {},
             "secret\n"},
        Case{"passcheck_empty_password", {"passcheck", "bob"}, 0, {"Password valid yes"}, {}, {}, "\n"},
        Case{
            "send_to_user", {"send", "bob", "lunch at noon"}, 0, {"Sent to user", "User BOB", "Message lunch at noon"}},
        Case{"send_to_conn", {"send", "--conn", "5", "hello"}, 0, {"Sent to connection", "Connection 5"}},
        Case{"send_options_after_message", {"send", "hello", "--conn", "5"}, 0, {"Connection 5", "Message hello"}},
        Case{"send_to_console", {"send", "--console", "backup done"}, 0, {"Sent to console"}},
        Case{"messages_none", {"messages"}, 0, {"No message waiting."}},
        Case{"broadcasts", {"broadcasts"}, 0, {"Broadcasts on"}},
        Case{"conn_own",
             {"conn"},
             0,
             {"Connection 2", "Server FS3", "User ALICE", "Type user", "Address 0000ABCD00001B2C3D4E",
              "Login time 1998-03-02 08:15:00", "Requests 1201"}},
        Case{"conn_other", {"conn", "5"}, 0, {"Connection 5", "User BOB", "Address 0000ABCD00001B000005"}},
        Case{"conn_not_logged_in", {"conn", "4"}, 0, {"Connection 4", "User", "Type none"}},
        Case{"server_info",
             {"server", "info"},
             0,
             {"Server FS3", "Version 3.12", "Connections 20", "Peak 9", "Volumes 2", "SFT level 2", "TTS level 1",
              "Serial number 00012345"}},
        Case{"server_info_named",
             {"server", "info", "fs4a"},
             0,
             {"Server FS4A", "Version 4.11", "Connections 250", "Volumes 3"}},
        Case{"server_login_status", {"server", "login-status"}, 0, {"Logins enabled yes"}},
        Case{"server_cache", {"server", "cache"}, 0, {"Offset Value"}}),
    [](const auto& info) { return std::string(info.param.name); });

// These cases leave lines, absent, error and input empty to reach fields by position; a pointer
// such as "/0/name" reads the name of the first element of an array.
INSTANTIATE_TEST_SUITE_P(
    Json, KavelCommand,
    ::testing::Values(
        Case{"version",
             {"version", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/version", "1.20"}, {"/library", "3.30 - 12 Aug 1997"}, {"/network", true}, {"/primaryConnection", 1}}},
        Case{"global_flag_before_command",
             {"--json", "whoami"},
             0,
             {},
             {},
             {},
             {},
             {{"/name", "ALICE"},
              {"/connection", 2},
              {"/objectId", "01000001"},
              {"/consoleOperator", true},
              {"/manager", false}}},
        Case{"userlist",
             {"userlist", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/0/connection", 1}, {"/0/name", "SUPERVISOR"}, {"/3/connection", 7}, {"/3/name", "BOB"}}},
        Case{"userlist_unnumbered",
             {"userlist", "--all", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/2/connection", nullptr}, {"/2/name", "Not Logged In"}}},
        Case{"nlist",
             {"nlist", "printq", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/0/objectId", "03000001"}, {"/0/name", "LASER_Q"}}},
        Case{"members", {"members", "staff", "--with-self", "--json"}, 0, {}, {}, {}, {}, {{"/0/name", "ALICE"}}},
        Case{"ismember", {"ismember", "carol", "staff", "--json"}, 0, {}, {}, {}, {}, {{"/member", false}}},
        Case{"id", {"id", "bob", "--json"}, 0, {}, {}, {}, {}, {{"/objectId", "01000002"}, {"/type", "user"}}},
        Case{"messages", {"messages", "--json"}, 0, {}, {}, {}, {}, {{"/message", nullptr}}},
        Case{"conn", {"conn", "--json"}, 0, {}, {}, {}, {}, {{"/connection", 2}, {"/address", "0000ABCD00001B2C3D4E"}}},
        Case{"server_info",
             {"server", "info", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/version", "3.12"}, {"/maxConnections", 20}, {"/serialNumber", "00012345"}}},
        Case{
            "server_cache", {"server", "cache", "--json"}, 0, {}, {}, {}, {}, {{"/0/offset", 0}, {"/11/offset", 200}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each failure exits 1 with one error line naming what went wrong; failure_prints_no_json shows
// that --json does not move an error onto standard output.
INSTANTIATE_TEST_SUITE_P(
    Failures, KavelCommand,
    ::testing::Values(
        Case{"members_unknown_group", {"members", "nosuch"}, 1, {}, {}, "getObjNumber: 89FC no such object"},
        Case{"members_of_a_user", {"members", "alice"}, 1, {}, {}, "getObjNumber: 89FC no such object"},
        Case{"groups_unknown_user", {"groups", "nosuch"}, 1, {}, {}, "getObjNumber: 89FC no such object"},
        Case{"equiv_unknown_user", {"equiv", "nosuch", "staff"}, 1, {}, {}, "89FC no such object"},
        Case{"ismember_unknown_group", {"ismember", "alice", "nosuch"}, 1, {}, {}, "89FC no such object"},
        Case{"fullname_unknown", {"fullname", "nosuch"}, 1, {}, {}, "getObjType: 89FC no such object"},
        Case{"id_unknown", {"id", "nosuch"}, 1, {}, {}, "getObjType: 89FC no such object"},
        Case{"id_wrong_type", {"id", "alice", "--type", "group"}, 1, {}, {}, "getObjNumber: 89FC no such object"},
        Case{"passcheck_wrong", {"passcheck", "alice"}, 1, {}, {}, "nwPassCheck: 89FF", "guess\n"},
        Case{"send_not_logged_in", {"send", "carol", "hi"}, 1, {}, {}, "CAROL is not logged in"},
        Case{"send_unknown_user", {"send", "nosuch", "hi"}, 1, {}, {}, "89FC no such object"},
        Case{"send_refused", {"send", "--conn", "7", "hi"}, 1, {}, {}, "connection 7 did not accept"},
        Case{"conn_beyond_maximum", {"conn", "21"}, 1, {}, {}, "getConnectInfo: 89FD bad station number"},
        Case{"server_info_unknown", {"server", "info", "nosuch"}, 1, {}, {}, "getServerHandle: "},
        Case{"failure_prints_no_json", {"members", "nosuch", "--json"}, 1, {}, {}, "89FC no such object"}),
    [](const auto& info) { return std::string(info.param.name); });

// Usage errors exit 2 and must leave network.json byte for byte as it was; passcheck_no_input
// relies on runKavel closing standard input at once when input is empty.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, KavelCommand,
    ::testing::Values(
        Case{"no_command", {}, 2, {}, {}, "subcommand"},
        Case{"unknown_command", {"frobnicate"}, 2, {}, {}, "unknown command 'frobnicate'"},
        Case{"unknown_server_command", {"server", "uptime"}, 2, {}, {}, "unknown command 'server uptime'"},
        Case{"extra_argument", {"whoami", "bob"}, 2, {}, {}, "not expected: bob"},
        Case{"missing_argument", {"members"}, 2, {}, {}, "GROUP is required"},
        Case{"missing_type", {"nlist"}, 2, {}, {}, "TYPE is required"},
        Case{"unknown_type",
             {"nlist", "printers"},
             2,
             {},
             {},
             "unknown object type 'printers'; use one of: user, group"},
        Case{"unknown_id_type", {"id", "alice", "--type", "wizard"}, 2, {}, {}, "unknown object type 'wizard'"},
        Case{"empty_name", {"fullname", " "}, 2, {}, {}, "NAME must not be empty"},
        Case{"name_too_long", {"groups", kLongName}, 2, {}, {}, "longer than 47 characters"},
        Case{"conn_not_numeric", {"conn", "abc"}, 2, {}, {}, "not a connection number: 'abc'"},
        Case{"conn_zero", {"conn", "0"}, 2, {}, {}, "not a connection number"},
        Case{"conn_too_large", {"conn", "65536"}, 2, {}, {}, "not a connection number"},
        Case{"send_conn_not_numeric", {"send", "--conn", "five", "hi"}, 2, {}, {}, "not a connection number"},
        Case{"send_without_message", {"send", "bob"}, 2, {}, {}, "give the user and the message"},
        Case{"send_conn_two_words", {"send", "--conn", "5", "hello", "there"}, 2, {}, {}, "give only the message"},
        Case{"send_three_words", {"send", "bob", "hello", "there"}, 2, {}, {}, "not expected: there"},
        Case{"send_conn_and_console", {"send", "--conn", "5", "--console", "hi"}, 2, {}, {}, "excludes"},
        Case{"send_message_too_long", {"send", "bob", kLongMessage}, 2, {}, {}, "longer than 127 characters"},
        Case{"passcheck_no_input", {"passcheck", "alice"}, 2, {}, {}, "no password"},
        Case{"broadcasts_unknown_mode", {"broadcasts", "loud"}, 2, {}, {}, "unknown broadcast mode 'loud'"},
        Case{"server_without_subcommand", {"server"}, 2},
        Case{"date_unreadable", {"server", "time", "--set", "13/45/2001 10:00"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_not_a_date", {"server", "time", "--set", "tomorrow"}, 2, {}, {}, "unreadable date and time"},
        Case{"date_before_netware", {"server", "time", "--set", "1/1/1970 10:00"}, 2, {}, {}, "1980 to 2155"},
        Case{"date_beyond_the_year_byte", {"server", "time", "--set", "1/1/2156 10:00"}, 2, {}, {}, "not 2156"},
        Case{"network_missing", {"whoami", "--network", "no/such/directory"}, 2, {}, {}, "--network"},
        Case{"network_not_a_network", {"whoami", "--network", "."}, 2, {}, {}, "not a network directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what a command changes, read back by the next one

TEST_F(KavelCli, broadcastModeStaysAsSet) {
    // A mode to set and the row that must show it afterwards.
    struct Step {
        std::string mode;
        std::string shown;
    };
    // Ends with "ON", showing the mode name is taken in any case and leaving the copy at the mode
    // the broadcasts case reports, on.
    for (const auto& step : {Step{"off", "Broadcasts off"}, Step{"stored", "Broadcasts stored"},
                             Step{"server-only", "Broadcasts server-only"}, Step{"ON", "Broadcasts on"}}) {
        const Outcome set = kavel({"broadcasts", step.mode});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_TRUE(hasLine(normalisedLines(set.out), step.shown)) << set.out;
        // A separate run reads the mode back, so the setting must have been stored in the network
        // copy, not only printed.
        const Outcome shown = kavel({"broadcasts"});
        EXPECT_TRUE(hasLine(normalisedLines(shown.out), step.shown)) << step.mode << ": " << shown.out;
    }
}

TEST_F(KavelCli, serverClockTakesTheDateGiven) {
    // The date is read month first: "3/4/2001" is expected back as 2001-03-04.
    const Outcome set = kavel({"server", "time", "--set", "3/4/2001 10:20:30"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_NE(set.out.find("Server time"), std::string::npos) << set.out;
    // The check below stops at the tens digit of the minutes, so a read up to about nine and a
    // half minutes after 10:20:30 still matches.
    const Outcome shown = kavel({"server", "time", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The server's clock runs on from the moment it was set.
    EXPECT_TRUE(json::parse(shown.out).at("time").get<std::string>().starts_with("2001-03-04 10:2")) << shown.out;
}

TEST_F(KavelCli, messageToOwnConnectionWaitsUntilRead) {
    // Connection 2 is the caller's own (whoami reports ALICE on connection 2), so the message
    // waits there for messages.
    const Outcome sent = kavel({"send", "--conn", "2", "note to self"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    const Outcome read = kavel({"messages"});
    EXPECT_EQ(read.status, 0) << read.err;
    // messages prints only the waiting text and its newline, nothing more.
    EXPECT_EQ(read.out, "note to self\n");
}

TEST_F(KavelCli, messageRefusedByEveryConnectionOfTheUserFails) {
    // BOB takes messages on connection 5 only; once that one refuses too, nothing reaches him.
    json network = json::parse(networkFile());
    // Guards against the fixture losing FS3 or its connection 5, which would make the refusal
    // check meaningless.
    bool found = false;
    for (auto& server : network.at("servers"))
        if (server.at("name") == "FS3")
            for (auto& connection : server.at("connections"))
                if (connection.at("number") == 5) {
                    // Turns off message reception on the one connection of BOB that still accepted
                    // messages.
                    connection["broadcasts"] = "off";
                    found = true;
                }
    ASSERT_TRUE(found) << "the small network changed shape";
    // The temporary stream truncates, writes and closes by the end of this statement, so the next
    // kavel run reads the edited file; dump(1) indents by one blank.
    std::ofstream(network_ / "network.json", std::ios::binary | std::ios::trunc) << network.dump(1);

    const Outcome refused = kavel({"send", "bob", "second"});
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.err.find("no connection of BOB accepted the message"), std::string::npos) << refused.err;
}

// Reads the terminal's side until text has shown or the child has closed it.
std::string readTerminal(int master, const std::string& until = {}) {
    std::string seen;
    pollfd fd{master, POLLIN, 0};
    // A guard against a child that waits for ever, not a measure of speed.
    while (poll(&fd, 1, 20000) > 0) {
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        // Once the child's side of the terminal is closed, read returns 0 or fails, which ends the
        // loop with everything shown so far.
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        // Stops as soon as the wanted text appears, so the caller can answer a prompt while the
        // child waits.
        if (!until.empty() && seen.find(until) != std::string::npos) break;
    }
    return seen;
}

TEST_F(KavelCli, passwordTypedAtTheTerminalIsNotEchoed) {
    int master = -1;
    // Built before the fork so the child does nothing but exec.
    const std::string network = network_.string();
    // forkpty gives the child a pseudo-terminal as its standard streams, so kavel finds a terminal
    // and prompts on it instead of reading a piped password.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The variadic list must end with a null pointer of type char*.
        execl(KAVEL_EXE, KAVEL_EXE, "--network", network.c_str(), "passcheck", "alice", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen = readTerminal(master, "Password: ");
    ASSERT_NE(screen.find("Password: "), std::string::npos) << screen;
    // Seven bytes, the newline ending the typed line.
    ASSERT_EQ(write(master, "secret\n", 7), 7);
    screen += readTerminal(master);
    int status = 0;
    // Waiting first means kavel has exited, so the settings read next are the ones it left behind.
    waitpid(pid, &status, 0);
    // The terminal echoes again for whatever runs next (the master side reads the terminal's settings).
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    EXPECT_NE(screen.find("Password valid"), std::string::npos) << screen;
    // With echo on, the terminal would have sent the typed "secret" back through the master, so
    // its absence shows echo was off while the password was typed.
    EXPECT_EQ(screen.find("secret"), std::string::npos) << "the password was echoed:\n" << screen;
}

TEST_F(KavelCli, networkFromTheEnvironment) {
    // Calls runKavel directly, skipping the --network the fixture adds; runKavel drops any
    // inherited KAVEL_NETWORK and then appends this one.
    const Outcome run = runKavel({"whoami"}, {}, {"KAVEL_NETWORK=" + network_.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(hasLine(normalisedLines(run.out), "User ALICE")) << run.out;
}

TEST_F(KavelCli, withoutTheClientOnlyVersionAnswers) {
    // Inside the network copy so TearDown removes it too; the empty directory holds no client
    // library.
    const fs::path noClient = network_ / "no-client";
    fs::create_directory(noClient);
    const std::vector<std::string> env = {"KAVEL_CLIENT_DIR=" + noClient.string()};

    const Outcome version = runKavel({"--network", network_.string(), "version"}, {}, env);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "1.20 / 3.30 - 12 Aug 1997")) << version.out;
    // version still exits 0 and reports the network as unavailable.
    EXPECT_TRUE(hasLine(normalisedLines(version.out), "Network available no")) << version.out;

    const Outcome who = runKavel({"--network", network_.string(), "whoami"}, {}, env);
    EXPECT_EQ(who.status, 1);
    EXPECT_EQ(who.out, "");
    // whoami needs the client, so it fails with exit 1 and exactly this one line.
    EXPECT_EQ(who.err, "kavel: nwInit: network not available: FFFF client library not loaded\n");
}

TEST_F(KavelCli, columnsLineUp) {
    // The raw output is searched here, not squeezed lines, so widths count: numbers end under the
    // last letter of the ten-character heading, and two blanks come before each name.
    const Outcome run = kavel({"userlist"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Numbers are right-aligned under their heading, names start in one column.
    EXPECT_NE(run.out.find("Connection  User\n"
                           "         1  SUPERVISOR\n"
                           "         2  ALICE\n"),
              std::string::npos)
        << run.out;
}

TEST_F(KavelCli, helpOnEveryCommand) {
    // The empty command asks for top-level help; every command, each server subcommand included,
    // must mention the global options --json and --network.
    for (const std::vector<std::string>& command : {std::vector<std::string>{},
                                                    {"whoami"},
                                                    {"servers"},
                                                    {"slist"},
                                                    {"userlist"},
                                                    {"nlist"},
                                                    {"members"},
                                                    {"groups"},
                                                    {"equiv"},
                                                    {"ismember"},
                                                    {"fullname"},
                                                    {"id"},
                                                    {"passcheck"},
                                                    {"send"},
                                                    {"messages"},
                                                    {"broadcasts"},
                                                    {"conn"},
                                                    {"server"},
                                                    {"server", "info"},
                                                    {"server", "time"},
                                                    {"server", "login-status"},
                                                    {"server", "cache"},
                                                    {"preferred"},
                                                    {"version"}}) {
        // command is a const reference, so a copy takes the --help.
        auto args = command;
        args.push_back("--help");
        const Outcome run = kavel(args);
        // args.front() names the command on failure; for top-level help it is "--help" itself.
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_NE(run.out.find("--json"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--network"), std::string::npos) << run.out;
    }
}

TEST_F(KavelCli, preferredServerBecomesPrimary) {
    const Outcome set = kavel({"preferred", "fs4a"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(hasLine(normalisedLines(set.out), "Preferred server FS4A")) << set.out;
    const Outcome who = kavel({"whoami"});
    // The primary connection moves to FS4A, where the logged-in user is ADMIN rather than ALICE,
    // and the choice holds across separate runs.
    EXPECT_TRUE(hasLine(normalisedLines(who.out), "User ADMIN")) << who.out;
    EXPECT_TRUE(hasLine(normalisedLines(who.out), "Server FS4A")) << who.out;
}

}  // namespace
