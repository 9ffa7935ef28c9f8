// Logging in, and a server's connections coming and going: attaching, logging in and out, clearing a
// connection, a server brought down and up, and intruder detection, which locks an account after too many
// wrong passwords in a row.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string_view>

#include "model/db.h"
#include "model/servers.h"
#include "model/area.h"
#include "model/types.h"

namespace emu::login {

extern const Area AREA;

// Intruder detection when the network sets none for a server: NetWare's defaults.
inline constexpr std::uint32_t DEFAULT_ATTEMPTS = 7;
inline constexpr std::uint32_t DEFAULT_LOCK_MINUTES = 15;

// A server brought down answers nothing until it is brought up.
bool isDown(Db& db, std::string_view server);
// Drops every connection of the server, both ends, and marks it down.
void bringDown(Db& db, std::string_view server);
void bringUp(Db& db, std::string_view server);
// Marks a server down without touching its connections: for a network described as down already.
void markDown(Db& db, std::string_view server);

// Ends a connection of a server with everything it held: its login, semaphores, open files and, when it is
// one of this workstation's, the handle, its drives and its place as primary connection.
void dropConnection(Db& db, std::string_view server, std::uint16_t number);
// Ends this workstation's connection behind handle, both ends.
void dropHandle(Db& db, std::uint32_t handle);

// Whether the object's account is locked by intruder detection at the server's time now.
bool locked(Db& db, const Server& server, ObjectId object);
// A wrong password: counted, and the account locked once the server's limit is reached.
void noteFailure(Db& db, const Server& server, ObjectId object);
// A right one: the count starts again.
void noteSuccess(Db& db, std::string_view server, ObjectId object);
// The server's own setting (attempts, lock minutes), none when it keeps the defaults.
std::optional<std::pair<std::uint32_t, std::uint32_t>> intruderDetection(Db& db, std::string_view server);
void setIntruderDetection(Db& db, std::string_view server, std::uint32_t attempts, std::uint32_t lockMinutes);

// The object logged in on a connection from now on (0: logged out, attached still).
void setLogin(Db& db, std::string_view server, std::uint16_t number, ObjectId object, const DateTime& at);

}  // namespace emu::login
