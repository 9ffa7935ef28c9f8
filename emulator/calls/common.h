// What the client functions share: byte orders on the wire, reading input texts, finding the server and
// connection behind a handle, and writing dates and counters into records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "control/state.h"
#include "model/network.h"
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/nwerrors.h>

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
inline NWOBJ_TYPE wireType(std::uint16_t type) { return static_cast<NWOBJ_TYPE>((type & 0xFF) << 8 | type >> 8); }
inline std::uint16_t machineType(NWOBJ_TYPE code) { return static_cast<std::uint16_t>((code & 0xFF) << 8 | code >> 8); }

// An input text, zero-terminated by contract; never read beyond limit bytes. Empty optional for null.
inline std::optional<std::string> inText(const char* text, std::size_t limit = 1024) {
    if (!text) return std::nullopt;
    return std::string(text, ::strnlen(text, limit));
}

// The server and both ends of a connection handle.
struct Link {
    ClientConnection& client;
    Server& server;
    Connection& conn;
};
inline std::optional<Link> link(Network& net, NWCONN_HANDLE handle) {
    ClientConnection* c = net.workstation.connection(handle);
    Server* s = c ? net.server(c->server) : nullptr;
    Connection* sc = s ? s->connection(c->number) : nullptr;
    if (!sc) return std::nullopt;
    return Link{*c, *s, *sc};
}

// year-1900, month, day, hour, minute, second, weekday: the client's seven date-and-time bytes.
inline void putDateTime(std::uint8_t* out, const DateTime& t) {
    const int year = t.year - 1900;
    out[0] = static_cast<std::uint8_t>(year < 0 ? 0 : year > 255 ? 255 : year);
    out[1] = static_cast<std::uint8_t>(t.month);
    out[2] = static_cast<std::uint8_t>(t.day);
    out[3] = static_cast<std::uint8_t>(t.hour);
    out[4] = static_cast<std::uint8_t>(t.minute);
    out[5] = static_cast<std::uint8_t>(t.second);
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

// Objects the given object counts as: itself and its security equivalences (groups included).
inline bool isEquivalentTo(const Server& s, ObjectId who, ObjectId target) {
    if (who == 0) return false;
    if (who == target) return true;
    const BinderyObject* o = s.bindery.find(who);
    const Property* eq = o ? o->property("SECURITY_EQUALS") : nullptr;
    return eq && eq->isSet() && eq->contains(target);
}

// SUPERVISOR of a server's bindery, 0 when it has none.
inline ObjectId supervisorOf(const Server& s) {
    const BinderyObject* o = s.bindery.find("SUPERVISOR", objtype::USER);
    return o ? o->id : 0;
}

// Console operator: SUPERVISOR, an object equivalent to it, or one that counts as a member of the OPERATORS
// set of the server's own bindery object.
inline bool hasConsoleRights(const Server& s, ObjectId who) {
    if (who == 0) return false;
    const ObjectId sup = supervisorOf(s);
    if (sup != 0 && isEquivalentTo(s, who, sup)) return true;
    const BinderyObject* self = s.bindery.find(s.name, objtype::FILE_SERVER);
    const Property* ops = self ? self->property("OPERATORS") : nullptr;
    if (!ops || !ops->isSet()) return false;
    for (ObjectId m : ops->slots)
        if (m != 0 && isEquivalentTo(s, who, m)) return true;
    return false;
}

// Manager: SUPERVISOR, an equivalent, or one that counts as a member of SUPERVISOR's MANAGERS set.
inline bool isManager(const Server& s, ObjectId who) {
    if (who == 0) return false;
    const ObjectId sup = supervisorOf(s);
    if (sup == 0) return false;
    if (isEquivalentTo(s, who, sup)) return true;
    const Property* managers = s.bindery.find(sup)->property("MANAGERS");
    if (!managers || !managers->isSet()) return false;
    for (ObjectId m : managers->slots)
        if (m != 0 && isEquivalentTo(s, who, m)) return true;
    return false;
}

// The workstation's primary connection, as both the connection-control and the calls library report it.
inline NWCCODE primaryHandle(Network& net, NWCONN_HANDLE* out) {
    if (!out) return nwerr::INVALID_PARAMETER;
    const NWCONN_HANDLE primary = net.workstation.primary;
    if (primary == 0 || !link(net, primary)) return nwerr::NO_CONNECTION_TO_SERVER;
    *out = primary;
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::calls

namespace emu::impl {
// The names every client function's source works with.
using namespace emu::calls;
using detail::changed;
using detail::net;
using detail::note;
using detail::noting;
}  // namespace emu::impl
