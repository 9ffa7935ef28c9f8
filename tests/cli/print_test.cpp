// kavel's print commands: queues and their jobs, capture of the printer ports, printing a file; each run is
// a separate process, so what one changes the next one sees from the network's store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// The plain runs: each Case gives the arguments, the exit status the run must end with and lines
// its output must show. pqstat is given the queue in lower case and still finds LASER_Q. Job 2 is
// ALICE's paused letter with a user hold, and job 1 is BOB's waiting report. The dry run of job rm
// exits 0 and prints the job's line.
INSTANTIATE_TEST_SUITE_P(
    Print, KavelCommand,
    ::testing::Values(
        Case{"pqlist", {"pqlist"}, 0, {"Queue Server Jobs", "LASER_Q FS3 2"}},
        Case{"pqlist_other_server", {"pqlist", "FS4A"}, 0, {"Queue Server Jobs"}, {"LASER_Q FS3 2"}},
        Case{"pqstat", {"pqstat", "laser_q"}, 0,
             {"1 1 BOB Quarterly report 33 Waiting 1998-03-02 09:12:40",
              "2 2 ALICE Letter 28 Paused 1998-03-02 09:20:05"}},
        Case{"job_show", {"job", "show", "LASER_Q", "2"}, 0,
             {"Owner ALICE", "State Paused", "File LETTER.TXT", "Print after", "User hold yes"}},
        Case{"queue_users", {"queue", "users", "LASER_Q"}, 0, {"Name Type", "EVERYONE group"}},
        Case{"queue_operators", {"queue", "operators", "LASER_Q"}, 0, {"SUPERVISOR user"}},
        Case{"queue_servers", {"queue", "servers", "LASER_Q"}, 0, {"PS1 printserver"}},
        Case{"capture_show_all", {"capture", "show"}, 0, {"LPT1 no", "LPT2 no", "LPT3 no"}},
        Case{"job_rm_dry_run", {"job", "rm", "LASER_Q", "2", "--dry-run"}, 0, {"2 ALICE Letter no"}}),
    caseName);

// Each JSON case maps a JSON pointer into the parsed output to the value found there, so "/0/job"
// is the job field of the first array element. Job 1 has neither a target time nor a server
// servicing it, and both come out as null rather than being left out. Its entered time has the
// same form as in the text listing.
INSTANTIATE_TEST_SUITE_P(
    PrintJson, KavelCommand,
    ::testing::Values(
        Case{"pqstat", {"pqstat", "LASER_Q", "--json"}, 0, {}, {}, {}, {},
             {{"/0/job", 1}, {"/0/owner", "BOB"}, {"/1/state", "Paused"}, {"/1/position", 2}, {"/1/size", 28}}},
        Case{"job_show", {"job", "show", "LASER_Q", "1", "--json"}, 0, {}, {}, {}, {},
             {{"/target", nullptr}, {"/servicedBy", nullptr}, {"/autoStart", true}, {"/entered", "1998-03-02 09:12:40"}}},
        Case{"capture_show", {"capture", "show", "LPT2", "--json"}, 0, {}, {}, {}, {},
             {{"/0/port", "LPT2"}, {"/0/captured", false}, {"/0/queue", nullptr}}}),
    caseName);

// Status 1 is for what the network refuses, with its completion code in hex in parentheses. Status
// 2 is for a command line the tool rejects before asking the network. LPT0 is refused as a port
// name, but LPT4 passes as a name and only the network refuses it. The banner "thirteen char" is
// 13 bytes, one over the limit of 12. ALICE, the user of these runs, may not hold BOB's job 1.
// Without a terminal, job rm asks for --yes. Given jobs 2 and 9, it fails on the missing 9.
INSTANTIATE_TEST_SUITE_P(
    PrintFailures, KavelCommand,
    ::testing::Values(
        Case{"pqstat_no_queue", {"pqstat", "NO_SUCH_Q"}, 1, {}, {},
             "no print queue NO_SUCH_Q on FS3 (89FC)"},
        Case{"job_show_no_job", {"job", "show", "LASER_Q", "9"}, 1, {}, {}, "no job 9 in LASER_Q (89D5)"},
        Case{"job_not_a_number", {"job", "show", "LASER_Q", "two"}, 2, {}, {}, "not a job number: 'two'"},
        Case{"job_hold_not_owner", {"job", "hold", "LASER_Q", "1"}, 1, {}, {},
             "was not changed (89D6)"},
        Case{"job_rm_without_terminal", {"job", "rm", "LASER_Q", "2"}, 2, {}, {}, "only with --yes"},
        Case{"job_rm_missing_job", {"job", "rm", "LASER_Q", "2", "9", "--yes"}, 1, {}, {}, "no job 9"},
        Case{"capture_bad_port", {"capture", "LPT0", "LASER_Q"}, 2, {}, {}, "not a printer port: 'LPT0'"},
        Case{"capture_port_beyond", {"capture", "LPT4", "LASER_Q"}, 1, {}, {}, "(8836)"},
        Case{"capture_long_banner", {"capture", "LPT1", "LASER_Q", "--banner", "thirteen char"}, 2, {}, {},
             "at most 12"},
        Case{"capture_no_queue", {"capture", "LPT1"}, 2, {}, {}, "capture LPTn QUEUE"},
        Case{"endcap_not_captured", {"endcap", "LPT1"}, 1, {}, {}, "LPT1 is not captured"},
        Case{"nprint_no_file", {"nprint", "no-such-file.txt", "LASER_Q"}, 2, {}, {}, "no file to print"}),
    caseName);

// Turns standard output into lines of the same form the Case tables use, for hasLine to search.
std::vector<std::string> lines(const Outcome& run) { return normalisedLines(run.out); }

TEST_F(KavelCli, movingHoldingAndRemovingJobs) {
    // Job 2 starts at position 2 behind job 1; moving it to position 1 puts it ahead.
    const Outcome moved = kavel({"job", "move", "LASER_Q", "2", "1"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_TRUE(hasLine(lines(moved), "Position 1")) << moved.out;

    // Release takes away the user hold, so the job goes from Paused to Waiting.
    const Outcome released = kavel({"job", "release", "LASER_Q", "2"});
    ASSERT_EQ(released.status, 0) << released.err;
    EXPECT_TRUE(hasLine(lines(released), "State Waiting")) << released.out;
    // Released as it was read: still to print as soon as possible.
    const Outcome shown = kavel({"job", "show", "LASER_Q", "2", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(json::parse(shown.out)["target"], nullptr) << shown.out;

    // --yes is needed because these runs have no terminal to confirm on, as the
    // job_rm_without_terminal case shows.
    const Outcome removed = kavel({"job", "rm", "LASER_Q", "2", "--yes"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    const Outcome after = kavel({"pqstat", "LASER_Q", "--json"});
    const json jobs = json::parse(after.out);
    // After the move, the order was job 2 then job 1. Removing job 2 leaves job 1 alone and back
    // at position 1.
    ASSERT_EQ(jobs.size(), 1u) << after.out;
    EXPECT_EQ(jobs[0]["job"], 1);
    EXPECT_EQ(jobs[0]["position"], 1);
}

TEST_F(KavelCli, captureLastsUntilEnded) {
    // The port is typed in lower case. The form is given in lower case and read back upper-cased
    // as INVOICE. The banner ACCT is within the 12-byte limit.
    const Outcome started =
        kavel({"capture", "lpt2", "LASER_Q", "--copies", "3", "--tabs", "8", "--form", "invoice", "--banner", "ACCT"});
    ASSERT_EQ(started.status, 0) << started.err;
    const Outcome shown = kavel({"capture", "show", "LPT2", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const json port = json::parse(shown.out)[0];
    EXPECT_EQ(port["captured"], true);
    EXPECT_EQ(port["queue"], "LASER_Q");
    // The queue was named without a server, so it is found on FS3, the server the runs use unless
    // told otherwise.
    EXPECT_EQ(port["server"], "FS3");
    EXPECT_EQ(port["copies"], 3);
    EXPECT_EQ(port["tabs"], 8);
    EXPECT_EQ(port["form"], "INVOICE");
    EXPECT_EQ(port["banner"], "ACCT");

    // Ending the capture succeeds only on a captured port; on a free one, endcap exits 1
    // (endcap_not_captured).
    const Outcome ended = kavel({"endcap", "LPT2"});
    ASSERT_EQ(ended.status, 0) << ended.err;
    const Outcome after = kavel({"capture", "show", "LPT2", "--json"});
    EXPECT_EQ(json::parse(after.out)[0]["captured"], false) << after.out;
}

TEST_F(KavelCli, aPrintedFileIsAJobOfTheQueueWithItsExactBytes) {
    // The file is placed beside the network directory and named after it, so it lies outside the
    // network's store, and each network copy gets its own name.
    const fs::path file = network_.parent_path() / (network_.filename().string() + "-print.txt");
    std::string content;
    // 5000 letters cycling through A..Z: i = 0 gives 'A', 25 gives 'Z', and 26 gives 'A' again.
    // CR, LF and form feed follow, so the file is 5003 bytes. The check below shows that no line
    // ending or form feed is changed on the way.
    for (int i = 0; i < 5000; ++i) content += static_cast<char>('A' + i % 26);
    content += "\r\n\f";
    {
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    const Outcome printed = kavel({"nprint", file.string(), "LASER_Q"});
    // Removed before any assertion, so the file goes even when the run failed and ASSERT returns
    // early.
    std::filesystem::remove(file);
    ASSERT_EQ(printed.status, 0) << printed.err;

    const Outcome listed = kavel({"pqstat", "LASER_Q", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const json jobs = json::parse(listed.out);
    // The two jobs already queued plus the new one, which comes last at index 2 and is owned by
    // ALICE, the user of these runs.
    ASSERT_EQ(jobs.size(), 3u) << listed.out;
    EXPECT_EQ(jobs[2]["owner"], "ALICE");
    EXPECT_EQ(jobs[2]["size"], content.size());
    EXPECT_EQ(jobs[2]["state"], "Waiting");
    char name[16];
    // The job's spool file is named by its number in eight upper-case hex digits: job 3 gives
    // "00000003.JOB". That is 12 characters plus the terminating NUL, within the 16 bytes.
    std::snprintf(name, sizeof name, "%08X.JOB", jobs[2]["job"].get<unsigned>());
    EXPECT_EQ(readFile(network_ / "queues" / "FS3" / "LASER_Q" / name), content);
}

}  // namespace
}  // namespace kavel_cli_test
