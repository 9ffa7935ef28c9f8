// The servers: version and connection limits, clock, statistics counters, console messages, NLMs and
// parameters. A server is known by its name, upper case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"
#include "model/types.h"

namespace emu {

struct Server {
    std::string name;
    std::uint8_t major = 3, minor = 12, revision = 0;
    std::string tree;                  // NDS tree, "" for a bindery-only server
    std::uint16_t maxConnections = 20;
    std::uint16_t peakConnections = 0;
    std::uint8_t sftLevel = 2, ttsLevel = 1;
    std::uint32_t serialNumber = 0;
    std::uint16_t applicationNumber = 0;
    bool loginsEnabled = true;
    std::int64_t clockOffset = 0;      // seconds the server's clock is ahead of the host's local time

    DateTime now() const;              // the server's clock
};

struct ConsoleMessage {
    DateTime time;
    std::uint16_t fromConnection = 0;
    std::string from;                  // the object logged in there when it was sent, "" when none
    std::string text;
};

// One counter of a statistics record, where the record carries it.
struct Counter {
    std::size_t offset = 0;
    std::size_t size = 4;              // 1, 2 or 4 bytes
    std::uint32_t value = 0;
};

namespace servers {

extern const Area AREA;

// SELECT list of a Server, for queries of other areas that join servers as s.
#define KAVEL_EMU_SERVER_COLUMNS                                                                                       \
    "s.name, s.major, s.minor, s.revision, s.tree, s.max_connections, s.peak_connections, s.sft_level, s.tts_level, " \
    "s.serial_number, s.application_number, s.logins_enabled, s.clock_offset"
inline constexpr int SERVER_COLUMN_COUNT = 13;
Server fromRow(const Statement& row, int first);

std::optional<Server> named(Db& db, std::string_view name);  // name ignoring case
std::vector<Server> ofTree(Db& db, std::string_view tree);   // in name order; none for ""
std::uint16_t volumeCount(Db& db, std::string_view server);

// From now on the server's clock reads t plus the time passed.
void setClock(Db& db, std::string_view server, const DateTime& t);
// Raises the peak connection count to inUse when it is higher.
void notePeak(Db& db, std::string_view server, std::uint16_t inUse);

// Every field of a statistics record ("server", "cache", "fileSystem", "diskCache"), 0 for a counter not kept.
std::vector<Counter> record(Db& db, std::string_view server, std::string_view record);

void addConsoleMessage(Db& db, std::string_view server, const ConsoleMessage& message);
std::vector<ConsoleMessage> console(Db& db, std::string_view server);  // oldest first

}  // namespace servers
}  // namespace emu
