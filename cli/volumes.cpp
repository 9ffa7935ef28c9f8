#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

void set_volumes_command(CLI::App& app) {
    struct Options {
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "volumes", "The volumes of a server with their size and free space");
    cmd->add_option("SERVER", opts->server, "Server name (default: the primary server)");
    cmd->callback([opts] {
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        const TStringList volumes = NWServer::getVolumes(conn);
        if (volumes.empty()) cli::failWithText("getVolumes", "the server listed no volumes");
        cli::Table table({{"number", "Number", true},
                          {"name", "Volume"},
                          {"totalKB", "Size (KB)", true},
                          {"freeKB", "Free (KB)", true}});
        for (const auto& volume : volumes) {
            // The size needs the statistics of each volume; one that cannot be read still gets its line.
            NWServer::TNWVolStats stats = {};
            cli::Json total, free;
            if (NWServer::volInfo(conn, volume.text, stats)) {
                const auto kbPerBlock = nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_SECTORS_PER_BLOCK) / 2;
                total = std::uint64_t{nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_TOTAL_BLOCKS)} * kbPerBlock;
                free = std::uint64_t{nwbuf::readAt<std::uint16_t>(stats, nwrec::VOL_STATS_FREE_BLOCKS)} * kbPerBlock;
            }
            table.addRow({volume.object, volume.text, total, free});
        }
        table.print();
    });
}
