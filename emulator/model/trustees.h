// Trustee assignments and inherited rights masks of the servers' volumes, and the rights they give: each
// assignment hangs off a volume path ("DIR\SUB", "" for the root, upper case) and names one object of the
// server's bindery with its 16-bit rights (R 0x01 W 0x02 O 0x04 C 0x08 E 0x10 A 0x20 F 0x40 M 0x80 S 0x100).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/area.h"
#include "model/db.h"
#include "model/types.h"

namespace emu::trustees {

extern const Area AREA;

inline constexpr std::uint16_t ALL = 0x1FF;
inline constexpr std::uint16_t SUPERVISOR = 0x100;
inline constexpr std::uint16_t ACCESS_CONTROL = 0x20;
inline constexpr std::uint16_t CREATE = 0x08;
inline constexpr std::uint16_t ERASE = 0x10;
inline constexpr std::uint16_t MODIFY = 0x80;

struct Assignment {
    std::string path;
    ObjectId object = 0;
    std::uint16_t rights = 0;
};

// The rights of object at exactly path; none when it is no trustee there.
std::optional<std::uint16_t> at(Db& db, std::string_view server, std::uint16_t volume, std::string_view path,
                                ObjectId object);
// Makes object a trustee of path with rights, replacing an earlier assignment there.
void set(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId object,
         std::uint16_t rights);
// False when object was no trustee of path.
bool remove(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId object);
// The assignment of object on volume at position n (0 first) in path order; none past the last.
std::optional<Assignment> nth(Db& db, std::string_view server, ObjectId object, std::uint16_t volume, std::size_t n);
// Every assignment of an object that is deleted.
void forget(Db& db, std::string_view server, ObjectId object);

// The inherited rights mask of path: ALL where none is set. Supervisor cannot be masked.
std::uint16_t inheritedMask(Db& db, std::string_view server, std::uint16_t volume, std::string_view path);

// What who may do in path, as NetWare 3 works it out: a supervisor (or an equivalent) everything; otherwise,
// level by level from the volume's root down, the assignments of who, its groups and its security
// equivalences replace what came from above, and a level without one keeps what its inherited rights mask
// lets through. Supervisor anywhere above gives everything below, whatever masks or later assignments say.
std::uint16_t effective(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId who);

}  // namespace emu::trustees
