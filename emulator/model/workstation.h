// This workstation: its address, error mode, code page, the connections it holds (by handle, which is also the
// connection reference), the primary connection, the preferred server and the drive table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"
#include "model/codepage.h"
#include "model/types.h"

namespace emu {

struct Workstation {
    StationAddress address;
    std::uint8_t errorMode = 0;
    std::uint16_t maxConnections = 50;
    std::uint32_t primary = 0;         // handle of the primary connection, 0 for none
    std::string preferredServer;
    std::uint16_t codePage = codepage::DEFAULT;  // the one the network's texts are in
};

struct ClientConnection {
    std::uint32_t handle = 0;          // also the connection reference
    std::string server;
    std::uint16_t number = 0;          // connection number at that server
    bool licensed = true;
};

struct DriveMapping {
    char letter = 'A';
    std::uint32_t handle = 0;
    std::string path;                  // VOLUME:DIR\SUB
};

namespace workstation {

extern const Area AREA;
// The workstation's locale, an area of its own so that a network made before it gains it with the default.
extern const Area LOCALE_AREA;

Workstation get(Db& db);
std::uint16_t codePage(Db& db);
void setCodePage(Db& db, std::uint16_t page);
void setErrorMode(Db& db, std::uint8_t mode);
void setPrimary(Db& db, std::uint32_t handle);
void setPreferredServer(Db& db, std::string_view server);

// SELECT list of a ClientConnection, for queries of other areas that join client_connections as c.
#define KAVEL_EMU_CLIENT_CONNECTION_COLUMNS "c.handle, c.server, c.number, c.licensed"
inline constexpr int CLIENT_CONNECTION_COLUMN_COUNT = 4;
ClientConnection fromRow(const Statement& row, int first);

std::optional<ClientConnection> connection(Db& db, std::uint32_t handle);
std::optional<ClientConnection> connectionTo(Db& db, std::string_view server);  // lowest handle; name ignoring case
std::optional<std::uint32_t> handleAfter(Db& db, std::uint32_t after);           // in rising order
std::vector<std::uint32_t> handles(Db& db, std::size_t max);                      // in rising order
std::size_t connectionCount(Db& db);
std::uint32_t unusedHandle(Db& db);                                                // the lowest free one
void addConnection(Db& db, const ClientConnection& c);

std::optional<DriveMapping> drive(Db& db, char letter);

}  // namespace workstation
}  // namespace emu
