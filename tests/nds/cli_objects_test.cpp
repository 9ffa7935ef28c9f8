// kavel nds list, search, type, create, delete, groups, members, join, leave, equiv and rights, run as a
// separate process against a copy of the small network.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace kavel_cli_test {
namespace {

// A complete name, so cases using it need no -c option.
const std::string KLEE = "CN=KLEE.OU=SALES.O=KAVEL";
const std::string STAFF = "CN=STAFF.O=KAVEL";

// The search for lowercase j finds JOHN and JSMITH and must not list KLEE; search allows 46
// characters, and the 47-character name is one over. The short class ou is accepted as
// Organizational Unit, and an Organizational Role named STAFF is refused because a group of that
// name exists. Without --yes, delete needs a terminal to confirm and fails when there is none;
// OU=SALES holds 6 objects, so deleting it removes nothing. For equiv an unknown action is status
// 2, while removing an equivalence KLEE lacks is a directory failure.
INSTANTIATE_TEST_SUITE_P(
    DirectoryObjects, KavelCommand,
    ::testing::Values(
        Case{"list", {"nds", "list", "-c", "O=KAVEL", "OU=SALES"}, 0, {"Name Kind", "CN=JSMITH User", "CN=SALESQ Queue"}},
        Case{"list_unknown_kind", {"nds", "list", "OU=ENG.O=KAVEL"}, 0, {"CN=DRAFT Unknown"}},
        Case{"list_missing", {"nds", "list", "OU=NOPE.O=KAVEL"}, 1, {}, {}, "FFFFFDA7 no such entry"},
        Case{"search", {"nds", "search", "-c", "O=KAVEL", "j"}, 0, {"Common name", "JOHN", "JSMITH"}, {"KLEE"}},
        Case{"search_too_long", {"nds", "search", std::string(47, 'J')}, 2, {}, {}, "longer than 46 characters"},
        Case{"type", {"nds", "type", "-c", "O=KAVEL", "STAFF"}, 0, {"Name CN=STAFF.O=KAVEL", "Kind Group"}},
        Case{"type_missing", {"nds", "type", "CN=NOBODY.O=KAVEL"}, 1, {}, {}, "FFFFFDA7 no such entry"},
        Case{"create_unit", {"nds", "create", "-c", "O=KAVEL", "ou", "LAB"}, 0,
             {"Name OU=LAB.O=KAVEL", "Kind Organizational Unit", "Created yes"}},
        Case{"create_taken", {"nds", "create", "-c", "O=KAVEL", "Organizational Role", "STAFF"}, 1, {}, {},
             "FFFFFDA2 entry already exists"},
        Case{"create_unknown_class", {"nds", "create", "Volume", "VOL"}, 2, {}, {}, "cannot create objects of class"},
        Case{"create_passwords_differ", {"nds", "create", "-c", "O=KAVEL", "User", "JDOE"}, 2, {}, {},
             "the two passwords differ", "one\ntwo\n"},
        Case{"delete_without_terminal", {"nds", "delete", KLEE}, 1, {}, {}, "no terminal to confirm on"},
        Case{"delete_not_empty", {"nds", "delete", "--yes", "OU=SALES.O=KAVEL"}, 1, {}, {},
             "OU=SALES.O=KAVEL is not empty: it holds 6 objects; nothing was removed"},
        Case{"delete_dry_run", {"nds", "delete", "--dry-run", KLEE}, 0, {"Would delete yes"}},
        Case{"groups", {"nds", "groups", "CN=JSMITH.OU=SALES.O=KAVEL"}, 0,
             {"Group", "CN=ALUMNI.O=KAVEL", "CN=SELLERS.OU=SALES.O=KAVEL", "CN=STAFF.O=KAVEL"}},
        Case{"groups_none", {"nds", "groups", KLEE}, 0, {"Group"}},
        Case{"groups_missing", {"nds", "groups", "CN=NOBODY.O=KAVEL"}, 1, {}, {}, "FFFFFDA7"},
        Case{"members", {"nds", "members", STAFF}, 0, {"Member", "CN=ADMIN.O=KAVEL", "CN=JSMITH.OU=SALES.O=KAVEL"}},
        Case{"members_of_no_group", {"nds", "members", KLEE}, 1, {}, {}, "is no group"},
        Case{"join_no_group", {"nds", "join", KLEE, "CN=ADMIN.O=KAVEL"}, 1, {}, {}, "CN=ADMIN.O=KAVEL is no group"},
        Case{"equiv_bad_action", {"nds", "equiv", "grant", KLEE, "CN=ADMIN.O=KAVEL"}, 2, {}, {},
             "ACTION is add or remove"},
        Case{"equiv_remove_none", {"nds", "equiv", "remove", KLEE, "CN=ADMIN.O=KAVEL"}, 1, {}, {},
             "FFFFFDA6 no such value"},
        Case{"rights", {"nds", "rights", "-c", "OU=SALES.O=KAVEL", "KLEE", "SALESQ"}, 0,
             {"Entry rights [BADRS] BR", "Attribute rights [CRWAS]", "SMS rights [SBRNDA]"}},
        Case{"rights_explained", {"nds", "rights", "--explain", KLEE, "CN=SALESQ.OU=SALES.O=KAVEL"}, 0,
             {"Entry rights [BADRS] BR",
              "CN=SALESQ.OU=SALES.O=KAVEL assignment CN=KLEE.OU=SALES.O=KAVEL itself [Entry Rights] BR",
              "CN=SALESQ.OU=SALES.O=KAVEL filter [Inheritance Mask] [All Attributes Rights] C"}},
        Case{"rights_missing", {"nds", "rights", "CN=NOBODY.O=KAVEL", KLEE}, 1, {}, {}, "FFFFFDA7"}),
    caseName);

// With --json and --explain the entry rights stay the letters BR, and the first explanation row
// has the kind assignment, matching the first line the text case shows.
INSTANTIATE_TEST_SUITE_P(
    DirectoryObjectsJson, KavelCommand,
    ::testing::Values(Case{"type", {"nds", "type", "--json", KLEE}, 0, {}, {}, {}, {}, {{"/kind", "User"}}},
                      Case{"rights",
                           {"nds", "rights", "--json", "--explain", KLEE, "CN=SALESQ.OU=SALES.O=KAVEL"},
                           0,
                           {},
                           {},
                           {},
                           {},
                           {{"/entryRights", "BR"}, {"/explanation/0/kind", "assignment"}}}),
    caseName);

// The password goes in on standard input twice, as create asks for it twice; the check then passes
// with TULIP, so for this user it does not depend on letter case.
TEST_F(KavelCli, createdUserLogsInWithItsPassword) {
    const Outcome made = kavel({"nds", "create", "-c", "OU=SALES.O=KAVEL", "User", "JDOE", "--full-name",
                                "Jane Doe"},
                               "tulip\ntulip\n");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(hasLine(normalisedLines(made.out), "Name CN=JDOE.OU=SALES.O=KAVEL"));
    EXPECT_EQ(kavel({"nds", "passcheck", "-c", "OU=SALES.O=KAVEL", "JDOE"}, "TULIP\n").status, 0);
}

// The dry run must leave KLEE findable with type status 0; only the --yes delete makes type fail
// with status 1.
TEST_F(KavelCli, deletedObjectIsGoneAndADryRunLeavesIt) {
    ASSERT_EQ(kavel({"nds", "delete", "--dry-run", KLEE}).status, 0);
    EXPECT_EQ(kavel({"nds", "type", KLEE}).status, 0);
    ASSERT_EQ(kavel({"nds", "delete", "--yes", KLEE}).status, 0);
    EXPECT_EQ(kavel({"nds", "type", KLEE}).status, 1);
}

TEST_F(KavelCli, joinedGroupIsListedOnBothSidesUntilLeft) {
    // The leading dot makes the group name complete instead of relative to the -c context, which
    // is why groups then lists CN=STAFF.O=KAVEL.
    const Outcome joined = kavel({"nds", "join", "-c", "OU=SALES.O=KAVEL", "KLEE", ".CN=STAFF.O=KAVEL"});
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"nds", "groups", KLEE}).out), STAFF));
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"nds", "members", STAFF}).out), KLEE));
    // After leave, STAFF's member list must no longer hold KLEE.
    ASSERT_EQ(kavel({"nds", "leave", KLEE, STAFF}).status, 0);
    EXPECT_FALSE(hasLine(normalisedLines(kavel({"nds", "members", STAFF}).out), KLEE));
}

TEST_F(KavelCli, securityEquivalenceIsAddedOnceAndGivesRights) {
    // equiv add gives the first object the equivalence to the second; repeating it must fail with
    // status 1 and duplicate value in the error output.
    ASSERT_EQ(kavel({"nds", "equiv", "add", "CN=ADMIN.O=KAVEL", KLEE}).status, 0);
    const Outcome again = kavel({"nds", "equiv", "add", "CN=ADMIN.O=KAVEL", KLEE});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("duplicate value"), std::string::npos);
    // Admin now holds what Klee holds over the queue.
    EXPECT_TRUE(hasLine(normalisedLines(kavel({"nds", "rights", "CN=ADMIN.O=KAVEL", "CN=SALESQ.OU=SALES.O=KAVEL"}).out),
                        "Entry rights [BADRS] BR"));
}

}  // namespace
}  // namespace kavel_cli_test
