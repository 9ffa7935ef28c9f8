/*
 * Keeps deleted volume files in a database table with their entry, metadata and bytes, so they can
 * be listed, salvaged or purged. erase reads a file whole, stores it through add, forgets its kept
 * metadata and then unlinks it. next, get and data read rows back, with fromRow turning each row
 * of the shared column list into a DeletedFile. totals counts a volume's entries and their
 * 4096-byte blocks.
 */
#include "model/deleted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <kavel/client/file_records.h>
#include <kavel/client/nwerrors.h>

namespace emu {
namespace deleted {

// The index on (server, volume, dir, id) serves next(), which filters by directory and walks ids
// upward; each entry is tied to its volume row with ON DELETE CASCADE.
const Area AREA = {"deleted", R"(
CREATE TABLE deleted_files (
    id INTEGER PRIMARY KEY,
    server TEXT NOT NULL, volume INTEGER NOT NULL, dir TEXT NOT NULL,
    name TEXT NOT NULL, name_space INTEGER NOT NULL DEFAULT 0,
    attributes INTEGER NOT NULL, owner INTEGER NOT NULL,
    created TEXT NOT NULL, accessed TEXT NOT NULL, updated TEXT NOT NULL, archived TEXT,
    updater INTEGER NOT NULL DEFAULT 0, archiver INTEGER NOT NULL DEFAULT 0,
    rights INTEGER NOT NULL DEFAULT 511,
    size INTEGER NOT NULL, deleted TEXT NOT NULL, deletor INTEGER NOT NULL,
    data BLOB NOT NULL,
    FOREIGN KEY (server, volume) REFERENCES volumes(server, number) ON DELETE CASCADE
);
CREATE INDEX deleted_files_dir ON deleted_files(server, volume, dir, id);
)"};

namespace {

// One column list shared by next() and get(); fromRow reads by position, so its order must match
// the indexes 0 to 17 used there.
#define KAVEL_EMU_DELETED_COLUMNS                                                                                     \
    "id, server, volume, dir, name, name_space, attributes, owner, created, accessed, updated, archived, updater, "   \
    "archiver, rights, size, deleted, deletor"

DeletedFile fromRow(const Statement& q) {
    DeletedFile f;
    f.id = q.integer(0);
    f.server = q.text(1);
    f.volume = q.as<std::uint16_t>(2);
    f.dir = q.text(3);
    f.name = q.text(4);
    f.nameSpace = q.as<std::uint8_t>(5);
    f.meta.attributes = q.as<std::uint32_t>(6);
    f.meta.owner = q.as<ObjectId>(7);
    f.meta.created = DateTime::fields(q.text(8));
    f.meta.accessed = DateTime::fields(q.text(9));
    f.meta.updated = DateTime::fields(q.text(10));
    // archived is the only nullable date; archivedSet records whether it was present so add() can
    // write NULL back.
    f.meta.archivedSet = !q.isNull(11);
    if (f.meta.archivedSet) f.meta.archived = DateTime::fields(q.text(11));
    f.meta.updater = q.as<ObjectId>(12);
    f.meta.archiver = q.as<ObjectId>(13);
    f.meta.rights = q.as<std::uint16_t>(14);
    f.size = q.as<std::uint64_t>(15);
    f.deleted = DateTime::fields(q.text(16));
    f.deletor = q.as<ObjectId>(17);
    return f;
}

}  // namespace

// Returns the first entry of the directory whose id exceeds after; passing each result's id back
// in walks the directory one entry per call, in id order.
std::optional<DeletedFile> next(Db& db, const VolumePath& dir, std::int64_t after) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_DELETED_COLUMNS " FROM deleted_files WHERE server = ? AND "
                               "volume = ? AND dir = ? AND id > ? ORDER BY id LIMIT 1"),
                           dir.server, dir.volume, dir.path, after);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

std::optional<DeletedFile> get(Db& db, std::int64_t id) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_DELETED_COLUMNS " FROM deleted_files WHERE id = ?"), id);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

std::vector<std::uint8_t> data(Db& db, std::int64_t id) {
    Statement q = db.query(Sql("SELECT data FROM deleted_files WHERE id = ?"), id);
    // An unknown id yields an empty vector, the same as the bytes of an empty file.
    if (!q.next()) return {};
    return q.blob(0);
}

Totals totals(Db& db, std::string_view server, std::uint16_t volume) {
    // Each file is rounded up to whole 4096-byte blocks: size 5000 gives (5000 + 4095) / 4096 = 2,
    // size 0 gives 0. coalesce turns the sum over no rows into 0, and count always returns one
    // row.
    Statement q = db.query(Sql("SELECT count(*), coalesce(sum((size + 4095) / 4096), 0) FROM deleted_files "
                               "WHERE server = ? AND volume = ?"),
                           server, volume);
    Totals t;
    if (q.next()) {
        t.files = q.as<std::uint32_t>(0);
        t.blocks = q.as<std::uint32_t>(1);
    }
    return t;
}

// The size column comes from bytes.size(), not from f.size, and f.id is not written; SQLite
// assigns the id.
std::int64_t add(Db& db, const DeletedFile& f, const std::vector<std::uint8_t>& bytes) {
    db.run(Sql("INSERT INTO deleted_files (server, volume, dir, name, name_space, attributes, owner, created, "
               "accessed, updated, archived, updater, archiver, rights, size, deleted, deletor, data) VALUES "
               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           f.server, f.volume, f.dir, f.name, f.nameSpace, f.meta.attributes, f.meta.owner, f.meta.created.text(),
           f.meta.accessed.text(), f.meta.updated.text(),
           f.meta.archivedSet ? std::optional<std::string>(f.meta.archived.text()) : std::nullopt, f.meta.updater,
           f.meta.archiver, f.meta.rights, static_cast<std::int64_t>(bytes.size()), f.deleted.text(), f.deletor,
           bytes);
    // The rowid of the insert just made on this connection, which is the new entry's id.
    return sqlite3_last_insert_rowid(db.handle());
}

void remove(Db& db, std::int64_t id) { db.run(Sql("DELETE FROM deleted_files WHERE id = ?"), id); }

std::uint32_t directoryBase(std::string_view dir) {
    // FNV-1a: the same directory always gets the same number.
    std::uint32_t h = 2166136261u;
    for (const char c : dir) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

std::uint32_t erase(Network& net, const VolumePath& at, ObjectId deletor, const DateTime& when) {
    const auto entry = files::find(net, at);
    // A missing entry and an empty path (the volume root) both count as no file found; directories
    // are refused next, then read-only files.
    if (!entry || at.path.empty()) return nwerr::NO_FILES_FOUND;
    if (entry->directory) return nwerr::NO_FILES_FOUND;
    if (entry->meta.attributes & nwrec::ATTR_READ_ONLY) return nwerr::NO_MODIFY_PRIVILEGES;

    FileHandle file = files::open(net, at, O_RDONLY);
    if (!file) return nwerr::NO_FILES_FOUND;
    std::vector<std::uint8_t> bytes;
    // The whole file is read into memory in 64 KiB chunks; a read error returns FAILURE before
    // anything is recorded.
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0) return nwerr::FAILURE;
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }

    DeletedFile f;
    f.server = at.server;
    f.volume = at.volume;
    // dir is the parent path, so next() on that directory lists this entry; the name comes from
    // the found entry rather than from the path.
    f.dir = files::parentOf(at.path);
    f.name = entry->name;
    f.meta = entry->meta;
    f.size = bytes.size();
    f.deleted = when;
    f.deletor = deletor;
    add(net.db(), f, bytes);
    files::forgetMeta(net.db(), at);
    // The bytes are kept before the file goes; should the unlink fail, the change is rolled back with it.
    if (!files::unlink(net, at)) throw StoreError(SQLITE_IOERR, "cannot remove " + at.path + " from its folder");
    return nwerr::SUCCESSFUL;
}

}  // namespace deleted
}  // namespace emu
