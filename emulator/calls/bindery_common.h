// What the bindery-writing and trustee calls share: names as the server takes them, the caller behind a
// connection, and the security levels it reaches.
#pragma once

#include <optional>
#include <string>

#include <kavel/client/bindery_records.h>

#include "calls/common.h"

namespace emu::calls {

// A bindery name from the caller: upper case, as the server keeps names; none when it is missing or longer than
// the client's field.
inline std::optional<std::string> binderyName(const char* text, std::size_t size = nwrec::OBJECT_NAME_SIZE) {
    const auto t = inText(text, size);
    if (!t || t->size() >= size) return std::nullopt;
    return upper(*t);
}

// The object named, of that type (nwobj::WILD: the first of any type).
inline std::optional<BinderyObject> objectCalled(const Server& s, const char* name, NWOBJ_TYPE type) {
    const auto text = binderyName(name);
    if (!text) return std::nullopt;
    return bindery::find(detail::db(), s.name, *text, machineType(type));
}

// Whether the caller of a link reaches the level a security nibble asks for, over target.
inline bool reaches(const Link& l, access::Level level, ObjectId target) {
    return access::allows(detail::db(), l.server.name, level, l.conn.object, target);
}

// A security byte whose nibbles are both levels the bindery knows.
inline bool validSecurity(std::uint8_t security) { return (security & 0x0F) <= 4 && (security >> 4) <= 4; }

// The supervisor, an equivalent, or a manager: who may create, delete and rename objects.
inline bool administers(const Link& l) {
    return access::isManager(detail::db(), l.server.name, l.conn.object);
}

}  // namespace emu::calls
