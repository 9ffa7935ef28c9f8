/*
 * Adds a "mount" command that mounts a named volume on a server and reports the volume number it
 * was given. The name is normalised through binderyName before any connection is made. A nonzero
 * error code is what marks a failure.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_mount_command(CLI::App& app) {
    struct Options {
        std::string volume;
        std::string server;
    };
    // Options sit behind a shared pointer so the callback's copy keeps the bound fields alive
    // after set_mount_command returns.
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "mount", "Mount a volume of the server");
    cmd->add_option("VOL", opts->volume, "Volume name, as VOL1")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server of the volume");
    cmd->callback([opts] {
        const std::string volume = cli::binderyName(opts->volume, "VOL");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        // Clearing the slot here means the check below sees only the mount call's code.
        session.resetErrors();
        // Volume 0 mounts as number 0 too, so only the error slot tells a failure.
        const std::uint32_t number = NWServer::mountVolume(server.handle(), volume);
        if (NWServer::lasterror != 0) cli::control::failWith("cannot mount " + volume, NWServer::lasterror);
        cli::Record()
            .add("volume", "Mounted", volume)
            .add("number", "Volume number", number)
            .add("server", "Server", server.name())
            .print();
    });
}
