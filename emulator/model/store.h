// A network directory: network.db, the database holding the network's state, beside volumes/ and queues/,
// the real files of the servers' volumes and print queues.
//
// Each area of the model declares its tables as an Area; the schema is all areas' tables in the order of
// store.cpp, and its version is kept in the database (PRAGMA user_version).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "model/db.h"

namespace emu {

// The tables of one area of the model.
struct Area {
    const char* name;
    const char* tables;             // CREATE TABLE and CREATE INDEX statements
    void (*fill)(Db&) = nullptr;    // rows every network holds from its creation on, if any
};

// The version of the schema this emulator reads and writes.
inline constexpr int SCHEMA_VERSION = 1;

// A network that cannot be opened or created; the text names the file and the reason.
class OpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open network directory.
class Network {
public:
    // Opens <dir>/network.db. A directory holding only a network.json (a description, or a network kept by an
    // earlier emulator) has it imported first. Throws OpenError.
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

// Creates the schema of every area in an empty database and sets its version.
void createSchema(Db& db);

// Sets the connection up as every use of the network needs it: a busy timeout, foreign keys, the journal.
void configure(Db& db);

// The file name of the database in a network directory.
inline constexpr const char* DATABASE_FILE = "network.db";
inline constexpr const char* DESCRIPTION_FILE = "network.json";

}  // namespace emu
