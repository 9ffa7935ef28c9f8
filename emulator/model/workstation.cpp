/*
 * Defines the schema and the accessors of the workstation's own state. A one-row workstation
 * table, held to id 1 by its CHECK, keeps the address and settings; client_connections and drives
 * hold the connections and drive mappings. The code page lives in a separate area whose
 * initializer stores the default. The setters update the existing row and never create it.
 */
#include "model/workstation.h"

#include <cstring>

namespace emu::workstation {

// The socket default 16387 is 0x4003, the same as StationAddress's default.
const Area AREA = {"workstation", R"(
CREATE TABLE workstation (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    network INTEGER NOT NULL, node BLOB NOT NULL, socket INTEGER NOT NULL DEFAULT 16387,
    max_connections INTEGER NOT NULL DEFAULT 50, error_mode INTEGER NOT NULL DEFAULT 0,
    primary_handle INTEGER NOT NULL DEFAULT 0, preferred_server TEXT NOT NULL DEFAULT ''
);
CREATE TABLE client_connections (
    handle INTEGER PRIMARY KEY,
    server TEXT NOT NULL REFERENCES servers(name),
    number INTEGER NOT NULL, licensed INTEGER NOT NULL DEFAULT 1,
    UNIQUE (server, number)
);
CREATE INDEX client_connections_by_server ON client_connections(server, handle);
CREATE TABLE drives (
    letter TEXT PRIMARY KEY,
    handle INTEGER NOT NULL REFERENCES client_connections(handle),
    path TEXT NOT NULL
) WITHOUT ROWID;
)"};

// The function given with the area stores codepage::DEFAULT, so the locale row is present once the
// area is set up.
const Area LOCALE_AREA = {"locale", R"(
CREATE TABLE workstation_locale (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    code_page INTEGER NOT NULL
);
)",
                          [](Db& db) { setCodePage(db, codepage::DEFAULT); }};

std::uint16_t codePage(Db& db) {
    // codepage::DEFAULT is also what a database without a locale row reports.
    return static_cast<std::uint16_t>(
        db.scalar(Sql("SELECT code_page FROM workstation_locale WHERE id = 1"), codepage::DEFAULT));
}

void setCodePage(Db& db, std::uint16_t page) {
    db.run(Sql("INSERT INTO workstation_locale(id, code_page) VALUES (1, ?) "
               "ON CONFLICT(id) DO UPDATE SET code_page = excluded.code_page"),
           page);
}

Workstation get(Db& db) {
    Workstation w;
    Statement q = db.query(Sql("SELECT network, node, socket, max_connections, error_mode, primary_handle, "
                               "preferred_server FROM workstation WHERE id = 1"));
    // With no workstation row the defaults are returned, code page included, without reading the
    // locale table.
    if (!q.next()) return w;
    w.address.network = q.as<std::uint32_t>(0);
    const std::vector<std::uint8_t> node = q.blob(1);
    // A shorter stored node leaves its last bytes zero; a longer one is cut to six.
    std::memcpy(w.address.node.data(), node.data(), std::min(node.size(), w.address.node.size()));
    w.address.socket = q.as<std::uint16_t>(2);
    w.maxConnections = q.as<std::uint16_t>(3);
    w.errorMode = q.as<std::uint8_t>(4);
    w.primary = q.as<std::uint32_t>(5);
    w.preferredServer = q.text(6);
    w.codePage = codePage(db);
    return w;
}

// Like the other setters, this changes nothing when the workstation row is missing.
void setErrorMode(Db& db, std::uint8_t mode) { db.run(Sql("UPDATE workstation SET error_mode = ? WHERE id = 1"), mode); }

void setPrimary(Db& db, std::uint32_t handle) {
    db.run(Sql("UPDATE workstation SET primary_handle = ? WHERE id = 1"), handle);
}

void setPreferredServer(Db& db, std::string_view server) {
    db.run(Sql("UPDATE workstation SET preferred_server = ? WHERE id = 1"), server);
}

// c is the index of the first of the four columns, in the order of
// KAVEL_EMU_CLIENT_CONNECTION_COLUMNS.
ClientConnection fromRow(const Statement& row, int c) {
    return {row.as<std::uint32_t>(c), row.text(c + 1), row.as<std::uint16_t>(c + 2), row.integer(c + 3) != 0};
}

std::optional<ClientConnection> connection(Db& db, std::uint32_t handle) {
    Statement q =
        db.query(Sql("SELECT " KAVEL_EMU_CLIENT_CONNECTION_COLUMNS " FROM client_connections c WHERE c.handle = ?"),
                 handle);
    if (!q.next()) return std::nullopt;
    return fromRow(q, 0);
}

std::optional<ClientConnection> connectionTo(Db& db, std::string_view server) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_CLIENT_CONNECTION_COLUMNS
                               " FROM client_connections c WHERE c.server = ? ORDER BY c.handle LIMIT 1"),
                           upper(server));
    if (!q.next()) return std::nullopt;
    return fromRow(q, 0);
}

std::optional<std::uint32_t> handleAfter(Db& db, std::uint32_t after) {
    // min() is NULL when no handle is higher, and scalar's default 0 then stands for none, so a
    // handle 0 would never be reported.
    const std::int64_t h = db.scalar(Sql("SELECT min(handle) FROM client_connections WHERE handle > ?"), 0, after);
    if (h == 0) return std::nullopt;
    return static_cast<std::uint32_t>(h);
}

std::vector<std::uint32_t> handles(Db& db, std::size_t max) {
    std::vector<std::uint32_t> out;
    Statement q = db.query(Sql("SELECT handle FROM client_connections ORDER BY handle LIMIT ?"), max);
    while (q.next()) out.push_back(q.as<std::uint32_t>(0));
    return out;
}

std::size_t connectionCount(Db& db) {
    return static_cast<std::size_t>(db.scalar(Sql("SELECT count(*) FROM client_connections"), 0));
}

// Handles {1, 2, 4}: c = 2 has no successor, giving 3. Without a handle 1 the EXISTS test fails
// and coalesce gives 1, as it does for an empty table. Handles {1, 2, 3} give 4.
std::uint32_t unusedHandle(Db& db) {
    // The first gap in the handles, counting from 1; a workstation holds a few dozen connections at most.
    return static_cast<std::uint32_t>(
        db.scalar(Sql("SELECT coalesce((SELECT min(c.handle) + 1 FROM client_connections c WHERE NOT EXISTS "
                      "(SELECT 1 FROM client_connections d WHERE d.handle = c.handle + 1) "
                      "AND EXISTS (SELECT 1 FROM client_connections WHERE handle = 1)), 1)"),
                  1));
}

void addConnection(Db& db, const ClientConnection& c) {
    // A handle or a (server, number) pair already in the table breaks its key or unique
    // constraint.
    db.run(Sql("INSERT INTO client_connections(handle, server, number, licensed) VALUES (?, ?, ?, ?)"), c.handle,
           c.server, c.number, c.licensed);
}

std::optional<DriveMapping> drive(Db& db, char letter) {
    // The letter is bound as a one-character string to match the TEXT key, and it is compared
    // exactly as given, case included.
    Statement q = db.query(Sql("SELECT handle, path FROM drives WHERE letter = ?"), std::string(1, letter));
    if (!q.next()) return std::nullopt;
    return DriveMapping{letter, q.as<std::uint32_t>(0), q.text(1)};
}

}  // namespace emu::workstation
