// The tool's file commands, run as the real binary against a copy of the small network: what they print,
// their exit status, and that a purge needs a confirmation nobody can give without a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_support.h"

// The shared table test of the tool comes with the support code; this executable uses the fixture alone.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KavelCommand);

namespace {

using kavel_cli_test::json;
using kavel_cli_test::Outcome;
namespace fs = kavel_cli_test::fs;

// run calls kavel without input. Tests that log in, and so must give a password on stdin, call
// kavel directly.
class KavelFiles : public kavel_cli_test::KavelCli {
protected:
    Outcome run(const std::vector<std::string>& args) { return kavel(args); }
    // This builds on network_, the copy the binary runs against, so host files left by a recovery
    // can be checked.
    fs::path volumeDir(const std::string& server, const std::string& volume) const {
        return network_ / "volumes" / server / volume;
    }
};

TEST_F(KavelFiles, volumesListsNamesAndSpace) {
    const Outcome r = run({"volumes", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json v = json::parse(r.out);
    // The two volumes come back in order, SYS before VOL1.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]["name"], "SYS");
    EXPECT_EQ(v[1]["number"], 1);
    // 51200 blocks of 4 KB each make 204800, matching the 4096-byte block size shown by the volume
    // command.
    EXPECT_EQ(v[1]["totalKB"], 51200 * 4);

    const Outcome other = run({"volumes", "NOSUCH"});
    // Exit status 1 marks a volume the server does not have, and the message names what was asked
    // for.
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("NOSUCH"), std::string::npos) << other.err;
}

TEST_F(KavelFiles, volumeShowsSalvageableBlocks) {
    // The lower-case name with its trailing colon is accepted and shown as VOL1.
    const Outcome r = run({"volume", "vol1:", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json v = json::parse(r.out);
    EXPECT_EQ(v["volume"], "VOL1");
    EXPECT_EQ(v["salvageableBlocks"], 3);
    EXPECT_EQ(v["blockSize"], 4096);
    EXPECT_EQ(run({"volume", "NOPE"}).status, 1);
    // Status 2 means the argument is not a volume name at all, as opposed to 1 for a volume that
    // does not exist.
    EXPECT_EQ(run({"volume", "A/B"}).status, 2);
}

TEST_F(KavelFiles, ndirListsFilesWithOwnerAndAttributes) {
    const Outcome r = run({"ndir", "fs3/vol1:data", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json v = json::parse(r.out);
    ASSERT_EQ(v.size(), 2u);
    // Entries come in the order the tool prints them. REPORT.TXT is second, after BUDGET.TXT.
    EXPECT_EQ(v[1]["name"], "REPORT.TXT");
    EXPECT_EQ(v[1]["owner"], "ALICE");
    EXPECT_EQ(v[1]["attributes"], "[RwSA----------]");
    EXPECT_EQ(run({"ndir", "VOL1:NOPE"}).status, 1);
    EXPECT_EQ(run({"ndir", "NOVOLUME"}).status, 2);
}

TEST_F(KavelFiles, flagChangesAttributesAsLetters) {
    const Outcome set = run({"flag", "--json", "VOL1:DATA\\BUDGET.TXT", "+RO", "-A", "+SY"});
    ASSERT_EQ(set.status, 0) << set.err;
    // -A removed the archive bit, so only the two flags set remain.
    EXPECT_EQ(json::parse(set.out)["attributes"], (json{"RO", "SY"}));
    // A forward slash is accepted as the path separator, just as a backslash is.
    const Outcome shown = run({"flag", "VOL1:DATA/BUDGET.TXT"});
    EXPECT_NE(shown.out.find("[Ro----Sy------]"), std::string::npos) << shown.out;
    // An unknown letter is a usage error, status 2, before anything is sent.
    EXPECT_EQ(run({"flag", "VOL1:DATA\\BUDGET.TXT", "+Q"}).status, 2);
    // REPORT.TXT's mask keeps Modify out: refused in the user's terms with the server's code.
    const Outcome refused = run({"flag", "VOL1:DATA\\REPORT.TXT", "+RO"});
    EXPECT_EQ(refused.status, 1);
    // The whole error line is compared: the path as given and the server's code in brackets.
    EXPECT_EQ(refused.err, "kavel: the attributes of VOL1:DATA\\REPORT.TXT were not changed (898C)\n");
}

TEST_F(KavelFiles, trusteesShowRightsText) {
    const Outcome r = run({"trustees", "SYS:PUBLIC", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), (json::parse(R"([{"trustee": "EVERYONE", "rights": "-FR-----"}])")));
}

TEST_F(KavelFiles, restrictionAndUsageReadInBytes) {
    const Outcome r = run({"restrict", "VOL1", "ALICE", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 409600 bytes is ALICE's 100 blocks of 4096.
    EXPECT_EQ(json::parse(r.out)["restriction"], 409600);
    const Outcome u = run({"usage", "VOL1", "ALICE", "--json"});
    ASSERT_EQ(u.status, 0) << u.err;
    // One file, REPORT.TXT, is ALICE's on VOL1.
    EXPECT_EQ(json::parse(u.out)["files"], 1);
    // ALICE is no supervisor: the server's refusal reaches the user with its code.
    const Outcome refused = run({"restrict", "VOL1", "BOB", "1M"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("898C"), std::string::npos) << refused.err;
    // "1M" was accepted as a size and reached the server. "lots" is no size, so it fails as a
    // usage error.
    EXPECT_EQ(run({"restrict", "VOL1", "BOB", "lots"}).status, 2);
}

// BOB counts as STAFF, which keeps only R and F in DATA: both refusals say why, and nothing moves.
TEST_F(KavelFiles, salvageAndPurgeSayWhichRightIsMissing) {
    // The supervisor logs in with a password from stdin, grants STAFF R and F in DATA, and then
    // BOB logs in with an empty password.
    ASSERT_EQ(kavel({"login", "FS3", "SUPERVISOR"}, "NETWARE\n").status, 0);
    ASSERT_EQ(run({"grant", "RF", "VOL1:DATA", "STAFF"}).status, 0);
    ASSERT_EQ(kavel({"login", "FS3", "BOB"}, "\n").status, 0);
    const Outcome recover = run({"salvage", "recover", "VOL1:DATA\\XREPORT.TXT", "X.OLD"});
    EXPECT_EQ(recover.status, 1);
    // The recovery is refused with a message naming the missing right instead of a server code.
    EXPECT_EQ(recover.err, "kavel: salvage: XREPORT.TXT could not be recovered: no Create right in VOL1:DATA\n");
    const Outcome purge = run({"salvage", "purge", "VOL1:DATA", "--yes"});
    EXPECT_EQ(purge.status, 1);
    EXPECT_EQ(purge.err, "kavel: nothing in VOL1:DATA was purged (898A)\n");
    // Both deleted files are still listed and no X.OLD was created, so neither refused command
    // moved anything.
    EXPECT_EQ(json::parse(run({"salvage", "list", "VOL1:DATA", "--json"}).out).size(), 2u);
    EXPECT_FALSE(fs::exists(volumeDir("FS3", "VOL1") / "DATA" / "X.OLD"));
}

TEST_F(KavelFiles, salvageListsRecoversAndPurgesOnlyWhenConfirmed) {
    const Outcome list = run({"salvage", "list", "VOL1:DATA", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const json files = json::parse(list.out);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]["name"], "XREPORT.TXT");
    // The first entry is XREPORT.TXT, deleted first, and the deletor is recorded as BOB.
    EXPECT_EQ(files[0]["deletor"], "BOB");

    // No terminal, no --yes: nothing is purged.
    const Outcome refused = run({"salvage", "purge", "VOL1:DATA"});
    EXPECT_EQ(refused.status, 1);
    const Outcome dry = run({"salvage", "purge", "VOL1:DATA", "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // A dry run lists both files it would purge and exits 0 without purging.
    EXPECT_EQ(json::parse(dry.out).size(), 2u);

    // The name without its extension still finds XREPORT.TXT, which comes back as OLD.TXT with its
    // 5000 bytes.
    const Outcome recovered = run({"salvage", "recover", "VOL1:DATA\\XREPORT", "OLD.TXT"});
    ASSERT_EQ(recovered.status, 0) << recovered.err;
    EXPECT_EQ(fs::file_size(volumeDir("FS3", "VOL1") / "DATA" / "OLD.TXT"), 5000u);

    const Outcome purged = run({"salvage", "purge", "VOL1:DATA", "--yes", "--json"});
    ASSERT_EQ(purged.status, 0) << purged.err;
    // Only REPORT.TXT is left in the salvage area after the recovery, so the confirmed purge
    // counts 1 and the list is then empty.
    EXPECT_EQ(json::parse(purged.out)["purged"], 1);
    EXPECT_EQ(json::parse(run({"salvage", "list", "VOL1:DATA", "--json"}).out).size(), 0u);
}

}  // namespace
