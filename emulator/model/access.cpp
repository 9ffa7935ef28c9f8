/*
 * Answers who may act on a server's bindery by reading its sets: equivalence is being the target
 * or having it in one's own SECURITY_EQUALS set, and the supervisor, console-operator and manager
 * checks are built on that. ID 0 stands for a caller not logged in and every check but
 * Level::Anyone refuses it.
 */
#include "model/access.h"

#include <kavel/client/objtypes.h>

#include "model/bindery.h"

namespace emu::access {

bool isEquivalentTo(Db& db, std::string_view server, ObjectId who, ObjectId target) {
    if (who == 0) return false;
    if (who == target) return true;
    // One step only: target must sit in who's own set; sets of the objects listed there are not
    // followed.
    return bindery::inSet(db, server, who, "SECURITY_EQUALS", target);
}

ObjectId supervisorOf(Db& db, std::string_view server) {
    const auto o = bindery::find(db, server, "SUPERVISOR", nwobj::USER);
    return o ? o->id : 0;
}

bool isSupervisor(Db& db, std::string_view server, ObjectId who) {
    if (who == 0) return false;
    const ObjectId sup = supervisorOf(db, server);
    // A bindery without a SUPERVISOR object has no supervisor, so nobody passes.
    return sup != 0 && isEquivalentTo(db, server, who, sup);
}

namespace {

// who counts as one of the members of a set property of owner.
bool countsAsMemberOf(Db& db, std::string_view server, ObjectId owner, std::string_view property, ObjectId who) {
    // Membership goes through equivalence, so a group listed in the set admits every object whose
    // SECURITY_EQUALS holds that group.
    for (const ObjectId m : bindery::members(db, server, owner, property))
        if (isEquivalentTo(db, server, who, m)) return true;
    return false;
}

}  // namespace

bool hasConsoleRights(Db& db, const Server& server, ObjectId who) {
    if (who == 0) return false;
    if (isSupervisor(db, server.name, who)) return true;
    // The server's own object is looked up by the server's name as a FILE_SERVER; without it only
    // the supervisor has console rights.
    const auto self = bindery::find(db, server.name, server.name, nwobj::FILE_SERVER);
    return self && countsAsMemberOf(db, server.name, self->id, "OPERATORS", who);
}

bool isManager(Db& db, std::string_view server, ObjectId who) {
    if (who == 0) return false;
    const ObjectId sup = supervisorOf(db, server);
    if (sup == 0) return false;
    if (isEquivalentTo(db, server, who, sup)) return true;
    return countsAsMemberOf(db, server, sup, "MANAGERS", who);
}

bool allows(Db& db, std::string_view server, Level level, ObjectId who, ObjectId target) {
    switch (level) {
        case Level::Anyone: return true;
        case Level::LoggedIn: return who != 0;
        case Level::Object: return who != 0 && (who == target || isSupervisor(db, server, who));
        case Level::Supervisor: return isSupervisor(db, server, who);
        case Level::OperatingSystem: return false;
    }
    // A nibble above 4 casts to a value no case names and lands here.
    return false;  // levels above 4 are the server's own
}

}  // namespace emu::access
