// Who may do what on a server: security equivalence, the supervisor, console operators, managers, and the
// bindery's security levels. Every area that guards an object, a property, a queue or a file asks here.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/db.h"
#include "model/servers.h"
#include "model/types.h"

namespace emu::access {

// The bindery's security levels, as the low (read) and high (write) nibble of an object's or property's
// security byte hold them.
enum class Level : std::uint8_t {
    Anyone = 0,           // attached or not
    LoggedIn = 1,         // any object logged in
    Object = 2,           // the object itself, or the supervisor
    Supervisor = 3,       // the supervisor or an equivalent
    OperatingSystem = 4,  // the server alone: no client
};

inline Level readLevel(std::uint8_t security) { return static_cast<Level>(security & 0x0F); }
inline Level writeLevel(std::uint8_t security) { return static_cast<Level>(security >> 4); }

// who counts as target: the same object, or target is in who's SECURITY_EQUALS set (groups included).
bool isEquivalentTo(Db& db, std::string_view server, ObjectId who, ObjectId target);
// SUPERVISOR of a server's bindery, 0 when it has none.
ObjectId supervisorOf(Db& db, std::string_view server);
// SUPERVISOR or an object equivalent to it.
bool isSupervisor(Db& db, std::string_view server, ObjectId who);
// Console operator: the supervisor, or one that counts as a member of the OPERATORS set of the server's own
// bindery object.
bool hasConsoleRights(Db& db, const Server& server, ObjectId who);
// Manager: the supervisor, or one that counts as a member of SUPERVISOR's MANAGERS set.
bool isManager(Db& db, std::string_view server, ObjectId who);

// Whether who (0: not logged in) reaches level over target, an object of the server's bindery.
bool allows(Db& db, std::string_view server, Level level, ObjectId who, ObjectId target);

}  // namespace emu::access
