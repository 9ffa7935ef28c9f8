// Messages: sending to users, connections and the console, reading, and the broadcast mode.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_support.h"

namespace kavel_cli_test {
namespace {

// BOB is on two connections, so a send to him prints one row per connection; the refusal on 7 is
// given in its row while the command still exits 0 because connection 5 took the message. With -S
// fs4a the send goes out on FS4A, where ADMIN is on connection 3.
INSTANTIATE_TEST_SUITE_P(
    Messages, KavelCommand,
    ::testing::Values(
        // BOB is logged in twice; connection 7 takes no messages.
        Case{"send_to_user_one_by_one",
             {"send", "bob", "lunch at noon"},
             0,
             {"Connection User Sent Why not", "5 BOB yes",
              "7 BOB no BOB still has an unread message or takes no messages (connection 7)"}},
        Case{"send_to_conn", {"send", "--conn", "5", "hello"}, 0, {"5 BOB yes"}},
        Case{"send_options_after_message", {"send", "hello", "--conn", "5"}, 0, {"5 BOB yes"}},
        Case{"send_to_console", {"send", "--console", "backup done"}, 0, {"Sent to console", "Message backup done"}},
        Case{"send_on_another_server", {"send", "admin", "hi", "-S", "fs4a"}, 0, {"3 ADMIN yes"}},
        Case{"messages_none", {"messages"}, 0, {"No message waiting."}},
        Case{"broadcasts", {"broadcasts"}, 0, {"Broadcasts on"}}),
    caseName);

// With --json, send gives an array with one element per connection, in the same order as the rows;
// reason is null where the message went through.
INSTANTIATE_TEST_SUITE_P(
    MessagesJson, KavelCommand,
    ::testing::Values(
        Case{"messages", {"messages", "--json"}, 0, {}, {}, {}, {}, {{"/message", nullptr}}},
        Case{"send_results_as_data",
             {"send", "bob", "hi", "--json"},
             0,
             {},
             {},
             {},
             {},
             {{"/0/connection", 5},
              {"/0/sent", true},
              {"/0/reason", nullptr},
              {"/1/connection", 7},
              {"/1/sent", false},
              {"/1/reason", "BOB still has an unread message or takes no messages (connection 7)"}}}),
    caseName);

// Failure texts name the server they were checked on, FS3 when -S is not given: connection 21 is
// past FS3's 20 connections, 3 is not in use, and 4 has nobody logged in.
INSTANTIATE_TEST_SUITE_P(
    MessagesFailures, KavelCommand,
    ::testing::Values(
        Case{"send_not_logged_in", {"send", "carol", "hi"}, 1, {}, {}, "kavel: CAROL is not logged in on FS3"},
        Case{"send_unknown_user", {"send", "nosuch", "hi"}, 1, {}, {}, "kavel: no user NOSUCH on FS3 (89FC)"},
        Case{"send_to_a_group", {"send", "staff", "hi"}, 1, {}, {}, "kavel: STAFF is a group, not a user"},
        Case{"send_refused",
             {"send", "--conn", "7", "hi"},
             1,
             {},
             {},
             "kavel: BOB still has an unread message or takes no messages (connection 7)"},
        Case{"send_to_unused_connection", {"send", "--conn", "3", "hi"}, 1, {}, {}, "connection 3 of FS3 is not in use"},
        Case{"send_to_nobody_logged_in",
             {"send", "--conn", "4", "hi"},
             1,
             {},
             {},
             "nobody is logged in on connection 4 of FS3"},
        Case{"send_beyond_the_maximum",
             {"send", "--conn", "21", "hi"},
             1,
             {},
             {},
             "connection 21 is beyond the 20 connections of FS3"}),
    caseName);

// Each mode is set in one run and read back by another, so it must be stored in the network copy;
// "ON" shows the mode name is taken in any case.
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

// Connection 2 is the caller's own, so the message waits there, and messages prints exactly its
// text and a newline.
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
                    // Turns off the only connection of BOB that still accepted messages.
                    connection["broadcasts"] = "off";
                    found = true;
                }
    ASSERT_TRUE(found) << "the small network changed shape";
    std::ofstream(network_ / "network.json", std::ios::binary | std::ios::trunc) << network.dump(1);

    // Both connections now refuse, so the send exits 1 and its single error line joins the two
    // reasons with "; ".
    const Outcome refused = kavel({"send", "bob", "second"});
    EXPECT_EQ(refused.status, 1) << refused.out;
    // Each connection's refusal is told.
    EXPECT_NE(refused.err.find("(connection 5); BOB still has an unread message or takes no messages (connection 7)"),
              std::string::npos)
        << refused.err;
}

// A connection holds one waiting message: the second send is refused while the first is unread,
// and messages then returns the first, so the refused one did not replace it.
TEST_F(KavelCli, aWaitingMessageRefusesTheNext) {
    ASSERT_EQ(kavel({"send", "--conn", "2", "first"}).status, 0);
    const Outcome second = kavel({"send", "--conn", "2", "second"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "kavel: ALICE still has an unread message or takes no messages (connection 2)\n");
    EXPECT_EQ(kavel({"messages"}).out, "first\n");
}

}  // namespace
}  // namespace kavel_cli_test
