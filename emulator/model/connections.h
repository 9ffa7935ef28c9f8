// The connection tables of the servers: who is logged in on which number, from where, with which broadcast
// mode and waiting message, and the usage counters; and the link from a handle of this workstation to both
// ends of its connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/servers.h"
#include "model/area.h"
#include "model/types.h"
#include "model/workstation.h"

namespace emu {

struct Connection {
    std::uint16_t number = 0;
    ObjectId object = 0;               // 0: attached, not logged in
    DateTime loginTime;                // of the login, or of the attach while not logged in
    StationAddress station;
    BroadcastMode broadcastMode = BroadcastMode::On;
    std::optional<std::string> message;  // the one waiting broadcast message
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint32_t requests = 0;
    std::uint16_t openFiles = 0;
    std::uint16_t locks = 0;
    std::int32_t projected = 0;        // user record value at 32 (see emulator/README.md)
};

// A handle of this workstation with the server and the server's connection-table entry behind it.
struct Link {
    ClientConnection client;
    Server server;
    Connection conn;
};

namespace connections {

extern const Area AREA;

std::optional<Connection> get(Db& db, std::string_view server, std::uint16_t number);
std::vector<Connection> all(Db& db, std::string_view server);  // by number
// The connection numbers object is logged in on, ascending, at most max of them.
std::vector<std::uint16_t> of(Db& db, std::string_view server, ObjectId object, std::size_t max);
std::uint16_t inUse(Db& db, std::string_view server);
// The lowest number from 1 to max not in use; 0 when all are.
std::uint16_t unusedNumber(Db& db, std::string_view server, std::uint16_t max);
void add(Db& db, std::string_view server, const Connection& c);
void setBroadcastMode(Db& db, std::string_view server, std::uint16_t number, BroadcastMode mode);
void setMessage(Db& db, std::string_view server, std::uint16_t number, const std::optional<std::string>& message);

// Both ends of a handle; none when the handle, its server or its connection entry is unknown.
std::optional<Link> link(Db& db, std::uint32_t handle);
// Attaches this workstation to server: a new connection number there, not logged in, and a new handle here.
// None when either side has no free connection.
std::optional<ClientConnection> attach(Db& db, const Server& server, bool licensed);

}  // namespace connections
}  // namespace emu
