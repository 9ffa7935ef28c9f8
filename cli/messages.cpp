#include <iostream>

#include "commands.h"
#include "common.h"
#include "output.h"

void set_messages_command(CLI::App& app) {
    auto* cmd = cli::addCommand(app, "messages", "The broadcast message waiting for this workstation");
    cmd->callback([] {
        cli::Session session;
        session.resetErrors();
        const std::string message = kavel::getBroadcastMessage(0);
        session.checkKavel("getBroadcastMessage");
        if (cli::globals().json) {
            cli::Record().add("message", "Message", message.empty() ? cli::Json() : cli::Json(message)).print();
        } else {
            std::cout << (message.empty() ? "No message waiting." : message) << '\n';
        }
    });
}
