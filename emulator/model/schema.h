// The schema of a network's database: every area's tables.
#pragma once

#include "model/db.h"

namespace emu {

// Creates the schema of every area in an empty database and sets its version.
void createSchema(Db& db);

// Brings a network kept by an earlier version of this emulator up to SCHEMA_VERSION by creating the tables of
// the areas added since, in one transaction, so that its state carries over. False for a version this
// emulator cannot bring up (none, or a later one).
bool upgradeSchema(Db& db, int from);

}  // namespace emu
