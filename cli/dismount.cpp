/*
 * Registers "dismount", which takes the volume named by VOL off the server chosen with -S and
 * prints the volume and the server once the server accepts. The volume name goes through
 * binderyName before any session opens, so a rejected name never reaches the network.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_dismount_command(CLI::App& app) {
    struct Options {
        std::string volume;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "dismount", "Dismount a volume of the server; its files are out of reach until "
                                                 "it is mounted again");
    cmd->add_option("VOL", opts->volume, "Volume name, as VOL1")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server of the volume");
    cmd->callback([opts] {
        const std::string volume = cli::binderyName(opts->volume, "VOL");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        // Clears earlier codes so failMaybe reports only the code from dismountVolume.
        session.resetErrors();
        if (!NWServer::dismountVolume(server.handle(), volume))
            cli::control::failMaybe("cannot dismount " + volume, NWServer::lasterror);
        cli::Record().add("volume", "Dismounted", volume).add("server", "Server", server.name()).print();
    });
}
