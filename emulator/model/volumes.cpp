/*
 * Holds the volume schema and the row mapping for volumes and trustee assignments, and opens
 * volume files on the host. FileHandle owns one descriptor and closes it when replaced or
 * destroyed. openBelow descends from a directory descriptor one component at a time with openat,
 * refusing links and special files. volumes::open turns a server, volume and DOS-style path into
 * those components below volumes/<server>/<volume> of the network directory's descriptor.
 */
#include "model/volumes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace emu {

// The self-check stops a self-move from closing the descriptor it is about to keep; the descriptor
// held before is closed before the other's is taken.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor to the caller, who must close it; the handle becomes empty.
int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileHandle openBelow(int dirFd, const std::vector<std::string>& parts, int flags, mode_t mode) {
    // Every component is checked before anything is opened, so a refused path touches nothing on
    // disk and always leaves errno at EINVAL.
    if (parts.empty()) {
        errno = EINVAL;
        return FileHandle();
    }
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            errno = EINVAL;
            return FileHandle();
        }
    FileHandle folder;
    int at = dirFd;
    // Each folder is opened relative to the previous one before that one is closed by the move
    // into folder, so at stays a live descriptor throughout.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        FileHandle next(::openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return FileHandle();
        folder = std::move(next);
        at = folder.get();
    }
    // Opened without blocking, so that a FIFO planted in a volume cannot stall the caller.
    FileHandle file(::openat(at, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode));
    if (!file) return FileHandle();
    // The type is checked on the opened descriptor itself, not through a second lookup of the
    // name, so a swap of the name cannot change what was checked.
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return FileHandle();
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        errno = EINVAL;
        return FileHandle();
    }
    // The non-blocking flag forced for the open is cleared again unless the caller asked for it.
    if (!(flags & O_NONBLOCK)) ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

namespace volumes {

// Trustee rows go with their volume through the cascading foreign key; their id column gives
// trustees() its order.
const Area AREA = {"volumes", R"(
CREATE TABLE volumes (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    number INTEGER NOT NULL, name TEXT NOT NULL,
    block_size INTEGER NOT NULL DEFAULT 4096, total_blocks INTEGER NOT NULL DEFAULT 0,
    free_blocks INTEGER NOT NULL DEFAULT 0, dir_entries INTEGER NOT NULL DEFAULT 0,
    free_dir_entries INTEGER NOT NULL DEFAULT 0,
    removable INTEGER NOT NULL DEFAULT 0, mounted INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (server, number),
    UNIQUE (server, name)
) WITHOUT ROWID;
CREATE TABLE trustees (
    id INTEGER PRIMARY KEY,
    server TEXT NOT NULL, volume INTEGER NOT NULL,
    path TEXT NOT NULL, object INTEGER NOT NULL, rights INTEGER NOT NULL,
    UNIQUE (server, volume, path, object),
    FOREIGN KEY (server, volume) REFERENCES volumes(server, number) ON DELETE CASCADE
);
)"};

namespace {

// The column order here must match the indices read by fromRow.
#define KAVEL_EMU_VOLUME_COLUMNS                                                                                       \
    "number, name, block_size, total_blocks, free_blocks, dir_entries, free_dir_entries, removable, mounted"

Volume fromRow(const Statement& q) {
    Volume v;
    v.number = q.as<std::uint16_t>(0);
    v.name = q.text(1);
    v.blockSize = q.as<std::uint32_t>(2);
    v.totalBlocks = q.as<std::uint32_t>(3);
    v.freeBlocks = q.as<std::uint32_t>(4);
    v.dirEntries = q.as<std::uint32_t>(5);
    v.freeDirEntries = q.as<std::uint32_t>(6);
    v.removable = q.integer(7) != 0;
    v.mounted = q.integer(8) != 0;
    return v;
}

}  // namespace

// The name is compared exactly as stored, case included.
std::optional<Volume> named(Db& db, std::string_view server, std::string_view name) {
    Statement q =
        db.query(Sql("SELECT " KAVEL_EMU_VOLUME_COLUMNS " FROM volumes WHERE server = ? AND name = ?"), server, name);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

std::optional<Volume> numbered(Db& db, std::string_view server, std::uint16_t number) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_VOLUME_COLUMNS " FROM volumes WHERE server = ? AND number = ?"),
                           server, number);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

std::vector<Volume> all(Db& db, std::string_view server) {
    std::vector<Volume> out;
    Statement q =
        db.query(Sql("SELECT " KAVEL_EMU_VOLUME_COLUMNS " FROM volumes WHERE server = ? ORDER BY number"), server);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

// Rows come back in id order, not path order.
std::vector<Trustee> trustees(Db& db, std::string_view server, std::uint16_t volume) {
    std::vector<Trustee> out;
    Statement q = db.query(
        Sql("SELECT path, object, rights FROM trustees WHERE server = ? AND volume = ? ORDER BY id"), server, volume);
    while (q.next()) out.push_back({q.text(0), q.as<ObjectId>(1), q.as<std::uint16_t>(2)});
    return out;
}

FileHandle open(Network& net, std::string_view server, std::string_view volume, std::string_view path, int flags,
                mode_t mode) {
    std::vector<std::string> parts = {"volumes", std::string(server), std::string(volume)};
    std::size_t start = 0;
    // Both backslash and slash split the path, and empty runs are skipped: "\DIR\\FILE" gives DIR
    // and FILE, while "" leaves the volume folder itself as the last component to open.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    // The server and volume names go through the same component checks, so a volume named ".." is
    // refused.
    return openBelow(net.dirFd(), parts, flags, mode);
}

}  // namespace volumes
}  // namespace emu
