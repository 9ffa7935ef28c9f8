// A network of a workstation in code page 850: its texts reach the user in UTF-8, in text and in JSON, what the
// user types reaches the network in the network's page, and its description comes back out as it went in.
// The user SØREN shows the page: Ø is byte 0x9D in code page 850, where code page 437 has ¥.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

const std::string SOREN = "S\xC3\x98REN";
const std::string SOREN_FULL = "S\xC3\xB8ren \xC3\x86r\xC3\xB8";

json danishDescription(const std::string& source) {
    json j = json::parse(source);
    j["workstation"]["codePage"] = 850;
    j["servers"][0]["bindery"].push_back(
        {{"id", "0x0100A5A5"}, {"name", SOREN}, {"type", "user"}, {"properties", {{"IDENTIFICATION", SOREN_FULL}}}});
    return j;
}

class DanishNetwork : public KavelCli {
protected:
    void SetUp() override {
        KavelCli::SetUp();
        const std::string danish = danishDescription(networkFile()).dump(1);
        std::ofstream(network_ / "network.json", std::ios::binary | std::ios::trunc) << danish;
    }
};

TEST_F(DanishNetwork, aNameTypedInUtf8FindsTheObjectAndComesBackInUtf8) {
    const Outcome text = kavel({"fullname", "s\xC3\xB8ren"});  // typed in lower case, as a user would
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(hasLine(normalisedLines(text.out), "Name " + SOREN)) << text.out;
    EXPECT_TRUE(hasLine(normalisedLines(text.out), "Full name " + SOREN_FULL)) << text.out;

    const Outcome asJson = kavel({"fullname", SOREN, "--json"});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out)["fullName"], SOREN_FULL);
}

TEST_F(DanishNetwork, listingsShowTheNameInUtf8) {
    const Outcome text = kavel({"nlist", "user"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(" " + SOREN + "\n"), std::string::npos) << text.out;

    const Outcome asJson = kavel({"nlist", "user", "--json"});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    const json users = json::parse(asJson.out);
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](const json& u) { return u.value("name", "") == SOREN; }))
        << asJson.out;
}

TEST_F(DanishNetwork, theDescriptionComesBackOutAsItWentIn) {
    ASSERT_EQ(kavel({"whoami"}).status, 0);  // the network is set up from its description on first use
    const Outcome exported = kavel({"network", "export", network_.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const json j = json::parse(exported.out);
    EXPECT_EQ(j["workstation"]["codePage"], 850);
    const json& bindery = j["servers"][0]["bindery"];
    const auto soren =
        std::find_if(bindery.begin(), bindery.end(), [](const json& o) { return o["id"] == "0x0100A5A5"; });
    ASSERT_NE(soren, bindery.end());
    EXPECT_EQ((*soren)["name"], SOREN);
    EXPECT_EQ((*soren)["properties"]["IDENTIFICATION"], SOREN_FULL);
}

TEST_F(DanishNetwork, aClientThatCannotSayItsCodePageIsTakenForAUsOne) {
    // A client without its locale library has nobody to ask.
    const char* clients = std::getenv("KAVEL_CLIENT_DIR");
    ASSERT_NE(clients, nullptr);
    const std::string withoutLocale = (fs::path(clients).parent_path() / "no-nds").string();
    const Outcome typed = runKavel({"--network", network_.string(), "fullname", SOREN}, {},
                                   {"KAVEL_CLIENT_DIR=" + withoutLocale});
    EXPECT_EQ(typed.status, 2);
    EXPECT_NE(typed.err.find("CP437"), std::string::npos) << typed.err;
}

TEST_F(KavelCli, aNameOnlyAnotherCodePageHoldsIsRefusedAtImportAndWhenTyped) {
    const fs::path description = network_ / "danish.json";
    json j = danishDescription(networkFile());
    j["workstation"].erase("codePage");
    std::ofstream(description, std::ios::binary) << j.dump(1);
    const Outcome imported = kavel({"network", "import", description.string(), (network_ / "us").string()});
    EXPECT_NE(imported.status, 0);
    EXPECT_NE(imported.err.find(SOREN), std::string::npos) << imported.err;
    EXPECT_NE(imported.err.find("code page 437 cannot hold"), std::string::npos) << imported.err;

    // The small network is a US one: the name cannot be typed to it either.
    const Outcome typed = kavel({"fullname", SOREN});
    EXPECT_EQ(typed.status, 2);
    EXPECT_NE(typed.err.find("CP437"), std::string::npos) << typed.err;
}

}  // namespace
}  // namespace kavel_cli_test
