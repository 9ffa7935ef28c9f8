/*
 * Registers the usage command, which reports how many directories, files and blocks a user's files
 * take on one volume, alongside the user's disk restriction there. The volume name is first
 * resolved to a number, because the utilization call takes the number. The restriction is read by
 * name afterwards, and its failure only leaves that column empty.
 */
#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

void set_usage_command(CLI::App& app) {
    struct Options {
        std::string volume;
        std::string user;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "usage", "What a user's files take on a volume, against the user's limit");
    cmd->add_option("VOLUME", opts->volume, "Volume name, as SYS")->required();
    cmd->add_option("USER", opts->user, "User name")->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string volume = cli::volumeName(opts->volume);
        const std::string user = cli::binderyName(opts->user, "USER");
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        // Error state is cleared just before the lookups, so the checks made after a failed call
        // look at what these calls left.
        session.resetErrors();
        std::uint16_t number = 0;
        if (!NWServer::getVolNum(conn, volume, number)) {
            session.checkServer("no volume " + volume);
            cli::failWithText("getVolNum", "no volume " + volume);
        }
        NWServer::TNWDiskUsage usage;
        if (!NWServer::getDiskUtilization(conn, user, static_cast<std::uint8_t>(number), usage)) {
            session.checkServer("getDiskUtilization " + user + " on " + volume);
            session.checkKavel("no user " + user);
            cli::failWithText("getDiskUtilization", "no user " + user);
        }
        std::int32_t restriction = -1, inUse = 0;
        const bool restricted = NWServer::getObjDiskRestrictions(conn, volume, user, restriction, inUse);
        cli::Record()
            .add("volume", "Volume", volume)
            .add("user", "User", user)
            .add("directories", "Directories", usage.Directories)
            .add("files", "Files", usage.Files)
            .add("blocks", "Blocks", usage.Blocks)
            .add("bytes", "In use (bytes)", std::uint64_t{usage.Blocks} * 4096)
            .add("restriction", "Restriction (bytes)",
                 restricted && restriction >= 0 ? cli::Json(restriction) : cli::Json())
            .print();
    });
}
