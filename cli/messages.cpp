/*
 * Adds a "messages" server command that fetches the broadcast message waiting for a connection and
 * prints it, either as a JSON record with null for no message or as one text line. Errors are
 * cleared first, so the code read after the fetch belongs to it alone. Fetching removes the
 * message from the server, so a message that could not be written out goes to standard error and
 * the command fails.
 */
#include <cerrno>
#include <cstring>
#include <iostream>

#include "commands.h"
#include "common.h"
#include "output.h"
#include "text.h"

namespace {
void showMessage(cli::Session& session, std::uint32_t conn) {
    session.resetErrors();
    const std::string message = kavel::getBroadcastMessage(conn);
    if (kavel::lasterror != 0) {
        // The code is copied first because building the failure text calls the client again
        // through getServerName.
        const std::int32_t code = kavel::lasterror;
        cli::failWith("cannot read the waiting message from " + kavel::getServerName(conn), code);
    }
    if (cli::globals().json) {
        cli::Record().add("message", "Message", message.empty() ? cli::Json() : cli::Json(message)).print();
    } else {
        std::cout << (message.empty() ? "No message waiting." : cli::text::printable(message)) << '\n';
    }
    // The server has let go of the message: if it could not be shown, it goes
    // where it can still be read.
    if (!message.empty() && !cli::outputWritten()) {
        // errno is saved before anything is written to standard error, since that write may change
        // it.
        const int err = errno;
        std::cerr << "kavel: cannot write the message to the output (" << std::strerror(err)
                  << "); it was: " << cli::text::printable(message) << std::endl;
        throw cli::Failure("the message was taken from the server and shown here instead");
    }
}
}  // namespace

void set_messages_command(CLI::App& app) {
    cli::addServerCommand(app, "messages", "The broadcast message waiting for this workstation on a server",
                          showMessage);
}
