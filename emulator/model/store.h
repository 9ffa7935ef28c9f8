// A network directory: network.db, the database holding the network's state, beside volumes/ and queues/,
// the real files of the servers' volumes and print queues.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "model/db.h"

namespace emu {

// A network that cannot be opened or created; the text names the file and the reason.
class OpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A directory without a database.
class MissingDatabase : public OpenError {
public:
    using OpenError::OpenError;
};

// An open network directory.
class Network {
public:
    // Opens <dir>/network.db; throws OpenError naming the file and the reason (MissingDatabase when there is
    // no database at all).
    static std::unique_ptr<Network> open(const std::filesystem::path& dir);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    Db& db() { return *db_; }
    const std::filesystem::path& dir() const { return dir_; }
    int dirFd() const { return dirFd_; }  // the directory, for file access that must stay below it
    // Keeps the connection from being closed: for a child process that inherited it through fork.
    void abandon();

private:
    Network() = default;
    std::filesystem::path dir_;
    int dirFd_ = -1;
    std::unique_ptr<Db> db_;
};

// Sets the connection up as every use of the network needs it: a busy timeout, foreign keys, the journal.
void configure(Db& db);

// The file name of the database in a network directory.
inline constexpr const char* DATABASE_FILE = "network.db";
inline constexpr const char* DESCRIPTION_FILE = "network.json";

}  // namespace emu
