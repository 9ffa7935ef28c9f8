/*
 * Defines the servers area: the server table with its counters, console log, loaded modules and
 * parameters, and seeds record_fields from the records layouts when the area is made. The
 * functions read servers by name or by tree, update per-server state (clock offset, peak
 * connections), return a statistics record as offset, size and value triples ready to be written
 * into a buffer, and keep the console log in arrival order. Server::now turns the stored offset
 * back into a server time by adding it to the host clock.
 */
#include "model/servers.h"

#include <algorithm>

#include "model/records.h"

namespace emu {
namespace {

// Run once as the area's fill, right after its tables are made; statistics rows reference these
// rows by foreign key, so a counter can only be stored under a name one of the layouts defines.
void fillRecordFields(Db& db) {
    struct Layout {
        const char* record;
        std::span<const records::Field> fields;
    };
    // The first member of each entry is the record name that record() is asked for and that
    // statistics rows carry.
    const Layout layouts[] = {{"server", records::SERVER_INFO},
                              {"cache", records::CACHE_INFO},
                              {"fileSystem", records::FILE_SYSTEM_STATS},
                              {"diskCache", records::DISK_CACHE_STATS}};
    for (const Layout& l : layouts)
        for (const records::Field& f : l.fields)
            db.run(Sql("INSERT INTO record_fields(record, name, at, size) VALUES (?, ?, ?, ?)"), l.record, f.name,
                   f.offset, f.size);
}

}  // namespace

namespace servers {

const Area AREA = {"servers", R"(
CREATE TABLE servers (
    name TEXT PRIMARY KEY,
    major INTEGER NOT NULL, minor INTEGER NOT NULL, revision INTEGER NOT NULL DEFAULT 0,
    tree TEXT NOT NULL DEFAULT '',
    max_connections INTEGER NOT NULL DEFAULT 20, peak_connections INTEGER NOT NULL DEFAULT 0,
    sft_level INTEGER NOT NULL DEFAULT 2, tts_level INTEGER NOT NULL DEFAULT 1,
    serial_number INTEGER NOT NULL DEFAULT 0, application_number INTEGER NOT NULL DEFAULT 0,
    logins_enabled INTEGER NOT NULL DEFAULT 1, clock_offset INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE INDEX servers_by_tree ON servers(tree, name);
-- Where each counter sits in its statistics record: the emulator's own layouts, kept beside the counters.
CREATE TABLE record_fields (
    record TEXT NOT NULL, name TEXT NOT NULL, at INTEGER NOT NULL, size INTEGER NOT NULL,
    PRIMARY KEY (record, name)
) WITHOUT ROWID;
CREATE TABLE statistics (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    record TEXT NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL,
    PRIMARY KEY (server, record, name),
    FOREIGN KEY (record, name) REFERENCES record_fields(record, name)
) WITHOUT ROWID;
CREATE TABLE console (
    id INTEGER PRIMARY KEY,
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    time TEXT NOT NULL, connection INTEGER NOT NULL, sender TEXT NOT NULL DEFAULT '', text TEXT NOT NULL
);
CREATE INDEX console_by_server ON console(server, id);
CREATE TABLE nlms (
    seq INTEGER PRIMARY KEY,
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    id INTEGER NOT NULL, file TEXT NOT NULL, name TEXT NOT NULL DEFAULT '',
    major INTEGER NOT NULL, minor INTEGER NOT NULL, revision INTEGER NOT NULL,
    released TEXT NOT NULL, notice TEXT NOT NULL DEFAULT '',
    UNIQUE (server, id)
);
CREATE TABLE parameters (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    name TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (server, name)
) WITHOUT ROWID;
)",
                   fillRecordFields};

// Reads thirteen columns from c on, in the order KAVEL_EMU_SERVER_COLUMNS lists them; c lets a
// query put the server's columns after columns of its own.
Server fromRow(const Statement& row, int c) {
    return {.name = row.text(c),
            .major = row.as<std::uint8_t>(c + 1), .minor = row.as<std::uint8_t>(c + 2),
            .revision = row.as<std::uint8_t>(c + 3),
            .tree = row.text(c + 4),
            .maxConnections = row.as<std::uint16_t>(c + 5), .peakConnections = row.as<std::uint16_t>(c + 6),
            .sftLevel = row.as<std::uint8_t>(c + 7), .ttsLevel = row.as<std::uint8_t>(c + 8),
            .serialNumber = row.as<std::uint32_t>(c + 9), .applicationNumber = row.as<std::uint16_t>(c + 10),
            .loginsEnabled = row.integer(c + 11) != 0,
            .clockOffset = row.integer(c + 12)};
}

std::optional<Server> named(Db& db, std::string_view name) {
    // The name is upper-cased and the key compares exactly, so only servers stored under
    // upper-case names are found.
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_SERVER_COLUMNS " FROM servers s WHERE s.name = ?"), upper(name));
    if (!q.next()) return std::nullopt;
    return fromRow(q, 0);
}

std::vector<Server> ofTree(Db& db, std::string_view tree) {
    std::vector<Server> out;
    // An empty tree is the default of servers in no tree; returning nothing keeps those from being
    // read as one tree's servers.
    if (tree.empty()) return out;
    Statement q = db.query(
        Sql("SELECT " KAVEL_EMU_SERVER_COLUMNS " FROM servers s WHERE s.tree = ? COLLATE NOCASE ORDER BY s.name"),
        tree);
    while (q.next()) out.push_back(fromRow(q, 0));
    return out;
}

std::uint16_t volumeCount(Db& db, std::string_view server) {
    // Clamped before the cast, so more than 65535 volumes read as 65535 instead of wrapping.
    return static_cast<std::uint16_t>(
        std::min<std::int64_t>(db.scalar(Sql("SELECT count(*) FROM volumes WHERE server = ?"), 0, server), 0xFFFF));
}

void setClock(Db& db, std::string_view server, const DateTime& t) {
    // The offset from the host clock is kept rather than the time, so the server clock goes on
    // running: host at 1000 s and t at 1060 s store 60, and an hour later now() gives host time
    // plus 60.
    db.run(Sql("UPDATE servers SET clock_offset = ? WHERE name = ?"), t.toSeconds() - DateTime::hostNow().toSeconds(),
           server);
}

void notePeak(Db& db, std::string_view server, std::uint16_t inUse) {
    // The condition keeps the highest count seen: with a peak of 5, inUse 3 changes nothing and
    // inUse 7 stores 7.
    db.run(Sql("UPDATE servers SET peak_connections = ?1 WHERE name = ?2 AND peak_connections < ?1"), inUse, server);
}

std::vector<Counter> record(Db& db, std::string_view server, std::string_view record) {
    std::vector<Counter> out;
    // The LEFT JOIN gives a row for every field of the layout, and a counter never set for this
    // server reads as 0; a record name with no layout gives an empty result.
    Statement q = db.query(Sql("SELECT f.at, f.size, coalesce(s.value, 0) FROM record_fields f "
                               "LEFT JOIN statistics s ON s.server = ?1 AND s.record = f.record AND s.name = f.name "
                               "WHERE f.record = ?2"),
                           server, record);
    while (q.next()) out.push_back({q.as<std::size_t>(0), q.as<std::size_t>(1), q.as<std::uint32_t>(2)});
    return out;
}

void addConsoleMessage(Db& db, std::string_view server, const ConsoleMessage& m) {
    // The time is stored as text, and the rowid id gives the order the messages came in, which
    // console() reads back by.
    db.run(Sql("INSERT INTO console(server, time, connection, sender, text) VALUES (?, ?, ?, ?, ?)"), server,
           m.time.text(), m.fromConnection, m.from, m.text);
}

std::vector<ConsoleMessage> console(Db& db, std::string_view server) {
    std::vector<ConsoleMessage> out;
    Statement q = db.query(Sql("SELECT time, connection, sender, text FROM console WHERE server = ? ORDER BY id"), server);
    while (q.next()) out.push_back({DateTime::fields(q.text(0)), q.as<std::uint16_t>(1), q.text(2), q.text(3)});
    return out;
}

}  // namespace servers

// With an offset beyond MAX_CLOCK_OFFSET either way, the clock reads as if the offset were exactly
// that limit.
DateTime Server::now() const {
    // What the store holds is kept within the range a description may give, so that no reading overflows.
    return DateTime::fromSeconds(DateTime::hostNow().toSeconds() +
                                 std::clamp(clockOffset, -MAX_CLOCK_OFFSET, MAX_CLOCK_OFFSET));
}

}  // namespace emu
