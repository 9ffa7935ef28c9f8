// The binderies: each server's objects by ID and by name and type, their properties (items of 128-byte
// segments, or sets of object IDs in segments of 32 slots) and their passwords, kept in one-way form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/client/objtypes.h>

#include "model/db.h"
#include "model/area.h"
#include "model/servers.h"
#include "model/types.h"

namespace emu {

struct BinderyObject {
    ObjectId id = 0;
    std::string name;
    std::uint16_t type = 0;
    std::uint8_t flags = 0;      // 0 static, 1 dynamic
    std::uint8_t security = 0x31;  // low nibble read, high nibble write
    bool hasProperties = false;
};

struct Property {
    static constexpr std::uint8_t DYNAMIC = 0x01;
    static constexpr std::uint8_t SET = 0x02;
    static constexpr std::size_t SEGMENT_SIZE = 128;
    static constexpr std::size_t SLOTS_PER_SEGMENT = 32;

    std::string name;
    std::uint8_t flags = 0;
    std::uint8_t security = 0;
    std::vector<std::uint8_t> value;  // an item's bytes; empty for a set
    std::size_t slotCount = 0;        // a set's slots, empty ones included

    bool isSet() const { return (flags & SET) != 0; }
    std::size_t segmentCount() const;
};

namespace bindery {

extern const Area AREA;

std::optional<BinderyObject> find(Db& db, std::string_view server, ObjectId id);
// By exact name and type; nwobj::WILD takes the lowest ID of that name.
std::optional<BinderyObject> find(Db& db, std::string_view server, std::string_view name, std::uint16_t type);
// The object of lowest ID above after (none: from the start) whose name matches pattern (* and ?) and whose
// type is type (nwobj::WILD: any); none at the end.
std::optional<BinderyObject> next(Db& db, std::string_view server, std::optional<ObjectId> after,
                                  std::string_view pattern, std::uint16_t type);

std::optional<Property> property(Db& db, std::string_view server, ObjectId object, std::string_view name);
// Slots first … first + count - 1 of a set (0 for an empty slot or one past the end).
std::vector<ObjectId> slots(Db& db, std::string_view server, ObjectId object, std::string_view property,
                            std::size_t first, std::size_t count);
bool inSet(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member);
// The members of a set, empty slots left out, in slot order.
std::vector<ObjectId> members(Db& db, std::string_view server, ObjectId object, std::string_view property);

// Whether password is the object's; an object without a password takes only "".
bool verifyPassword(Db& db, std::string_view server, ObjectId object, std::string_view password);

// ---- changes

void add(Db& db, std::string_view server, const BinderyObject& object);
void setPassword(Db& db, std::string_view server, ObjectId object, std::string_view password);
void addProperty(Db& db, std::string_view server, ObjectId object, const Property& property);
// Into the first empty slot, or a new one at the end; false when the member is there already.
bool addMember(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member);
// The member's slot becomes empty, so the others keep their places; false when it was not there.
bool removeMember(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member);

// ---- changes of the bindery-writing calls (bindery_changes.cpp)

// An ID no object of the server has, for a new object.
ObjectId unusedId(Db& db, std::string_view server);
// The object, its properties, its place in every set and its trustee assignments.
void remove(Db& db, std::string_view server, ObjectId id);
void rename(Db& db, std::string_view server, ObjectId id, std::string_view name);
void setSecurity(Db& db, std::string_view server, ObjectId id, std::uint8_t security);
void removeProperty(Db& db, std::string_view server, ObjectId object, std::string_view name);
void setPropertySecurity(Db& db, std::string_view server, ObjectId object, std::string_view name,
                         std::uint8_t security);
// Writes segment (from 1) of an item; with more false the value ends with this segment.
void writeSegment(Db& db, std::string_view server, ObjectId object, std::string_view name, std::size_t segment,
                  const std::uint8_t* bytes, bool more);
// The property of lowest name above after (none: from the first) matching pattern; none at the end.
std::optional<Property> nextProperty(Db& db, std::string_view server, ObjectId object,
                                     const std::optional<std::string>& after, std::string_view pattern);
// The value of an item property, empty when the object has none of that name.
std::vector<std::uint8_t> itemValue(Db& db, std::string_view server, ObjectId object, std::string_view name);

// Whether who may log in now from station as object, as its LOGIN_CONTROL and NODE_CONTROL say: 0, the
// code that refuses the login, or PASSWORD_EXPIRED for a login let through on a grace login (counted). A
// login let through is noted as the object's last login. connection is the one logging in: it does not count
// against the object's limit of connections.
std::uint32_t admitLogin(Db& db, const Server& server, ObjectId object, const StationAddress& station,
                         std::uint16_t connection);
// A wrong password given for object: counted in its LOGIN_CONTROL.
void noteBadLogin(Db& db, std::string_view server, ObjectId object);
// After a password change: the password's new expiry date and its grace logins, as LOGIN_CONTROL asks.
void notePasswordChanged(Db& db, const Server& server, ObjectId object);

}  // namespace bindery
}  // namespace emu
