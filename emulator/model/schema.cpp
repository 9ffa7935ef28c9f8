#include "model/schema.h"

#include <iterator>
#include <string>

#include "model/area.h"
#include "model/bindery.h"
#include "model/connections.h"
#include "model/nds.h"
#include "model/queues.h"
#include "model/servers.h"
#include "model/trustees.h"
#include "model/volumes.h"
#include "model/workstation.h"

namespace emu {
namespace {

// Every area's tables, in an order in which each refers only to tables made before it.
const Area* const AREAS[] = {&nds::AREA,         &servers::AREA, &workstation::AREA, &bindery::AREA,
                             &connections::AREA, &volumes::AREA, &trustees::AREA, &queues::AREA};

// The areas each version added, by the version before it: AREAS_ADDED[v - 1] turns version v into v + 1.
const Area* const AREAS_ADDED[][1] = {{&trustees::AREA}};
static_assert(std::size(AREAS_ADDED) == SCHEMA_VERSION - 1);

}  // namespace

void createSchema(Db& db) {
    for (const Area* area : AREAS) {
        db.exec(area->tables);
        if (area->fill) area->fill(db);
    }
    db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
}

}  // namespace emu

namespace emu {

bool upgradeSchema(Db& db, int from) {
    if (from < 1 || from >= SCHEMA_VERSION) return false;
    db.exec("BEGIN IMMEDIATE");
    try {
        // Another process may have upgraded it while this one waited for the lock.
        const std::int64_t now = db.scalar(Sql("PRAGMA user_version"), 0);
        for (int v = static_cast<int>(now); v >= 1 && v < SCHEMA_VERSION; ++v)
            for (const Area* area : AREAS_ADDED[v - 1]) {
                db.exec(area->tables);
                if (area->fill) area->fill(db);
            }
        db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
        db.exec("COMMIT");
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
    return true;
}

}  // namespace emu
