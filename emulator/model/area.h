// What an area of the model declares to the store: its tables, and the rows every network holds from its
// creation on. model/schema.cpp lists the areas in the order they are created.
#pragma once

#include "model/db.h"

namespace emu {

struct Area {
    const char* name;
    const char* tables;             // CREATE TABLE and CREATE INDEX statements
    void (*fill)(Db&) = nullptr;    // rows every network holds from its creation on, if any
};

// The version of the schema this emulator reads and writes, kept in the database as PRAGMA user_version.
// A new area, or a change to an area's tables, raises it.
inline constexpr int SCHEMA_VERSION = 2;

}  // namespace emu
