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

// The version of the store's layout, kept in the database as PRAGMA user_version. Since version 3 a network
// records in store_areas which areas it holds, and an area added to this emulator later is created in a
// network that lacks it when the network is opened: a new area does not raise the version; a change to the
// tables of an existing area does, with a step in bringUpToDate that carries the rows over.
inline constexpr int SCHEMA_VERSION = 3;

}  // namespace emu
