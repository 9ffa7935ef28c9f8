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

}  // namespace bindery
}  // namespace emu
