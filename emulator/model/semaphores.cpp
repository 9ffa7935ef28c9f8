/*
 * Keeps each server's semaphores in two tables: one row per named semaphore holding its value, and
 * one row per open that ties a handle to the connection holding it. open finds or creates the
 * semaphore and adds an open under a fresh handle. byHandle reads it back only for the server and
 * connection that opened it. close and closeAllOf delete opens first and then drop any semaphore
 * left with none, so a semaphore lasts exactly as long as some connection has it open.
 */
#include "model/semaphores.h"

#include <vector>

namespace emu::semaphores {

const Area AREA = {"semaphores", R"(
CREATE TABLE semaphores (
    id INTEGER PRIMARY KEY,
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    name TEXT NOT NULL, value INTEGER NOT NULL,
    UNIQUE (server, name)
);
CREATE TABLE semaphore_opens (
    handle INTEGER PRIMARY KEY,
    server TEXT NOT NULL,
    semaphore INTEGER NOT NULL REFERENCES semaphores(id) ON DELETE CASCADE,
    connection INTEGER NOT NULL
);
CREATE INDEX semaphore_opens_by_semaphore ON semaphore_opens(semaphore);
CREATE INDEX semaphore_opens_by_connection ON semaphore_opens(server, connection);
)"};

namespace {

// Counted from the store on each call, over the opens of every connection of the semaphore, not
// kept in a column.
std::uint16_t openCount(Db& db, std::int64_t id) {
    return static_cast<std::uint16_t>(
        db.scalar(Sql("SELECT COUNT(*) FROM semaphore_opens WHERE semaphore = ?"), 0, id));
}

void dropIfUnused(Db& db, std::int64_t id) {
    if (openCount(db, id) == 0) db.run(Sql("DELETE FROM semaphores WHERE id = ?"), id);
}

}  // namespace

std::uint32_t open(Db& db, std::string_view server, std::uint16_t connection, std::string_view name,
                   std::int16_t initial) {
    // The default 0 of scalar stands for no such semaphore on this server.
    std::int64_t id = db.scalar(Sql("SELECT id FROM semaphores WHERE server = ? AND name = ?"), 0, server, name);
    if (id == 0) {
        // initial only seeds a semaphore made here; opening an existing one leaves its value as
        // other connections have set it.
        db.run(Sql("INSERT INTO semaphores(server, name, value) VALUES (?, ?, ?)"), server, name, initial);
        id = db.scalar(Sql("SELECT id FROM semaphores WHERE server = ? AND name = ?"), 0, server, name);
    }
    // Handles are never 0 and never reused while the network lives, so a stale one finds nothing.
    const std::int64_t handle =
        db.scalar(Sql("SELECT COALESCE(MAX(handle), 0) + 1 FROM semaphore_opens"), 1);
    db.run(Sql("INSERT INTO semaphore_opens(handle, server, semaphore, connection) VALUES (?, ?, ?, ?)"), handle,
           server, id, connection);
    return static_cast<std::uint32_t>(handle);
}

std::optional<Semaphore> byHandle(Db& db, std::string_view server, std::uint16_t connection, std::uint32_t handle) {
    Statement q = db.query(Sql("SELECT s.id, s.server, s.name, s.value FROM semaphore_opens o "
                               "JOIN semaphores s ON s.id = o.semaphore "
                               "WHERE o.handle = ? AND o.server = ? AND o.connection = ?"),
                           handle, server, connection);
    if (!q.next()) return std::nullopt;
    Semaphore s{q.integer(0), q.text(1), q.text(2), q.as<std::int16_t>(3), 0};
    s.openCount = openCount(db, s.id);
    return s;
}

void setValue(Db& db, std::int64_t id, std::int16_t value) {
    db.run(Sql("UPDATE semaphores SET value = ? WHERE id = ?"), value, id);
}

void close(Db& db, std::uint32_t handle) {
    // Read before the delete, because the open row is gone afterwards; an unknown handle gives 0
    // and nothing is dropped.
    const std::int64_t id = db.scalar(Sql("SELECT semaphore FROM semaphore_opens WHERE handle = ?"), 0, handle);
    db.run(Sql("DELETE FROM semaphore_opens WHERE handle = ?"), handle);
    if (id != 0) dropIfUnused(db, id);
}

void closeAllOf(Db& db, std::string_view server, std::uint16_t connection) {
    std::vector<std::int64_t> touched;
    {
        // DISTINCT checks a semaphore once however often the connection opened it; the block ends
        // the statement before the delete runs.
        Statement q = db.query(Sql("SELECT DISTINCT semaphore FROM semaphore_opens WHERE server = ? AND connection = ?"),
                               server, connection);
        while (q.next()) touched.push_back(q.integer(0));
    }
    db.run(Sql("DELETE FROM semaphore_opens WHERE server = ? AND connection = ?"), server, connection);
    // Runs after the delete, so a semaphore still open on another connection keeps its row and
    // value.
    for (std::int64_t id : touched) dropIfUnused(db, id);
}

}  // namespace emu::semaphores
