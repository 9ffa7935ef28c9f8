// The store's tables: made whole for a new network, brought up to date for one kept by an earlier version.
#pragma once

#include "model/db.h"

namespace emu {

// Creates the schema of every area in an empty database, records the areas and sets the version.
void createSchema(Db& db);

// Brings a network kept by an earlier version of this emulator, or one that lacks areas added since, up to
// date in one transaction, so that its state carries over; does nothing to one that is. False for a version
// this emulator cannot bring up (none, or a later one).
bool bringUpToDate(Db& db);

}  // namespace emu
