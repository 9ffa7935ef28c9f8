// What the client functions share: byte orders on the wire, reading input texts, finding the server and
// connection behind a handle, and writing dates and counters into records. Each function runs inside the
// transaction its gate opened and reaches the network through db().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/objtypes.h>

#include "control/state.h"
#include "model/access.h"
#include "model/bindery.h"
#include "model/connections.h"
#include "model/servers.h"
#include "model/types.h"
#include "model/workstation.h"

namespace emu::calls {

// Object IDs travel high-low: the bytes of the machine value, most significant first.
inline NWOBJ_ID wireId(ObjectId id) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                               static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    NWOBJ_ID w;
    std::memcpy(&w, b, sizeof w);
    return w;
}

inline ObjectId machineId(NWOBJ_ID wire) {
    std::uint8_t b[4];
    std::memcpy(b, &wire, sizeof b);
    return static_cast<ObjectId>(b[0]) << 24 | static_cast<ObjectId>(b[1]) << 16 | static_cast<ObjectId>(b[2]) << 8 |
           b[3];
}

// Type codes are the type number with its two bytes swapped: type 1 is 0x0100, whatever the host.
inline NWOBJ_TYPE wireType(std::uint16_t type) { return nwobj::codeOf(type); }
inline std::uint16_t machineType(NWOBJ_TYPE code) { return nwobj::numberOf(code); }

// An input text, zero-terminated by contract; never read beyond limit bytes. Empty optional for null.
inline std::optional<std::string> inText(const char* text, std::size_t limit = 1024) {
    if (!text) return std::nullopt;
    return std::string(text, ::strnlen(text, limit));
}

// A message as the 128-byte buffers carry it: at most 127 characters, never read beyond them.
inline std::optional<std::string> messageText(const char* message) { return inText(message, nwrec::MESSAGE_SIZE - 1); }

// Both ends of a connection handle.
inline std::optional<Link> link(NWCONN_HANDLE handle) { return connections::link(detail::db(), handle); }

// year-1900, month, day, hour, minute, second: the six date-and-time bytes of the queue records.
inline void putTimeFields(std::uint8_t* out, const DateTime& t) {
    const int year = t.year - 1900;
    out[0] = static_cast<std::uint8_t>(year < 0 ? 0 : year > 255 ? 255 : year);
    out[1] = static_cast<std::uint8_t>(t.month);
    out[2] = static_cast<std::uint8_t>(t.day);
    out[3] = static_cast<std::uint8_t>(t.hour);
    out[4] = static_cast<std::uint8_t>(t.minute);
    out[5] = static_cast<std::uint8_t>(t.second);
}

// The same six, then the weekday: the client's seven date-and-time bytes.
inline void putDateTime(std::uint8_t* out, const DateTime& t) {
    putTimeFields(out, t);
    out[6] = static_cast<std::uint8_t>(t.weekday());
}

// A 48-bit counter as six bytes, most significant first.
inline void putCounter6(std::uint8_t* out, std::uint64_t value) {
    for (int i = 5; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

// Clock ticks (18.2 a second) between two readings, saturated to 32 bits.
inline std::uint32_t ticksBetween(const DateTime& from, const DateTime& to) {
    const std::int64_t seconds = to.toSeconds() - from.toSeconds();
    if (seconds <= 0) return 0;
    const std::int64_t ticks = seconds * 182 / 10;
    return ticks > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
}

// The workstation's primary connection, as both the connection-control and the calls library report it.
inline NWCCODE primaryHandle(NWCONN_HANDLE* out) {
    if (!out) return nwerr::INVALID_PARAMETER;
    const NWCONN_HANDLE primary = workstation::get(detail::db()).primary;
    if (primary == 0 || !link(primary)) return nwerr::NO_CONNECTION_TO_SERVER;
    *out = primary;
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::calls

namespace emu::impl {
// The names every client function's source works with.
using namespace emu::calls;
using detail::db;
using detail::note;
using detail::noting;
}  // namespace emu::impl
