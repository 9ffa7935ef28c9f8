/*
 * Keeps each server's connection table in SQLite, keyed by server and number, and reads rows back
 * into Connection through one shared column list and fromRow. Rows disappear with their server
 * through the cascading foreign key. The lookups by number, by logged-in object, the count and the
 * free-number search are combined by attach. It checks the workstation's limit, takes a free
 * number on the server, records the connection and the server's peak, then registers a new client
 * handle. link joins a handle's client record, its server and its connection row in one query.
 */
#include "model/connections.h"

#include <algorithm>
#include <cstring>

namespace emu::connections {

// The index on (server, object, number) lets `of` find an object's connections already in number
// order, without sorting.
const Area AREA = {"connections", R"(
CREATE TABLE connections (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    number INTEGER NOT NULL,
    object INTEGER NOT NULL DEFAULT 0,
    login_time TEXT NOT NULL DEFAULT '1980-01-01 00:00:00',
    network INTEGER NOT NULL DEFAULT 0, node BLOB NOT NULL DEFAULT X'000000000000', socket INTEGER NOT NULL DEFAULT 16387,
    broadcast_mode INTEGER NOT NULL DEFAULT 0,
    message TEXT,
    bytes_read INTEGER NOT NULL DEFAULT 0, bytes_written INTEGER NOT NULL DEFAULT 0,
    requests INTEGER NOT NULL DEFAULT 0, open_files INTEGER NOT NULL DEFAULT 0, locks INTEGER NOT NULL DEFAULT 0,
    projected INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (server, number)
) WITHOUT ROWID;
CREATE INDEX connections_by_object ON connections(server, object, number);
)"};

namespace {

// Shared by every SELECT read with fromRow; its order defines the offsets fromRow uses, and link
// appends it after the client and server column lists.
#define KAVEL_EMU_CONNECTION_COLUMNS                                                                                   \
    "n.number, n.object, n.login_time, n.network, n.node, n.socket, n.broadcast_mode, n.message, n.bytes_read, "      \
    "n.bytes_written, n.requests, n.open_files, n.locks, n.projected"

// c is the index of the first connection column, so the same reader works when these columns
// follow others in a join.
Connection fromRow(const Statement& row, int c) {
    Connection n;
    n.number = row.as<std::uint16_t>(c);
    n.object = row.as<ObjectId>(c + 1);
    n.loginTime = DateTime::fields(row.text(c + 2));
    n.station.network = row.as<std::uint32_t>(c + 3);
    const std::vector<std::uint8_t> node = row.blob(c + 4);
    // Copies at most the array's size: a shorter blob leaves the remaining node bytes unchanged,
    // and a longer one is cut.
    std::memcpy(n.station.node.data(), node.data(), std::min(node.size(), n.station.node.size()));
    n.station.socket = row.as<std::uint16_t>(c + 5);
    // A stored mode outside 0..3 is clamped before the cast, so 7 reads as 3 and -1 as 0.
    n.broadcastMode = static_cast<BroadcastMode>(std::clamp<std::int64_t>(row.integer(c + 6), 0, 3));
    n.message = row.optionalText(c + 7);
    n.bytesRead = row.as<std::uint64_t>(c + 8);
    n.bytesWritten = row.as<std::uint64_t>(c + 9);
    n.requests = row.as<std::uint32_t>(c + 10);
    n.openFiles = row.as<std::uint16_t>(c + 11);
    n.locks = row.as<std::uint16_t>(c + 12);
    n.projected = row.as<std::int32_t>(c + 13);
    return n;
}

}  // namespace

std::optional<Connection> get(Db& db, std::string_view server, std::uint16_t number) {
    Statement q = db.query(
        Sql("SELECT " KAVEL_EMU_CONNECTION_COLUMNS " FROM connections n WHERE n.server = ? AND n.number = ?"), server,
        number);
    if (!q.next()) return std::nullopt;
    return fromRow(q, 0);
}

std::vector<Connection> all(Db& db, std::string_view server) {
    std::vector<Connection> out;
    Statement q =
        db.query(Sql("SELECT " KAVEL_EMU_CONNECTION_COLUMNS " FROM connections n WHERE n.server = ? ORDER BY n.number"),
                 server);
    while (q.next()) out.push_back(fromRow(q, 0));
    return out;
}

std::vector<std::uint16_t> of(Db& db, std::string_view server, ObjectId object, std::size_t max) {
    std::vector<std::uint16_t> out;
    // Object 0 marks connections attached but not logged in, so listing them here would return
    // every anonymous connection.
    if (object == 0) return out;
    Statement q = db.query(
        Sql("SELECT number FROM connections INDEXED BY connections_by_object WHERE server = ? AND object = ? "
            "ORDER BY number LIMIT ?"),
        server, object,
        max);
    while (q.next()) out.push_back(q.as<std::uint16_t>(0));
    return out;
}

std::uint16_t inUse(Db& db, std::string_view server) {
    // The count saturates at 0xFFFF instead of wrapping in the 16-bit result.
    return static_cast<std::uint16_t>(std::min<std::int64_t>(
        db.scalar(Sql("SELECT count(*) FROM connections WHERE server = ?"), 0, server), 0xFFFF));
}

std::uint16_t unusedNumber(Db& db, std::string_view server, std::uint16_t max) {
    // The first number after which a gap follows, or 1 when 1 itself is free.
    const std::int64_t n = db.scalar(
        Sql("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM connections WHERE server = ?1 AND number = 1) THEN 1 ELSE "
            "(SELECT min(c.number) + 1 FROM connections c WHERE c.server = ?1 AND NOT EXISTS "
            "(SELECT 1 FROM connections d WHERE d.server = ?1 AND d.number = c.number + 1)) END"),
        0, server);
    // With 1, 2, 3 and 5 in use the query yields 4, and with none in use it yields 1. With exactly
    // 1..max in use it yields max + 1, which fails the range check and gives 0.
    return n >= 1 && n <= max ? static_cast<std::uint16_t>(n) : 0;
}

void add(Db& db, std::string_view server, const Connection& c) {
    // Every column is bound explicitly, so the schema defaults never apply to rows added here; the
    // node array is copied into a vector to bind it as a blob.
    db.run(Sql("INSERT INTO connections(server, number, object, login_time, network, node, socket, broadcast_mode, "
               "message, bytes_read, bytes_written, requests, open_files, locks, projected) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           server, c.number, c.object, c.loginTime.text(), c.station.network,
           std::vector<std::uint8_t>(c.station.node.begin(), c.station.node.end()), c.station.socket,
           static_cast<int>(c.broadcastMode), c.message, c.bytesRead, c.bytesWritten, c.requests, c.openFiles,
           c.locks, c.projected);
}

void setBroadcastMode(Db& db, std::string_view server, std::uint16_t number, BroadcastMode mode) {
    db.run(Sql("UPDATE connections SET broadcast_mode = ? WHERE server = ? AND number = ?"), static_cast<int>(mode),
           server, number);
}

void setMessage(Db& db, std::string_view server, std::uint16_t number, const std::optional<std::string>& message) {
    // A none message binds NULL, which clears the waiting message; optionalText reads it back as
    // none.
    db.run(Sql("UPDATE connections SET message = ? WHERE server = ? AND number = ?"), message, server, number);
}

std::optional<Link> link(Db& db, std::uint32_t handle) {
    // The three column lists are concatenated in one SELECT, and the inner joins yield no row when
    // the server or connection entry is gone, so a stale handle gives none.
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_CLIENT_CONNECTION_COLUMNS ", " KAVEL_EMU_SERVER_COLUMNS
                               ", " KAVEL_EMU_CONNECTION_COLUMNS
                               " FROM client_connections c JOIN servers s ON s.name = c.server "
                               "JOIN connections n ON n.server = c.server AND n.number = c.number WHERE c.handle = ?"),
                           handle);
    if (!q.next()) return std::nullopt;
    // The server columns start right after the client columns, and the connection columns after
    // both.
    constexpr int SERVER = workstation::CLIENT_CONNECTION_COLUMN_COUNT;
    return Link{workstation::fromRow(q, 0), servers::fromRow(q, SERVER),
                fromRow(q, SERVER + servers::SERVER_COLUMN_COUNT)};
}

std::optional<ClientConnection> attach(Db& db, const Server& server, bool licensed) {
    const Workstation ws = workstation::get(db);
    // The workstation's limit is checked before anything is written, so a refusal leaves no rows
    // behind.
    if (workstation::connectionCount(db) >= ws.maxConnections) return std::nullopt;
    const std::uint16_t number = unusedNumber(db, server.name, server.maxConnections);
    if (number == 0) return std::nullopt;
    Connection c;
    c.number = number;
    c.loginTime = server.now();
    c.station = ws.address;
    add(db, server.name, c);
    // The connection row is added first so the count passed to notePeak includes it.
    servers::notePeak(db, server.name, inUse(db, server.name));
    // unusedHandle is read before addConnection stores the handle. The check-then-insert steps
    // here rely on the caller's transaction to keep them atomic.
    const ClientConnection client{workstation::unusedHandle(db), server.name, number, licensed};
    workstation::addConnection(db, client);
    return client;
}

}  // namespace emu::connections
