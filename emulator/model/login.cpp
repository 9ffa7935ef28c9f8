/*
 * Keeps three tables per server: whether it is down, its intruder-detection setting, and each
 * object's count of wrong passwords along with any lock. Dropping a connection clears what it held
 * on the server side and, when this workstation has a handle on it, also the handle, its drive
 * mappings and its primary-connection mark. bringDown does this for every connection and then
 * marks the server down. locked, noteFailure and noteSuccess share login_failures, and the
 * server's own clock decides when a lock ends.
 */
#include "model/login.h"

#include <vector>

#include "model/drives.h"
#include "model/semaphores.h"

namespace emu::login {

// Every table is cleared along with its server; locked_until is NULL until an account is first
// locked.
const Area AREA = {"login", R"(
CREATE TABLE downed_servers (
    server TEXT PRIMARY KEY REFERENCES servers(name) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE intruder_detection (
    server TEXT PRIMARY KEY REFERENCES servers(name) ON DELETE CASCADE,
    attempts INTEGER NOT NULL, lock_minutes INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE login_failures (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    object INTEGER NOT NULL, failures INTEGER NOT NULL DEFAULT 0,
    locked_until INTEGER,
    PRIMARY KEY (server, object)
) WITHOUT ROWID;
)"};

// A server is down exactly when it has a row here.
bool isDown(Db& db, std::string_view server) {
    return db.scalar(Sql("SELECT COUNT(*) FROM downed_servers WHERE server = ?"), 0, server) != 0;
}

void bringDown(Db& db, std::string_view server) {
    std::vector<std::uint16_t> numbers;
    {
        // The numbers are read into a list and the statement closed before any drop, since each
        // drop deletes from this same table.
        Statement q = db.query(Sql("SELECT number FROM connections WHERE server = ? ORDER BY number"), server);
        while (q.next()) numbers.push_back(q.as<std::uint16_t>(0));
    }
    for (std::uint16_t number : numbers) dropConnection(db, server, number);
    // Handles of this workstation that had lost their entry at the server go too.
    std::vector<std::uint32_t> handles;
    {
        // dropConnection removes the handles of the connections it found; handles still left for
        // this server had no connection row, and they go here.
        Statement q = db.query(Sql("SELECT handle FROM client_connections WHERE server = ?"), server);
        while (q.next()) handles.push_back(q.as<std::uint32_t>(0));
    }
    for (std::uint32_t handle : handles) dropHandle(db, handle);
    markDown(db, server);
}

void markDown(Db& db, std::string_view server) {
    // OR IGNORE makes marking an already-down server a no-op.
    db.run(Sql("INSERT OR IGNORE INTO downed_servers(server) VALUES (?)"), server);
}

// Only the mark goes; dropped connections are not restored.
void bringUp(Db& db, std::string_view server) { db.run(Sql("DELETE FROM downed_servers WHERE server = ?"), server); }

void dropConnection(Db& db, std::string_view server, std::uint16_t number) {
    // What the connection holds goes before its row.
    semaphores::closeAllOf(db, server, number);
    drives::closeAllOf(db, server, number);
    db.run(Sql("DELETE FROM connections WHERE server = ? AND number = ?"), server, number);
    // 0, the scalar's default when no row matches, means this workstation has no handle on the
    // connection.
    const std::int64_t handle =
        db.scalar(Sql("SELECT handle FROM client_connections WHERE server = ? AND number = ?"), 0, server, number);
    if (handle == 0) return;
    drives::unmapAllOf(db, static_cast<std::uint32_t>(handle));
    db.run(Sql("DELETE FROM client_connections WHERE handle = ?"), handle);
    // The workstation has a single row, id 1, and primary_handle is cleared only when it pointed
    // at this handle.
    db.run(Sql("UPDATE workstation SET primary_handle = 0 WHERE id = 1 AND primary_handle = ?"), handle);
}

void dropHandle(Db& db, std::uint32_t handle) {
    std::string server;
    std::uint16_t number = 0;
    {
        Statement q = db.query(Sql("SELECT server, number FROM client_connections WHERE handle = ?"), handle);
        if (q.next()) {
            server = q.text(0);
            number = q.as<std::uint16_t>(1);
        }
    }
    // An empty server means the handle had no row; the steps below run anyway and do nothing when
    // dropConnection has already done them.
    if (!server.empty()) dropConnection(db, server, number);
    drives::unmapAllOf(db, handle);
    db.run(Sql("DELETE FROM client_connections WHERE handle = ?"), handle);
    db.run(Sql("UPDATE workstation SET primary_handle = 0 WHERE id = 1 AND primary_handle = ?"), handle);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> intruderDetection(Db& db, std::string_view server) {
    Statement q = db.query(Sql("SELECT attempts, lock_minutes FROM intruder_detection WHERE server = ?"), server);
    if (!q.next()) return std::nullopt;
    return std::make_pair(q.as<std::uint32_t>(0), q.as<std::uint32_t>(1));
}

namespace {

struct Detection {
    std::uint32_t attempts = DEFAULT_ATTEMPTS;
    std::uint32_t lockMinutes = DEFAULT_LOCK_MINUTES;
};

// A server without its own setting row gets the defaults of 7 attempts and 15 minutes.
Detection detectionOf(Db& db, std::string_view server) {
    const auto set = intruderDetection(db, server);
    return set ? Detection{set->first, set->second} : Detection{};
}

}  // namespace

bool locked(Db& db, const Server& server, ObjectId object) {
    const std::int64_t until =
        db.scalar(Sql("SELECT locked_until FROM login_failures WHERE server = ? AND object = ?"), 0, server.name, object);
    // No row reads as 0 through the scalar's default and means unlocked. A lock ends once the
    // server's clock reaches locked_until, and the row is not cleared then.
    return until != 0 && server.now().toSeconds() < until;
}

void noteFailure(Db& db, const Server& server, ObjectId object) {
    const Detection d = detectionOf(db, server.name);
    // The upsert creates the row at 1 or adds one, and the count is read back after it.
    db.run(Sql("INSERT INTO login_failures(server, object, failures) VALUES (?, ?, 1) "
               "ON CONFLICT(server, object) DO UPDATE SET failures = failures + 1"),
           server.name, object);
    const std::int64_t failures =
        db.scalar(Sql("SELECT failures FROM login_failures WHERE server = ? AND object = ?"), 0, server.name, object);
    // attempts 0 turns locking off. With the defaults, the 7th wrong password in a row sets
    // locked_until to now + 900 seconds and starts the count again at 0.
    if (d.attempts == 0 || failures < d.attempts) return;
    // The product is taken in 64 bits so that a large lockMinutes cannot wrap.
    db.run(Sql("UPDATE login_failures SET failures = 0, locked_until = ? WHERE server = ? AND object = ?"),
           server.now().toSeconds() + std::int64_t{60} * d.lockMinutes, server.name, object);
}

void noteSuccess(Db& db, std::string_view server, ObjectId object) {
    // Deleting the row clears both the count and any lock.
    db.run(Sql("DELETE FROM login_failures WHERE server = ? AND object = ?"), server, object);
}

void setIntruderDetection(Db& db, std::string_view server, std::uint32_t attempts, std::uint32_t lockMinutes) {
    // On a second call for the server, excluded carries the new values over the stored ones.
    db.run(Sql("INSERT INTO intruder_detection(server, attempts, lock_minutes) VALUES (?, ?, ?) "
               "ON CONFLICT(server) DO UPDATE SET attempts = excluded.attempts, lock_minutes = excluded.lock_minutes"),
           server, attempts, lockMinutes);
}

void setLogin(Db& db, std::string_view server, std::uint16_t number, ObjectId object, const DateTime& at) {
    // Object 0 logs the connection out; the login time is stored as DateTime's text.
    db.run(Sql("UPDATE connections SET object = ?, login_time = ? WHERE server = ? AND number = ?"), object,
           at.text(), server, number);
}

}  // namespace emu::login
