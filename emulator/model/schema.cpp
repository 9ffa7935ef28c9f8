#include "model/schema.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "model/area.h"
#include "model/bindery.h"
#include "model/capture.h"
#include "model/connections.h"
#include "model/deleted.h"
#include "model/drives.h"
#include "model/files.h"
#include "model/login.h"
#include "model/nds.h"
#include "model/nds_values.h"
#include "model/queues.h"
#include "model/semaphores.h"
#include "model/servers.h"
#include "model/trustees.h"
#include "model/volumes.h"
#include "model/workstation.h"

namespace emu {
namespace {

// Every area's tables, in an order in which each refers only to tables made before it.
const Area* const AREAS[] = {&nds::AREA,         &servers::AREA, &workstation::AREA, &bindery::AREA,
                             &connections::AREA, &volumes::AREA, &queues::AREA,     &files::AREA,
                             &deleted::AREA,     &trustees::AREA,  &drives::AREA,     &semaphores::AREA,
                             &login::AREA,       &capture::AREA,   &nds::DIRECTORY_AREA, &nds::STREAM_AREA,
                             &workstation::LOCALE_AREA};

// The areas a network of version 1 or 2 holds: they kept no list of their own.
const char* const AREAS_OF_VERSION_1[] = {"nds", "servers", "workstation", "bindery", "connections", "volumes",
                                          "queues"};
const char* const AREAS_ADDED_IN_VERSION_2[] = {"files", "deleted"};

const char* const REGISTRY = "CREATE TABLE store_areas (name TEXT PRIMARY KEY) WITHOUT ROWID";

void addArea(Db& db, const Area& area) {
    db.exec(area.tables);
    if (area.fill) area.fill(db);
    db.run(Sql("INSERT INTO store_areas (name) VALUES (?1)"), area.name);
}

std::set<std::string> recordedAreas(Db& db) {
    std::set<std::string> names;
    for (Statement s = db.query(Sql("SELECT name FROM store_areas")); s.next();) names.insert(s.text(0));
    return names;
}

bool complete(const std::set<std::string>& recorded) {
    return std::all_of(std::begin(AREAS), std::end(AREAS),
                       [&](const Area* a) { return recorded.count(a->name) != 0; });
}

}  // namespace

void createSchema(Db& db) {
    db.exec(REGISTRY);
    for (const Area* area : AREAS) addArea(db, *area);
    db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
}

bool bringUpToDate(Db& db) {
    std::int64_t version = db.scalar(Sql("PRAGMA user_version"), 0);
    if (version < 1 || version > SCHEMA_VERSION) return false;
    // Opening is a read as long as nothing is missing, so that a network in a folder nobody may write to
    // can still be read.
    if (version == SCHEMA_VERSION && complete(recordedAreas(db))) return true;

    Transaction t(db, Transaction::Kind::Write);
    // Another process may have brought it up while this one waited for the lock.
    version = db.scalar(Sql("PRAGMA user_version"), 0);
    if (version < 3) {
        db.exec(REGISTRY);
        for (const char* name : AREAS_OF_VERSION_1)
            db.run(Sql("INSERT INTO store_areas (name) VALUES (?1)"), name);
        if (version == 2)
            for (const char* name : AREAS_ADDED_IN_VERSION_2)
                db.run(Sql("INSERT INTO store_areas (name) VALUES (?1)"), name);
    }
    const std::set<std::string> recorded = recordedAreas(db);
    for (const Area* area : AREAS)
        if (!recorded.count(area->name)) addArea(db, *area);
    db.exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
    t.commit();
    return true;
}

}  // namespace emu
