/*
 * Stores the workstation's local drive status, its first network letter, its network drive
 * mappings and the servers' open-file tables in SQLite, each function one statement. Setters
 * upsert, so repeating a call replaces the earlier value. Open-file readers sort by connection and
 * row id, and each open file is tied to its server row with ON DELETE CASCADE.
 */
#include "model/drives.h"

namespace emu::drives {

// drive_settings holds at most one row, id 1; when it is absent firstNetwork falls back to F.
const Area AREA = {"drives", R"(
CREATE TABLE local_drives (
    letter TEXT PRIMARY KEY CHECK (length(letter) = 1 AND letter BETWEEN 'A' AND 'Z'),
    status INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE drive_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    first_network TEXT NOT NULL DEFAULT 'F'
);
CREATE TABLE open_files (
    id INTEGER PRIMARY KEY,
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    connection INTEGER NOT NULL, path TEXT NOT NULL,
    lock_type INTEGER NOT NULL DEFAULT 0, access INTEGER NOT NULL DEFAULT 1, task INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX open_files_by_connection ON open_files(server, connection, id);
CREATE INDEX open_files_by_path ON open_files(server, path, connection);
)"};

namespace {

OpenFile fromRow(const Statement& q) {
    // Positional: columns must be selected in the order server, connection, path, lock_type,
    // access, task, as each query below does.
    return OpenFile{q.text(0), q.as<std::uint16_t>(1), q.text(2), q.as<std::uint8_t>(3), q.as<std::uint8_t>(4),
                    q.as<std::uint16_t>(5)};
}

}  // namespace

std::uint16_t localStatus(Db& db, char letter) {
    // A letter with no row reads as the default 0, a free drive.
    return static_cast<std::uint16_t>(
        db.scalar(Sql("SELECT status FROM local_drives WHERE letter = ?"), 0, std::string(1, letter)));
}

void setLocalStatus(Db& db, char letter, std::uint16_t status) {
    db.run(Sql("INSERT INTO local_drives(letter, status) VALUES (?, ?) "
               "ON CONFLICT(letter) DO UPDATE SET status = excluded.status"),
           std::string(1, letter), status);
}

char firstNetwork(Db& db) {
    Statement q = db.query(Sql("SELECT first_network FROM drive_settings WHERE id = 1"));
    if (!q.next()) return 'F';
    const std::string letter = q.text(0);
    // A stored value that is not a single letter A to Z is also replaced by F.
    return letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z' ? letter[0] : 'F';
}

void setFirstNetwork(Db& db, char letter) {
    db.run(Sql("INSERT INTO drive_settings(id, first_network) VALUES (1, ?) "
               "ON CONFLICT(id) DO UPDATE SET first_network = excluded.first_network"),
           std::string(1, letter));
}

void map(Db& db, char letter, std::uint32_t handle, std::string_view path) {
    // Mapping a letter again replaces its handle and path rather than adding a row.
    db.run(Sql("INSERT INTO drives(letter, handle, path) VALUES (?, ?, ?) "
               "ON CONFLICT(letter) DO UPDATE SET handle = excluded.handle, path = excluded.path"),
           std::string(1, letter), handle, path);
}

bool unmap(Db& db, char letter) {
    db.run(Sql("DELETE FROM drives WHERE letter = ?"), std::string(1, letter));
    // True only if a mapping for that letter existed and was removed.
    return db.changes() > 0;
}

void unmapAllOf(Db& db, std::uint32_t handle) { db.run(Sql("DELETE FROM drives WHERE handle = ?"), handle); }

std::vector<OpenFile> openFiles(Db& db, std::string_view server, std::uint16_t connection) {
    std::vector<OpenFile> out;
    Statement q = db.query(Sql("SELECT server, connection, path, lock_type, access, task FROM open_files "
                               "WHERE server = ? AND connection = ? ORDER BY id"),
                           server, connection);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

std::vector<OpenFile> usersOf(Db& db, std::string_view server, std::string_view path) {
    std::vector<OpenFile> out;
    // Every connection holding the path, grouped by connection, each in row id order.
    Statement q = db.query(Sql("SELECT server, connection, path, lock_type, access, task FROM open_files "
                               "WHERE server = ? AND path = ? ORDER BY connection, id"),
                           server, path);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

std::vector<OpenFile> allOpenFiles(Db& db, std::string_view server) {
    std::vector<OpenFile> out;
    Statement q = db.query(Sql("SELECT server, connection, path, lock_type, access, task FROM open_files "
                               "WHERE server = ? ORDER BY connection, id"),
                           server);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

void addOpenFile(Db& db, const OpenFile& f) {
    // The id is assigned by SQLite; the readers sort by it.
    db.run(Sql("INSERT INTO open_files(server, connection, path, lock_type, access, task) VALUES (?, ?, ?, ?, ?, ?)"),
           f.server, f.connection, f.path, f.lockType, f.access, f.task);
}

void closeAllOf(Db& db, std::string_view server, std::uint16_t connection) {
    // Removes every open file of that connection; other connections of the server keep theirs.
    db.run(Sql("DELETE FROM open_files WHERE server = ? AND connection = ?"), server, connection);
}

}  // namespace emu::drives
