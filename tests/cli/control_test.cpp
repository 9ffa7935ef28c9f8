// The drive and server-control commands: map, ncopy, openfiles, fileusers, attach, login, logout, nlm, ncf,
// mount, dismount, set, logins, clear, down, server up and semaphore. The small network's primary connection
// is ALICE on FS3, who has no console rights; the sequences that need them log in as SUPERVISOR first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// Case fields go in order name, args, status, lines, absent, error, input, fields, so the two
// empty braces skip lines and absent to reach error. Status 2 cases are usage errors and so also
// prove network.json unchanged; status 1 cases fail while running and must name the text or the
// parenthesised hex code given.
INSTANTIATE_TEST_SUITE_P(
    Drives, KavelCommand,
    ::testing::Values(
        Case{"map_show",
             {"map"},
             0,
             {"A: [Local Device]", "B: [Unknown]", "D: [CD-ROM Drive]", "F: FS3//SYS:", "G: [Free Net Device]",
              "Z: FS3//SYS:PUBLIC"}},
        Case{"map_next", {"map", "next"}, 0, {"Next free drive G:"}},
        Case{"map_bad_letter", {"map", "1:", "SYS:"}, 2, {}, {}, "not a drive letter"},
        Case{"map_missing_path", {"map", "G:"}, 2, {}, {}, "give the path"},
        Case{"map_unknown_volume", {"map", "G:", "NOSUCH:"}, 1, {}, {}, "cannot map G: to NOSUCH: (8998"},
        Case{"map_del_unmapped", {"map", "del", "G:"}, 1, {}, {}, "(8805"},
        Case{"openfiles", {"openfiles", "5"}, 0, {"SYS:PUBLIC\\README.TXT 1"}},
        Case{"openfiles_bad_number", {"openfiles", "0"}, 2, {}, {}, "connection number"},
        Case{"fileusers", {"fileusers", "sys:public\\readme.txt"}, 0, {"[5] BOB"}},
        Case{"fileusers_none", {"fileusers", "SYS:LOGIN\\LOGIN.TXT"}, 0, {"[0] None"}},
        Case{"fileusers_missing", {"fileusers", "SYS:PUBLIC\\NOPE.TXT"}, 1, {}, {}, "(89FF"},
        Case{"ncopy_missing", {"ncopy", "F:\\PUBLIC\\NOPE.TXT", "F:\\PUBLIC\\X.TXT"}, 1, {}, {}, "no file"},
        Case{"ncopy_onto_existing_unconfirmed",
             {"ncopy", "F:\\PUBLIC\\README.TXT", "F:\\LOGIN\\LOGIN.TXT"},
             1,
             {},
             {},
             "not confirmed"}),
    caseName);

// These cases leave the text checks empty and give JSON pointers instead: "/5/drive" is element 5
// of the top-level array, counted from 0, and nullptr expects a JSON null, as for a free drive's
// server.
INSTANTIATE_TEST_SUITE_P(
    DrivesJson, KavelCommand,
    ::testing::Values(Case{"map_show",
                           {"map", "--json"},
                           0,
                           {},
                           {},
                           {},
                           {},
                           {{"/3/kind", "cdrom"}, {"/5/drive", "F"}, {"/5/server", "FS3"}, {"/5/path", "SYS:"},
                            {"/6/kind", "free"}, {"/6/server", nullptr}}},
                      Case{"fileusers",
                           {"fileusers", "SYS:PUBLIC\\README.TXT", "--json"},
                           0,
                           {},
                           {},
                           {},
                           {},
                           {{"/0/connection", 5}, {"/0/user", "BOB"}}}),
    caseName);

// In login_wrong_password the seventh field sends "WRONG\n" as the password; login_no_password
// sends nothing, so the child reads end-of-file at once and the run counts as a usage error. The
// unconfirmed down and clear cases exit 1, while --dry-run reports the same target with "no" and
// exits 0.
INSTANTIATE_TEST_SUITE_P(
    Control, KavelCommand,
    ::testing::Values(
        Case{"nlm_list", {"nlm", "list"}, 0, {"1 MONITOR.NLM Console Monitor 1.75.0"}},
        Case{"nlm_info", {"nlm", "info", "monitor.nlm"}, 0, {"Version 1.75.0", "Released 1994-05-12"}},
        Case{"nlm_info_not_loaded", {"nlm", "info", "REMOTE.NLM"}, 1, {}, {}, "REMOTE.NLM is not loaded on FS3"},
        Case{"logins_bad_action", {"logins", "maybe"}, 2, {}, {}, "ACTION"},
        Case{"down_unconfirmed", {"down"}, 1, {}, {}, "not confirmed; FS3 left running"},
        Case{"down_dry_run", {"down", "--dry-run"}, 0, {"Server FS3", "Down no"}},
        Case{"clear_unconfirmed", {"clear", "5"}, 1, {}, {}, "not confirmed; connection 5 (BOB) on FS3"},
        Case{"clear_dry_run", {"clear", "5", "--dry-run"}, 0, {"User BOB", "Cleared no"}},
        Case{"attach", {"attach", "fs4b"}, 0, {"Server FS4B", "Already attached no"}},
        Case{"attach_unknown", {"attach", "NOSUCH"}, 1, {}, {}, "cannot attach to NOSUCH"},
        Case{"login_wrong_password", {"login", "FS3", "ALICE"}, 1, {}, {}, "(89FF", "WRONG\n"},
        Case{"login_no_password", {"login", "FS3", "ALICE"}, 2, {}, {}, "no password"},
        Case{"logout_not_attached", {"logout", "FS4B"}, 1, {}, {}, "not attached to FS4B"},
        Case{"semaphore_open", {"semaphore", "open", "lock", "--value", "1"}, 0,
             {"Semaphore LOCK", "Value 1", "Open count 1"}},
        Case{"semaphore_unknown_handle", {"semaphore", "examine", "77"}, 1, {}, {}, "cannot examine semaphore 77"}),
    caseName);

// The empty line on standard input is BOB's empty password; every later run in this test uses the
// same network copy, so it comes after this login.
TEST_F(KavelCli, withoutConsoleRightsTheServerIsLeftAlone) {
    // ALICE is one of FS3's console operators; BOB, whose password is empty, is not.
    ASSERT_EQ(kavel({"login", "FS3", "BOB"}, "\n").status, 0);
    // A local table pairing each refused command with a fragment its error message must contain.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {{{"nlm", "load", "SYS:SYSTEM\\REMOTE.NLM"}, "(89C6"},
                   {{"logins", "disable"}, "did not disable logins"},
                   {{"set", "Maximum Packet Receive Buffers", "300"}, "(89C6"}};
    // Every refused command must exit 1; r.args[0] labels which one failed.
    for (const auto& r : refused) {
        const Outcome o = kavel(r.args);
        EXPECT_EQ(o.status, 1) << r.args[0];
        EXPECT_NE(o.err.find(r.error), std::string::npos) << o.err;
    }
    // Afterwards the module list is unchanged and REMOTE.NLM is still not loaded, so the refused
    // load left nothing behind.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"nlm", "list"}).out), "1 MONITOR.NLM Console Monitor 1.75.0"));
    EXPECT_EQ(kavel({"nlm", "info", "REMOTE.NLM"}).status, 1);
}

// Each kavel() call is a separate process on the same copy, so the mapping must be kept in the
// network's files between runs.
TEST_F(KavelCli, mappingMadeByOneRunIsSeenByTheNext) {
    ASSERT_EQ(kavel({"map", "g:", "SYS:LOGIN"}).status, 0);
    // The drive given in lower case ("g:") is listed in upper case.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"map"}).out), "G: FS3//SYS:LOGIN"));
    // With G: taken, the next free drive moves on to H:.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"map", "next"}).out), "Next free drive H:"));
    ASSERT_EQ(kavel({"map", "del", "G:"}).status, 0);
    // Deleting the mapping returns G: to a free network drive.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"map"}).out), "G: [Free Net Device]"));
}

// Compares the files on disk under volumes/FS3/SYS/PUBLIC; map_show has Z: at FS3//SYS:PUBLIC, so
// Z:\COPY.TXT lands next to README.TXT.
TEST_F(KavelCli, ncopyCopiesOnTheServer) {
    const Outcome copy = kavel({"ncopy", "F:\\PUBLIC\\README.TXT", "Z:\\COPY.TXT"});
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(readFile(network_ / "volumes" / "FS3" / "SYS" / "PUBLIC" / "COPY.TXT"),
              readFile(network_ / "volumes" / "FS3" / "SYS" / "PUBLIC" / "README.TXT"));
    // Onto itself it refuses, and the file stays whole.
    const std::string before = readFile(network_ / "volumes" / "FS3" / "SYS" / "PUBLIC" / "README.TXT");
    // Z:\README.TXT and F:\PUBLIC\README.TXT name the same file through two drives; even with
    // --yes the copy exits 1.
    EXPECT_EQ(kavel({"ncopy", "Z:\\README.TXT", "F:\\PUBLIC\\README.TXT", "--yes"}).status, 1);
    // The refused copy must not have truncated or rewritten the source.
    EXPECT_EQ(readFile(network_ / "volumes" / "FS3" / "SYS" / "PUBLIC" / "README.TXT"), before);
}

// The password comes on standard input and must not be echoed back on standard output.
TEST_F(KavelCli, supervisorControlsTheServer) {
    const Outcome login = kavel({"login", "FS3", "SUPERVISOR"}, "NETWARE\n");
    ASSERT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(login.out.find("NETWARE"), std::string::npos);

    // Unloading makes info on the module fail; loading REMOTE.NLM makes info find it under its
    // long name.
    EXPECT_EQ(kavel({"nlm", "unload", "SYS:SYSTEM\\MONITOR.NLM"}).status, 0);
    EXPECT_EQ(kavel({"nlm", "info", "MONITOR.NLM"}).status, 1);
    EXPECT_EQ(kavel({"nlm", "load", "SYS:SYSTEM\\REMOTE.NLM"}).status, 0);
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"nlm", "info", "remote.nlm"}).out), "Name Remote Console"));

    const Outcome ncf = kavel({"ncf", "SYS:SYSTEM\\TEST.NCF"});
    EXPECT_EQ(ncf.status, 0) << ncf.err;
    EXPECT_EQ(kavel({"map", "G:", "VOL1:"}).status, 1);  // dismounted by the file
    // Remounting VOL1 lets the same map command that just failed succeed.
    EXPECT_EQ(kavel({"mount", "vol1"}).status, 0);
    EXPECT_EQ(kavel({"map", "G:", "VOL1:"}).status, 0);

    // A numeric value is taken and shown back; the text "many" is refused with status 1 and the
    // parenthesised code in the message.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"set", "Maximum Packet Receive Buffers", "300"}).out), "Value 300"));
    const Outcome text = kavel({"set", "Maximum Packet Receive Buffers", "many"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("(8836"), std::string::npos) << text.err;

    // The disabled state is seen by a separate run through login-status, then logins are enabled
    // again.
    EXPECT_EQ(kavel({"logins", "disable"}).status, 0);
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"server", "login-status"}).out), "Logins enabled no"));
    EXPECT_EQ(kavel({"logins", "enable"}).status, 0);

    // Clearing connection 5 (BOB, who holds README.TXT open in the openfiles case) with --yes
    // leaves the file with no users.
    const Outcome clear = kavel({"clear", "5", "--yes"});
    EXPECT_EQ(clear.status, 0) << clear.err;
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"fileusers", "SYS:PUBLIC\\README.TXT"}).out), "[0] None"));
}

// Once down, FS4A answers info with status 1 until server up brings it back.
TEST_F(KavelCli, serverBroughtDownAnswersAgainOnceUp) {
    ASSERT_EQ(kavel({"down", "-S", "FS4A", "--yes"}).status, 0);
    EXPECT_EQ(kavel({"server", "info", "FS4A"}).status, 1);
    const Outcome up = kavel({"server", "up", "FS4A"});
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(kavel({"server", "info", "FS4A"}).status, 0);
    // The help text of server up must mention that it works on the emulated network only.
    const Outcome help = kavel({"server", "up", "--help"});
    EXPECT_NE(help.out.find("emulated network only"), std::string::npos) << help.out;
}

// Asking for info on FS4B, which is not attached, must not leave a connection to it: no "FS4B 1"
// row and no FS4B anywhere in the servers output.
TEST_F(KavelCli, serverInfoOfAServerNotAttachedLeavesNoConnection) {
    ASSERT_EQ(kavel({"server", "info", "FS4B"}).status, 0);
    EXPECT_FALSE(hasLine(normalisedLines(kavel({"servers"}).out), "FS4B 1"));
    EXPECT_EQ(kavel({"servers"}).out.find("FS4B"), std::string::npos);
}

TEST_F(KavelCli, semaphoreHandleLastsFromRunToRun) {
    const Outcome open = kavel({"semaphore", "open", "JOB", "--value", "1", "--json"});
    ASSERT_EQ(open.status, 0) << open.err;
    // The handle is read from the JSON answer and turned back into text for later command lines.
    const std::string handle = std::to_string(json::parse(open.out).at("handle").get<std::uint32_t>());
    // Waiting with --count 2 on a semaphore opened with value 1 fails with status 1 and the
    // parenthesised code.
    const Outcome waits = kavel({"semaphore", "wait", handle, "--count", "2"});
    EXPECT_EQ(waits.status, 1);
    EXPECT_NE(waits.err.find("(89FE"), std::string::npos) << waits.err;
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"semaphore", "examine", handle}).out), "Value 0"));
    // After close the same handle is no longer found, so examine exits 1.
    EXPECT_EQ(kavel({"semaphore", "close", handle}).status, 0);
    EXPECT_EQ(kavel({"semaphore", "examine", handle}).status, 1);
}

}  // namespace
}  // namespace kavel_cli_test
