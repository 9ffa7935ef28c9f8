#include <iostream>

#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void showMessage(cli::Session& session) {
    session.resetErrors();
    const std::string message = kavel::getBroadcastMessage(0);
    session.checkKavel("getBroadcastMessage");
    if (cli::globals().json) {
        cli::Record().add("message", "Message", message.empty() ? cli::Json() : cli::Json(message)).print();
    } else {
        std::cout << (message.empty() ? "No message waiting." : message) << '\n';
    }
}
}  // namespace

void set_messages_command(CLI::App& app) {
    cli::addSessionCommand(app, "messages", "The broadcast message waiting for this workstation", showMessage);
}
