#include "model/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/bindery.h"
#include "model/connections.h"
#include "model/nds.h"
#include "model/queues.h"
#include "model/servers.h"
#include "model/transfer.h"
#include "model/volumes.h"
#include "model/workstation.h"

namespace fs = std::filesystem;

namespace emu {
namespace {

// Every area's tables, in an order in which each refers only to tables made before it.
const Area* const AREAS[] = {&nds::AREA,      &servers::AREA, &workstation::AREA, &bindery::AREA,
                             &connections::AREA, &volumes::AREA, &queues::AREA};

// How long a call waits for another process's change to finish before it gives up.
constexpr int BUSY_TIMEOUT_MS = 10000;

}  // namespace

void createSchema(Db& db) {
    for (const Area* area : AREAS) {
        db.exec(area->tables);
        if (area->fill) area->fill(db);
    }
    db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
}

void configure(Db& db) {
    sqlite3_busy_timeout(db.handle(), BUSY_TIMEOUT_MS);
    db.exec("PRAGMA foreign_keys = ON");
    // Every committed change is on disk before the call answers.
    db.exec("PRAGMA synchronous = FULL");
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
        // A description left where a network is expected (an older emulator kept its networks so) becomes the
        // network; the description itself is left as it is.
        struct stat dst {};
        if (::fstatat(net->dirFd_, DESCRIPTION_FILE, &dst, AT_SYMLINK_NOFOLLOW) != 0)
            throw OpenError(file.string() + ": missing: no network here");
        if (!S_ISREG(dst.st_mode))
            throw OpenError((net->dir_ / DESCRIPTION_FILE).string() + ": not a regular file");
        try {
            importInPlace(net->dir_);
        } catch (const std::exception& e) {
            throw OpenError(e.what());
        }
        if (::fstatat(net->dirFd_, DATABASE_FILE, &st, AT_SYMLINK_NOFOLLOW) != 0)
            throw OpenError(file.string() + ": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) throw OpenError(file.string() + ": not a regular file");

    try {
        net->db_ = std::make_unique<Db>(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW |
                                                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE);
        configure(*net->db_);
        const std::int64_t version = net->db_->scalar(Sql("PRAGMA user_version"), 0);
        if (version != SCHEMA_VERSION)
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
