// Messages: sending to users, connections and the console, reading, and the broadcast mode.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Messages, KavelCommand,
    ::testing::Values(
        Case{
            "send_to_user", {"send", "bob", "lunch at noon"}, 0, {"Sent to user", "User BOB", "Message lunch at noon"}},
        Case{"send_to_conn", {"send", "--conn", "5", "hello"}, 0, {"Sent to connection", "Connection 5"}},
        Case{"send_options_after_message", {"send", "hello", "--conn", "5"}, 0, {"Connection 5", "Message hello"}},
        Case{"send_to_console", {"send", "--console", "backup done"}, 0, {"Sent to console"}},
        Case{"messages_none", {"messages"}, 0, {"No message waiting."}},
        Case{"broadcasts", {"broadcasts"}, 0, {"Broadcasts on"}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    MessagesJson, KavelCommand,
    ::testing::Values(
        Case{"messages", {"messages", "--json"}, 0, {}, {}, {}, {}, {{"/message", nullptr}}}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    MessagesFailures, KavelCommand,
    ::testing::Values(
        Case{"send_not_logged_in", {"send", "carol", "hi"}, 1, {}, {}, "CAROL is not logged in"},
        Case{"send_unknown_user", {"send", "nosuch", "hi"}, 1, {}, {}, "89FC no such object"},
        Case{"send_refused", {"send", "--conn", "7", "hi"}, 1, {}, {}, "connection 7 did not accept"}),
    caseName);

TEST_F(KavelCli, broadcastModeStaysAsSet) {
    struct Step {
        std::string mode;
        std::string shown;
    };
    for (const auto& step : {Step{"off", "Broadcasts off"}, Step{"stored", "Broadcasts stored"},
                             Step{"server-only", "Broadcasts server-only"}, Step{"ON", "Broadcasts on"}}) {
        const Outcome set = kavel({"broadcasts", step.mode});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_TRUE(hasLine(normalisedLines(set.out), step.shown)) << set.out;
        const Outcome shown = kavel({"broadcasts"});
        EXPECT_TRUE(hasLine(normalisedLines(shown.out), step.shown)) << step.mode << ": " << shown.out;
    }
}

TEST_F(KavelCli, messageToOwnConnectionWaitsUntilRead) {
    const Outcome sent = kavel({"send", "--conn", "2", "note to self"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    const Outcome read = kavel({"messages"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "note to self\n");
}

TEST_F(KavelCli, messageRefusedByEveryConnectionOfTheUserFails) {
    // BOB takes messages on connection 5 only; once that one refuses too, nothing reaches him.
    json network = json::parse(networkFile());
    bool found = false;
    for (auto& server : network.at("servers"))
        if (server.at("name") == "FS3")
            for (auto& connection : server.at("connections"))
                if (connection.at("number") == 5) {
                    connection["broadcasts"] = "off";
                    found = true;
                }
    ASSERT_TRUE(found) << "the small network changed shape";
    std::ofstream(network_ / "network.json", std::ios::binary | std::ios::trunc) << network.dump(1);

    const Outcome refused = kavel({"send", "bob", "second"});
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.err.find("no connection of BOB accepted the message"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace kavel_cli_test
