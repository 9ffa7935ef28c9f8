// The schema of a network's database: every area's tables.
#pragma once

#include "model/db.h"

namespace emu {

// Creates the schema of every area in an empty database and sets its version.
void createSchema(Db& db);

}  // namespace emu
