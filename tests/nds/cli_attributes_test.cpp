// kavel nds show, get, set, add, remove and script, run as a separate process against a copy of the small
// network.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_support.h"

namespace kavel_cli_test {
namespace {

// Inserted by nds() right after the subcommand, so every call built with it names objects relative
// to OU=SALES.O=KAVEL unless a name is complete.
const std::vector<std::string> SALES = {"-c", "OU=SALES.O=KAVEL"};

// Builds "nds", the subcommand, the context option, then the remaining arguments: {"get",
// "JSMITH", "telephone number"} becomes nds get -c OU=SALES.O=KAVEL JSMITH "telephone number". The
// list must hold at least the subcommand, because front() and begin() + 1 are used without a
// check.
std::vector<std::string> nds(std::vector<std::string> args) {
    std::vector<std::string> out = {"nds", args.front()};
    out.insert(out.end(), SALES.begin(), SALES.end());
    out.insert(out.end(), args.begin() + 1, args.end());
    return out;
}

// In these cases status 0 is success, 1 comes with a directory code or an unreadable file, and 2
// with an argument the tool rejects itself, such as an unknown attribute or a value that is not a
// boolean. The get case spells the attribute in lower case and still expects the heading Telephone
// Number.
INSTANTIATE_TEST_SUITE_P(
    Attributes, KavelCommand,
    ::testing::Values(
        Case{"show",
             nds({"show", "JSMITH"}),
             0,
             {"Attribute Value", "Full Name John Smith", "Telephone Number 555-0100", "Telephone Number 555-0199",
              "Home Directory CN=FS4A_SYS.O=KAVEL:HOME\\JSMITH", "Object Class User"}},
        Case{"show_unknown", nds({"show", "NOBODY"}), 1, {}, {}, "FFFFFDA7 no such entry"},
        Case{"get", nds({"get", "JSMITH", "telephone number"}), 0, {"Telephone Number", "555-0100", "555-0199"}},
        Case{"get_unknown_attribute", nds({"get", "JSMITH", "Shoe Size"}), 2, {}, {}, "no such attribute"},
        Case{"get_no_value", nds({"get", "KLEE", "Title"}), 1, {}, {}, "KLEE has no Title (FFFFFDA5"},
        Case{"set", nds({"set", "KLEE", "Login Grace Limit", "6"}), 0, {"Attribute Login Grace Limit", "Set to 6"}},
        Case{"set_not_a_boolean", nds({"set", "KLEE", "Login Disabled", "maybe"}), 2, {}, {}, "not a boolean"},
        Case{"add", nds({"add", "JSMITH", "Telephone Number", "555-0123"}), 0, {"Added 555-0123"}},
        Case{"add_present", nds({"add", "JSMITH", "Telephone Number", "555-0100"}), 1, {}, {},
             "FFFFFD9A duplicate value"},
        Case{"add_not_allowed", nds({"add", "JSMITH", "Member", "CN=ADMIN.O=KAVEL"}), 1, {}, {},
             "FFFFFDA0 attribute not allowed by the object's class"},
        Case{"remove", nds({"remove", "JSMITH", "Telephone Number", "555-0199"}), 0, {"Removed 555-0199"}},
        Case{"remove_absent", nds({"remove", "JSMITH", "Telephone Number", "555-0000"}), 1, {}, {},
             "FFFFFDA6 no such value"},
        Case{"script", nds({"script", "JSMITH"}), 0, {"MAP F:=FS4A/SYS:HOME\\JSMITH"}},
        Case{"script_unknown", nds({"script", "NOBODY"}), 1, {}, {}, "no such entry"},
        Case{"script_unreadable_file", nds({"script", "JSMITH", "--edit", "/nonexistent/login.txt"}), 1, {}, {},
             "cannot read /nonexistent/login.txt"}),
    caseName);

// Values are checked by JSON pointer: index 1 of values is the second telephone number, the same
// order the text show case lists them in. show_typed gives a complete name, so it needs no -c, and
// expects Object Class in the first row.
INSTANTIATE_TEST_SUITE_P(
    AttributesJson, KavelCommand,
    ::testing::Values(Case{"get",
                           nds({"get", "--json", "JSMITH", "Telephone Number"}),
                           0,
                           {},
                           {},
                           {},
                           {},
                           {{"/attribute", "Telephone Number"}, {"/values/1", "555-0199"}}},
                      Case{"show_typed",
                           {"nds", "show", "--json", "CN=JSMITH.OU=SALES.O=KAVEL"},
                           0,
                           {},
                           {},
                           {},
                           {},
                           {{"/0/attribute", "Object Class"}, {"/0/value", "User"}}}),
    caseName);

// Each change runs as its own process, so the final show can only see them through the stored
// network copy.
TEST_F(KavelCli, changedValuesAreWhatTheNextCommandReads) {
    ASSERT_EQ(kavel(nds({"set", "KLEE", "Login Disabled", "yes"})).status, 0);
    ASSERT_EQ(kavel(nds({"set", "KLEE", "Login Expiration Time", "1999-12-31 23:59"})).status, 0);
    ASSERT_EQ(kavel(nds({"add", "KLEE", "Title", "Buyer"})).status, 0);
    const Outcome shown = kavel(nds({"show", "--json", "KLEE"}));
    ASSERT_EQ(shown.status, 0) << shown.err;
    json expected = json::array();
    // Object Class, Full Name and Surname rows are dropped so the comparison covers just the three
    // changed attributes, in the order show prints them.
    for (const json& row : json::parse(shown.out))
        if (row["attribute"] != "Object Class" && row["attribute"] != "Full Name" && row["attribute"] != "Surname")
            expected.push_back(row);
    // The value yes comes back as JSON true, and the time given without seconds comes back with
    // :00 seconds added.
    EXPECT_EQ(expected, json::parse(R"([
        {"attribute": "Login Disabled", "value": true},
        {"attribute": "Login Expiration Time", "value": "1999-12-31 23:59:00"},
        {"attribute": "Title", "value": "Buyer"}])"));
}

TEST_F(KavelCli, anEditedLoginScriptIsTheOneTheNextCommandPrints) {
    const fs::path file = network_ / "edited.txt";
    // The script is written with LF line ends and a non-ASCII word, so the round trip has to keep
    // both.
    std::ofstream(file) << "MAP G:=FS4A/SYS:PUBLIC\nWRITE \"Grüße\"\n";
    const Outcome edited = kavel(nds({"script", "JSMITH", "--edit", file.string()}));
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_TRUE(hasLine(normalisedLines(edited.out), "Lines 2")) << edited.out;
    const Outcome printed = kavel(nds({"script", "JSMITH"}));
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "MAP G:=FS4A/SYS:PUBLIC\nWRITE \"Grüße\"\n");
    // The JSON form carries the stored lines with CR LF ends, while the plain print above gives
    // them back with LF.
    const Outcome viaJson = kavel(nds({"script", "--json", "JSMITH"}));
    EXPECT_EQ(json::parse(viaJson.out)["script"], "MAP G:=FS4A/SYS:PUBLIC\r\nWRITE \"Grüße\"\r\n");
    // The network's description holds the new script too.
    const Outcome described = kavel({"network", "export"});
    ASSERT_EQ(described.status, 0) << described.err;
    EXPECT_NE(described.out.find("MAP G:=FS4A/SYS:PUBLIC"), std::string::npos) << described.out;
    // The small network's MAP F: line is gone, so the edit replaced the whole script rather than
    // adding to it.
    EXPECT_EQ(described.out.find("MAP F:=FS4A/SYS:HOME"), std::string::npos);
}

}  // namespace
}  // namespace kavel_cli_test
