// kavel nds, run as a separate process against a copy of the small network.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace kavel_cli_test {
namespace {

// -S takes the server in lower case and prints FS4A; without -S the preferred server, FS4A here,
// answers. The ID A0B is read as 00000A0B. expand allows 47 characters, and the 48-character name
// is one over. login and passcheck read passwords from standard input; setpass reads the old one,
// then the new one twice. With -q, a password that cannot be checked at all gives status 3.
INSTANTIATE_TEST_SUITE_P(
    Directory, KavelCommand,
    ::testing::Values(
        Case{"trees", {"nds", "trees"}, 0, {"Tree", "KAVEL_TREE"}},
        Case{"server_dn",
             {"nds", "server-dn", "-S", "fs4a"},
             0,
             {"Server FS4A", "Tree KAVEL_TREE", "Distinguished name CN=FS4A.O=KAVEL",
              "Bindery context OU=SALES.O=KAVEL", "DS build 599"}},
        Case{"server_dn_of_the_preferred_server", {"nds", "server-dn"}, 0, {"Server FS4A"}},
        Case{"server_dn_of_a_bindery_server", {"nds", "server-dn", "-S", "fs3"}, 1, {}, {}, "FS3 is not a directory server"},
        Case{"expand", {"nds", "expand", "-c", "OU=SALES.O=KAVEL", "JSMITH"}, 0, {"Result CN=JSMITH.OU=SALES.O=KAVEL"}},
        Case{"expand_bad_name", {"nds", "expand", "A..B"}, 1, {}, {}, "FFFFFEA9 invalid directory name"},
        Case{"abbreviate", {"nds", "abbreviate", "-c", "OU=SALES.O=KAVEL", "CN=ADMIN.O=KAVEL"}, 0, {"Result CN=ADMIN."}},
        Case{"typeless", {"nds", "typeless", "CN=JSMITH.OU=SALES.O=KAVEL"}, 0, {"Result JSMITH.SALES.KAVEL"}},
        Case{"id", {"nds", "id", "CN=KLEE.OU=SALES.O=KAVEL"}, 0, {"Object ID 00000A0B", "Server FS4A"}},
        Case{"id_unknown", {"nds", "id", "CN=NOBODY.O=KAVEL"}, 1, {}, {}, "FFFFFDA7 no such entry"},
        Case{"name", {"nds", "name", "-c", "OU=SALES.O=KAVEL", "A0B"}, 0, {"Object ID 00000A0B", "Name CN=KLEE"}},
        Case{"name_not_an_id", {"nds", "name", "KLEE"}, 2, {}, {}, "not an object ID"},
        Case{"context", {"nds", "context", "-c", "O=KAVEL", "OU=SALES"}, 0, {"OU=SALES.O=KAVEL"}},
        Case{"context_missing", {"nds", "context", "OU=NOPE.O=KAVEL"}, 1, {}, {}, "no container OU=NOPE.O=KAVEL"},
        Case{"login", {"nds", "login", "O=KAVEL", "ADMIN"}, 0, {"Logged in as CN=ADMIN", "Context O=KAVEL"}, {}, {},
             "SECRET\n"},
        Case{"login_refused", {"nds", "login", "O=KAVEL", "ADMIN"}, 1, {}, {}, "FFFFFD63 failed authentication",
             "WRONG\n"},
        Case{"passcheck", {"nds", "passcheck", "-c", "OU=SALES.O=KAVEL", "JSMITH"}, 0, {"Password valid yes"}, {}, {},
             "john\n"},
        // A wrong password is an answer; an unknown name is not.
        Case{"passcheck_wrong", {"nds", "passcheck", "-c", "OU=SALES.O=KAVEL", "JSMITH"}, 0, {"Password valid no"}, {},
             {}, "WRONG\n"},
        Case{"passcheck_nobody", {"nds", "passcheck", "-q", "NOBODY"}, 3, {}, {},
             "the password of NOBODY could not be checked (FFFFFDA7 no such entry)", "x\n"},
        Case{"setpass_mismatch", {"nds", "setpass", "-c", "OU=SALES.O=KAVEL", "KLEE"}, 2, {}, {},
             "the new passwords do not match", "KARIN\nnew1\nnew2\n"},
        Case{"name_too_long", {"nds", "expand", std::string(48, 'A')}, 2, {}, {}, "longer than 47 characters"},
        Case{"whoami_nobody", {"nds", "whoami"}, 1, {}, {}, "not logged in to the directory"}),
    caseName);

// The object ID stays an eight-digit hex string in JSON, next to the server that answered.
INSTANTIATE_TEST_SUITE_P(DirectoryJson, KavelCommand,
                         ::testing::Values(Case{"id",
                                                {"nds", "id", "--json", "CN=KLEE.OU=SALES.O=KAVEL"},
                                                0,
                                                {},
                                                {},
                                                {},
                                                {},
                                                {{"/objectId", "00000A0B"}, {"/server", "FS4A"}}}),
                         caseName);

// With --json a failure goes to stderr as one JSON object, with the code and its meaning in
// separate fields.
TEST_F(KavelCli, aDirectoryFailureInJsonCarriesItsCodeAndMeaning) {
    const Outcome run = kavel({"nds", "id", "--json", "CN=NOBODY.O=KAVEL"});
    EXPECT_EQ(run.status, 1) << run.err;
    const json error = json::parse(run.err);
    EXPECT_EQ(error.at("code"), "FFFFFDA7");
    EXPECT_EQ(error.at("meaning"), "no such entry");
}

// The setpass input is the old password KARIN, then the new one twice. With -q the answer becomes
// the status: the new password gives 0 and the old one 1, whereas without -q a wrong password
// still exits 0, as passcheck_wrong shows.
TEST_F(KavelCli, aChangedPasswordIsTheOneThatCounts) {
    ASSERT_EQ(kavel({"nds", "setpass", "-c", "OU=SALES.O=KAVEL", "KLEE"}, "KARIN\ntulip\ntulip\n").status, 0);
    EXPECT_EQ(kavel({"nds", "passcheck", "-c", "OU=SALES.O=KAVEL", "KLEE"}, "tulip\n").status, 0);
    EXPECT_EQ(kavel({"nds", "passcheck", "-q", "-c", "OU=SALES.O=KAVEL", "KLEE"}, "KARIN\n").status, 1);
}

}  // namespace
}  // namespace kavel_cli_test
