// The bindery: object lists, groups and members, equivalence, names, IDs and passwords.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// Each case runs the kavel program against the network. slist shows the four file servers with
// their IDs and leaves out PS1. nlist takes a type by name in any case, by number or by 0x code,
// and prints IDs as eight hex digits. id without a type reports the first type found, so HYBRID is
// a print server unless --type asks for fileserver. The quiet no cases expect 1 where the others
// expect 0. passcheck reads the password from standard input, and an empty line is BOB's valid
// password.
INSTANTIATE_TEST_SUITE_P(
    Bindery, KavelCommand,
    ::testing::Values(
        Case{"slist",
             {"slist"},
             0,
             {"FS3 04000001", "FS4A 04000002", "FS4B 04000003", "HYBRID 04000010"},
             {"PS1 07000001"}},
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
        Case{"members_include_the_asker", {"members", "staff"}, 0, {"Member", "ALICE", "BOB", "SUPERVISOR"}},
        Case{"members_over_two_segments", {"members", "everyone"}, 0, {"ALICE", "CAROL", "DAVE01", "DAVE40"}, {""}},
        Case{"members_on_another_server", {"members", "everyone", "-S", "fs4a"}, 0, {"ADMIN"}, {"ALICE"}},
        Case{"no_header", {"members", "staff", "--no-header"}, 0, {"ALICE"}, {"Member"}},
        Case{"groups", {"groups", "alice"}, 0, {"Group", "EVERYONE", "STAFF"}},
        Case{"groups_of_one", {"groups", "carol"}, 0, {"EVERYONE"}, {"STAFF"}},
        Case{"equiv_yes",
             {"equiv", "alice", "staff"},
             0,
             {"User ALICE", "Equivalent to STAFF", "Security equivalent yes"}},
        Case{"equiv_no", {"equiv", "carol", "staff"}, 0, {"Security equivalent no"}},
        Case{"ismember_yes", {"ismember", "bob", "staff"}, 0, {"User BOB", "Group STAFF", "Member yes"}},
        Case{"ismember_no", {"ismember", "carol", "staff"}, 0, {"Member no"}},
        Case{"ismember_quiet_yes", {"ismember", "-q", "bob", "staff"}, 0, {}, {"Member yes"}},
        Case{"ismember_quiet_no", {"ismember", "--quiet", "carol", "staff"}, 1, {}, {}, ""},
        Case{"equiv_quiet_no", {"equiv", "-q", "carol", "staff"}, 1, {}, {}, ""},
        Case{"passcheck_wrong_is_no", {"passcheck", "alice"}, 0, {"Password valid no"}, {}, {}, "guess\n"},
        Case{"passcheck_quiet_no", {"passcheck", "-q", "alice"}, 1, {}, {}, "", "guess\n"},
        Case{"fullname", {"fullname", "bob"}, 0, {"Name BOB", "Full name Bob Baker"}},
        Case{"fullname_none_stored", {"fullname", "carol"}, 0, {"Full name CAROL"}},
        Case{"id_user", {"id", "guest"}, 0, {"Name GUEST", "Object ID 00000100", "Type user"}},
        Case{"id_first_type_wins", {"id", "hybrid"}, 0, {"Object ID 07000002", "Type printserver"}},
        Case{"id_by_type", {"id", "hybrid", "--type", "fileserver"}, 0, {"Object ID 04000010", "Type fileserver"}},
        Case{"id_by_code", {"id", "laser_q", "-t", "0x0300"}, 0, {"Object ID 03000001", "Type printq"}},
        Case{"id_by_number", {"id", "hybrid", "-t", "4"}, 0, {"Object ID 04000010", "Type fileserver"}},
        Case{"nlist_by_number", {"nlist", "3"}, 0, {"03000001 LASER_Q"}},
        Case{"nlist_by_code", {"nlist", "0x0700"}, 0, {"07000001 PS1"}},
        Case{"nlist_type_of_any_table_name", {"nlist", "jobserver"}, 0, {"Object ID Name"}},
        Case{"slist_of_another_server", {"slist", "--server", "fs4a"}, 0, {"Server Object ID"}},
        Case{"passcheck_from_stdin",
             {"passcheck", "alice"},
             0,
             {"User ALICE", "Password valid yes"},
             {},
             {},
             "secret\n"},
        Case{"passcheck_empty_password", {"passcheck", "bob"}, 0, {"Password valid yes"}, {}, {}, "\n"}),
    caseName);

// The same commands with --json; each expected pair is a JSON pointer into the output and the
// value found there, with answers as true or false and IDs as eight-digit hex strings.
INSTANTIATE_TEST_SUITE_P(
    BinderyJson, KavelCommand,
    ::testing::Values(
        Case{"nlist",
             {"nlist", "printq", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/0/objectId", "03000001"}, {"/0/name", "LASER_Q"}}},
        Case{"members", {"members", "staff", "--json"}, 0, {}, {}, {}, {}, {{"/0/name", "ALICE"}}},
        Case{"ismember",
             {"ismember", "carol", "staff", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/name", "CAROL"}, {"/group", "STAFF"}, {"/answer", false}}},
        Case{"equiv", {"equiv", "alice", "staff", "--json"}, 0, {}, {}, {}, {}, {{"/answer", true}}},
        Case{"slist", {"slist", "--json"}, 0, {}, {}, {}, {}, {{"/0/server", "FS3"}, {"/0/objectId", "04000001"}}},
        Case{"id", {"id", "bob", "--json"}, 0, {}, {}, {}, {}, {{"/objectId", "01000002"}, {"/type", "user"}}}),
    caseName);

// Failures name the object and the server and give the client's code in hex, 89FC for an unknown
// object. The quiet equiv with an unknown object expects 3, apart from the 1 of a plain no, and a
// failure under --json carries the code as a JSON field.
INSTANTIATE_TEST_SUITE_P(
    BinderyFailures, KavelCommand,
    ::testing::Values(
        Case{"members_unknown_group", {"members", "nosuch"}, 1, {}, {}, "kavel: no group NOSUCH on FS3 (89FC)"},
        Case{"members_of_a_user", {"members", "alice"}, 1, {}, {}, "kavel: ALICE is a user, not a group"},
        Case{"groups_unknown_user", {"groups", "nosuch"}, 1, {}, {}, "no user NOSUCH on FS3 (89FC)"},
        Case{"groups_of_a_group", {"groups", "everyone"}, 1, {}, {}, "EVERYONE is a group, not a user"},
        Case{"equiv_unknown_user", {"equiv", "nosuch", "staff"}, 1, {}, {}, "no user NOSUCH on FS3 (89FC)"},
        Case{"equiv_unknown_other", {"equiv", "alice", "nosuch"}, 1, {}, {}, "no object NOSUCH on FS3 (89FC)"},
        Case{"equiv_unknown_other_quiet", {"equiv", "-q", "alice", "nosuch"}, 3, {}, {}, "no object NOSUCH"},
        Case{"ismember_unknown_group", {"ismember", "alice", "nosuch"}, 1, {}, {}, "no group NOSUCH on FS3 (89FC)"},
        Case{"ismember_unknown_user", {"ismember", "nosuch", "everyone"}, 1, {}, {}, "no user NOSUCH on FS3 (89FC)"},
        Case{"fullname_unknown", {"fullname", "nosuch"}, 1, {}, {}, "no object NOSUCH on FS3 (89FC)"},
        Case{"id_unknown", {"id", "nosuch"}, 1, {}, {}, "no object NOSUCH on FS3 (89FC)"},
        Case{"id_wrong_type", {"id", "alice", "--type", "group"}, 1, {}, {}, "ALICE is a user, not a group"},
        Case{"passcheck_unknown", {"passcheck", "nosuch"}, 1, {}, {}, "no object NOSUCH on FS3 (89FC)", "x\n"},
        Case{"unknown_server", {"members", "staff", "-S", "nosuch"}, 1, {}, {}, "no connection to server NOSUCH"},
        Case{"failure_prints_no_json", {"members", "nosuch", "--json"}, 1, {}, {}, "\"code\":\"89FC\""}),
    caseName);

// Reads the terminal's side until text has shown or the child has closed it.
std::string readTerminal(int master, const std::string& until = {}) {
    std::string seen;
    // Polls only for input on the master side.
    pollfd fd{master, POLLIN, 0};
    // A guard against a child that waits for ever, not a measure of speed.
    while (poll(&fd, 1, 20000) > 0) {
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        // A read that returns 0 or less, as happens once the child's side has closed, ends the
        // loop.
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        // With until set, the loop returns as soon as that text is seen so the caller can answer a
        // prompt; with it empty, reading goes on until the child closes the terminal or poll times
        // out.
        if (!until.empty() && seen.find(until) != std::string::npos) break;
    }
    return seen;
}

TEST_F(KavelCli, passwordTypedAtTheTerminalIsNotEchoed) {
    int master = -1;
    const std::string network = network_.string();
    // forkpty gives the child a pseudo-terminal as its standard streams and controlling terminal,
    // so passcheck prompts and handles echo as it would on a real terminal, while the parent keeps
    // the master side.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child replaces itself with the program and asks for alice's password, with no
        // password on the command line.
        execl(KAVEL_EXE, KAVEL_EXE, "--network", network.c_str(), "passcheck", "alice", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit ends the child without running exit handlers or
        // flushing buffers shared with the parent.
        _exit(127);
    }
    // Waits for the prompt before typing, so the password arrives after the program has set up the
    // terminal.
    std::string screen = readTerminal(master, "Password: ");
    ASSERT_NE(screen.find("Password: "), std::string::npos) << screen;
    // Seven bytes: the password and the newline that ends it.
    ASSERT_EQ(write(master, "secret\n", 7), 7);
    screen += readTerminal(master);
    int status = 0;
    // Waiting for the child first means the terminal settings read next are the ones it left
    // behind.
    waitpid(pid, &status, 0);
    // The terminal echoes again for whatever runs next (the master side reads the terminal's settings).
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    // ECHO is set again once the program has exited.
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    EXPECT_NE(screen.find("Password valid"), std::string::npos) << screen;
    // The typed text must never appear in what the terminal showed.
    EXPECT_EQ(screen.find("secret"), std::string::npos) << "the password was echoed:\n" << screen;
}

}  // namespace
}  // namespace kavel_cli_test
