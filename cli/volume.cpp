/*
 * Registers the volume command, which prints one volume's statistics. It looks up the volume
 * number by name, then reads the fixed statistics record. It also tries the volume's space record:
 * when present, its 32-bit block counts replace the 16-bit ones from the statistics. All fields
 * are read from the raw buffers at record offsets.
 */
#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

void set_volume_command(CLI::App& app) {
    struct Options {
        std::string volume;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "volume", "Statistics of one volume: blocks, salvageable space, directory entries");
    cmd->add_option("VOLUME", opts->volume, "Volume name, as SYS or SYS:")->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string name = cli::volumeName(opts->volume);
        cli::Session session;
        std::uint32_t conn = cli::serverConnection(opts->server);
        // A zero from serverConnection is replaced by the primary server's ID, so every call below
        // goes to an actual connection number.
        if (conn == 0) conn = kavel::getPrimaryServerID();
        session.resetErrors();
        std::uint16_t number = 0;
        if (!NWServer::getVolNum(conn, name, number)) {
            session.checkServer("no volume " + name);
            cli::failWithText("getVolNum", "no volume " + name);
        }
        NWServer::TNWVolStats stats = {};
        if (!NWServer::volInfo(conn, name, stats)) {
            session.checkServer("volInfo " + name);
            cli::failWithText("volInfo", "the statistics of " + name + " could not be read");
        }
        // The block counts of the statistics stop at 65535; the space record counts in 32 bits.
        std::uint8_t space[nwrec::DIR_SPACE_INFO_SIZE] = {};
        const bool haveSpace = NWServer::getVolBlockInfo(conn, static_cast<std::uint8_t>(number), space);
        const auto word = [&](std::size_t offset) { return nwbuf::readAt<std::uint16_t>(stats, offset); };
        // count returns the space record's 32-bit value at the offset when that record was read.
        // Otherwise it falls back to the statistics' 16-bit field, and a fallback of SIZE_MAX
        // means there is no such field, giving null. Salvageable blocks pass SIZE_MAX, so without
        // a space record they show as empty.
        const auto count = [&](std::size_t offset, std::size_t fallback) -> cli::Json {
            if (haveSpace) return nwbuf::readAt<std::uint32_t>(space, offset);
            return fallback == SIZE_MAX ? cli::Json() : cli::Json(word(fallback));
        };
        cli::Record()
            .add("volume", "Volume", nwbuf::get(stats + nwrec::VOL_STATS_NAME, nwrec::VOLUME_NAME_SIZE))
            .add("number", "Number", number)
            .add("blockSize", "Block size", word(nwrec::VOL_STATS_SECTORS_PER_BLOCK) * 512)
            .add("totalBlocks", "Total blocks", count(nwrec::DIR_SPACE_TOTAL_BLOCKS, nwrec::VOL_STATS_TOTAL_BLOCKS))
            .add("freeBlocks", "Free blocks", count(nwrec::DIR_SPACE_FREE_BLOCKS, nwrec::VOL_STATS_FREE_BLOCKS))
            .add("salvageableBlocks", "Salvageable blocks", count(nwrec::DIR_SPACE_PURGEABLE_BLOCKS, SIZE_MAX))
            .add("dirEntries", "Directory entries", word(nwrec::VOL_STATS_TOTAL_DIR_SLOTS))
            .add("freeDirEntries", "Free entries", word(nwrec::VOL_STATS_FREE_DIR_SLOTS))
            .add("removable", "Removable", stats[nwrec::VOL_STATS_REMOVABLE] != 0)
            .print();
    });
}
