// The servers' semaphores: a name, a value and the opens of the connections that use it. A semaphore lives
// from its first open to its last close; every connection of its server shares it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/db.h"
#include "model/area.h"

namespace emu {

struct Semaphore {
    std::int64_t id = 0;
    std::string server;
    std::string name;
    std::int16_t value = 0;
    std::uint16_t openCount = 0;
};

namespace semaphores {

extern const Area AREA;

// The highest value a semaphore holds; a signal beyond it overflows.
inline constexpr std::int16_t MAX_VALUE = 127;

// Opens name on a connection: a new semaphore starts at initial. The handle is new for every open.
std::uint32_t open(Db& db, std::string_view server, std::uint16_t connection, std::string_view name,
                   std::int16_t initial);
// The semaphore a handle opened on that connection of that server.
std::optional<Semaphore> byHandle(Db& db, std::string_view server, std::uint16_t connection, std::uint32_t handle);
void setValue(Db& db, std::int64_t id, std::int16_t value);
// Ends one open; the last one removes the semaphore.
void close(Db& db, std::uint32_t handle);
// Ends every open of a connection that goes away.
void closeAllOf(Db& db, std::string_view server, std::uint16_t connection);

}  // namespace semaphores
}  // namespace emu
