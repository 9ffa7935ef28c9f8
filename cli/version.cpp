/*
 * Registers the version command, which prints the tool's and library's versions along with whether
 * the network is available and, if so, the primary connection. JSON output puts all four values in
 * one record. Text output prints the two versions on one line, followed by a record holding the
 * other two.
 */
#include <iostream>

#include "commands.h"
#include "common.h"
#include "output.h"

void set_version_command(CLI::App& app) {
    auto* cmd =
        cli::addCommand(app, "version", "Versions of the tool and the library, and whether the network answers");
    cmd->callback([] {
        // The version is wanted most when the network is not there, so its absence is part of the answer.
        cli::Session session(false);
        const std::string library = kavel::getKavelVersion();
        // The primary server ID is requested only when the network is available; otherwise it
        // stays 0, which prints as an empty value.
        const std::uint32_t primary = session.available() ? kavel::getPrimaryServerID() : 0;
        if (cli::globals().json) {
            cli::Record()
                .add("version", "Version", std::string(cli::kToolVersion))
                .add("library", "Library", library)
                .add("network", "Network available", session.available())
                .add("primaryConnection", "Primary connection", primary != 0 ? cli::Json(primary) : cli::Json())
                .print();
            return;
        }
        std::cout << cli::kToolVersion << " / " << library << '\n';
        cli::Record()
            .add("network", "Network available", session.available())
            .add("primaryConnection", "Primary connection", primary != 0 ? cli::Json(primary) : cli::Json())
            .print();
    });
}
