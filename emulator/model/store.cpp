#include "model/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/area.h"
#include "model/schema.h"

namespace fs = std::filesystem;

namespace emu {
namespace {

// How long a call waits for another process's change to finish before it gives up.
constexpr int BUSY_TIMEOUT_MS = 10000;

}  // namespace

void configure(Db& db) {
    sqlite3_busy_timeout(db.handle(), BUSY_TIMEOUT_MS);
    db.exec("PRAGMA foreign_keys = ON");
    // Every committed change is on disk before the call answers.
    db.exec("PRAGMA synchronous = FULL");
    // A purged file's bytes are overwritten, not left behind in the free pages of the database.
    db.exec("PRAGMA secure_delete = ON");
    // The write-ahead log and its index stay beside the database between uses, so that a network whose folder
    // cannot be written to can still be read.
    int persist = 1;
    sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

std::unique_ptr<Network> Network::open(const fs::path& given) {
    char resolved[PATH_MAX];
    if (!::realpath(given.c_str(), resolved))
        throw OpenError(given.string() + ": no network here: " + std::strerror(errno));
    std::unique_ptr<Network> net(new Network());
    net->dir_ = resolved;
    net->dirFd_ = ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (net->dirFd_ < 0) throw OpenError(given.string() + ": not a network directory: " + std::strerror(errno));

    const fs::path file = net->dir_ / DATABASE_FILE;
    struct stat st {};
    if (::fstatat(net->dirFd_, DATABASE_FILE, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) throw OpenError(file.string() + ": " + std::strerror(errno));
        throw MissingDatabase(file.string() + ": missing: no network here");
    }
    if (!S_ISREG(st.st_mode)) throw OpenError(file.string() + ": not a regular file");

    try {
        net->db_ = std::make_unique<Db>(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW |
                                                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE);
        configure(*net->db_);
        const std::int64_t version = net->db_->scalar(Sql("PRAGMA user_version"), 0);
        if (!bringUpToDate(*net->db_))
            throw OpenError(file.string() + ": not a network of this emulator (schema version " +
                            std::to_string(version) + ", this one keeps " + std::to_string(SCHEMA_VERSION) + ")");
    } catch (const StoreError& e) {
        throw OpenError(e.what());
    }
    return net;
}

Network::~Network() {
    db_.reset();
    if (dirFd_ >= 0) ::close(dirFd_);
}

void Network::abandon() {
    if (db_) db_->abandon();
    (void)db_.release();  // deliberately left open, see Db::abandon
    dirFd_ = -1;
}

}  // namespace emu
