/*
 * Registers the volumes command, which lists a server's volumes with number, name, total size and
 * free space in kilobytes. The server can come from the positional argument or from --server, and
 * the two must name the same server if both are given. Each volume's sizes come from its space
 * record or, failing that, from the statistics record, and stay empty if neither can be read.
 */
#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_volumes_command(CLI::App& app) {
    struct Options {
        std::string server;
        std::string option;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "volumes", "The volumes of a server with their size and free space");
    cmd->add_option("SERVER", opts->server, "Server name, as -S (default: the primary server)");
    cli::addServerOption(*cmd, opts->option);
    cmd->callback([opts] {
        // The comparison uses the names as binderyName returns them, not the raw text.
        if (!opts->server.empty() && !opts->option.empty() &&
            cli::binderyName(opts->server, "SERVER") != cli::binderyName(opts->option, "--server"))
            throw cli::UsageError("SERVER and --server name different servers", "--server");
        // From here on only opts->server is used; it stays empty when neither form was given.
        if (opts->server.empty()) opts->server = opts->option;
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        const TStringList volumes = NWServer::getVolumes(conn);
        if (volumes.empty()) cli::failWithText("getVolumes", "the server listed no volumes");
        cli::Table table({{"number", "Number", true},
                          {"name", "Volume"},
                          {"totalKB", "Size (KB)", true},
                          {"freeKB", "Free (KB)", true}});
        // The space record counts blocks in 32 bits; the statistics, for servers without it, stop at 65535.
        const std::uint32_t spaceConn = conn != 0 ? conn : kavel::getPrimaryServerID();
        for (const auto& volume : volumes) {
            cli::Json total, free;
            std::uint8_t space[nwrec::DIR_SPACE_INFO_SIZE] = {};
            NWServer::TNWVolStats stats = {};
            // The list item's object field is taken as the volume number, narrowed to 8 bits for
            // the space call.
            if (NWServer::getVolBlockInfo(spaceConn, static_cast<std::uint8_t>(volume.object), space)) {
                // Halving the sector count gives KB per block because a sector is 512 bytes: 8
                // sectors give 4 KB, so 1000 blocks give 4000 KB. The 64-bit factor keeps the
                // product from wrapping at 32 bits.
                const std::uint64_t kbPerBlock = space[nwrec::DIR_SPACE_SECTORS_PER_BLOCK] / 2;
                total = nwbuf::readAt<std::uint32_t>(space, nwrec::DIR_SPACE_TOTAL_BLOCKS) * kbPerBlock;
                free = nwbuf::readAt<std::uint32_t>(space, nwrec::DIR_SPACE_FREE_BLOCKS) * kbPerBlock;
            } else if (NWServer::volInfo(conn, volume.text, stats)) {
                const std::uint64_t kbPerBlock = nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_SECTORS_PER_BLOCK) / 2;
                total = nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_TOTAL_BLOCKS) * kbPerBlock;
                free = nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_FREE_BLOCKS) * kbPerBlock;
            }
            table.addRow({volume.object, volume.text, total, free});
        }
        table.print();
    });
}
