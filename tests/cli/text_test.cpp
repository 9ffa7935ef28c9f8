// Texts between the terminal and the network: the workstation's code page both ways, control characters that
// cannot reach the reader's terminal, and results that are never lost to an output that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    CodePage, KavelCommand,
    ::testing::Values(
        // The euro sign has no place in code page 437: refused, not sent as '?'.
        Case{"name_the_code_page_cannot_hold", {"object", "show", "EURO€"}, 2, {}, {}, "cannot hold"},
        // Upper-cased as a letter, not left alone as two bytes, and named back in UTF-8.
        Case{"name_outside_ascii_typed_in_lower_case", {"object", "show", "müller"}, 1, {}, {},
             "no object MÜLLER on FS3"},
        Case{"message_not_utf8", {"send", "--conn", "2", "\xff"}, 2, {}, {}, "not UTF-8"},
        Case{"message_empty", {"send", "--conn", "2", ""}, 2, {}, {}, "the message is empty"},
        // 127 letters ü are 254 bytes here but 127 in the network's code page: they fit.
        Case{"message_length_in_network_bytes",
             {"send", "--conn", "2", [] {
                  std::string s;
                  for (int i = 0; i < 127; ++i) s += "\xC3\xBC";
                  return s;
              }()},
             0,
             {"2 ALICE yes"}}),
    caseName);

TEST_F(KavelCli, aMessageIsShownInUtf8WithItsControlCharactersEscaped) {
    // A title change, a bell and a screen clear, between letters outside ASCII.
    const std::string sent = "Gr\xC3\xBC\xC3\x9F" "e \x1B]0;owned\x07 \x1B[2J!";
    ASSERT_EQ(kavel({"send", "--conn", "2", sent}).status, 0);
    const Outcome text = kavel({"messages"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Gr\xC3\xBC\xC3\x9F" "e \\x1B]0;owned\\x07 \\x1B[2J!\n");

    ASSERT_EQ(kavel({"send", "--conn", "2", sent}).status, 0);
    const Outcome asJson = kavel({"messages", "--json"});
    ASSERT_EQ(asJson.status, 0) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out).value("message", ""), sent);
}

TEST_F(KavelCli, aMessageThatCannotBeWrittenOutIsGivenOnStandardErrorAndTheRunFails) {
    ASSERT_EQ(kavel({"send", "--conn", "2", "read me"}).status, 0);
    const fs::path err = network_ / "stderr.txt";
    const std::string command = std::string("'") + KAVEL_EXE + "' --network '" + network_.string() +
                                "' messages >/dev/full 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(err).find("it was: read me"), std::string::npos) << readFile(err);
}

TEST_F(KavelCli, aListingThatCannotBeWrittenOutFails) {
    const fs::path err = network_ / "stderr.txt";
    const std::string command = std::string("'") + KAVEL_EXE + "' --network '" + network_.string() +
                                "' nlist user >/dev/full 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readFile(err).find("cannot write the output"), std::string::npos) << readFile(err);
}

}  // namespace
}  // namespace kavel_cli_test
