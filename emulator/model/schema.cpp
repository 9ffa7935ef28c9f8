#include "model/schema.h"

#include <string>

#include "model/area.h"
#include "model/bindery.h"
#include "model/connections.h"
#include "model/deleted.h"
#include "model/files.h"
#include "model/nds.h"
#include "model/queues.h"
#include "model/servers.h"
#include "model/volumes.h"
#include "model/workstation.h"

namespace emu {
namespace {

// Every area's tables, in an order in which each refers only to tables made before it.
const Area* const AREAS[] = {&nds::AREA,         &servers::AREA, &workstation::AREA, &bindery::AREA,
                             &connections::AREA, &volumes::AREA, &queues::AREA,
                             &files::AREA,       &deleted::AREA};

}  // namespace

void createSchema(Db& db) {
    for (const Area* area : AREAS) {
        db.exec(area->tables);
        if (area->fill) area->fill(db);
    }
    db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
}

}  // namespace emu
