/*
 * Reads and writes each server's bindery in three tables: objects, their properties, and
 * set_slots, which holds each set's members by slot number. Lookups by name or by type go through
 * named indexes, and * and ? patterns are tested in C++ by matchPattern on rows walked in ID
 * order. A set's slots keep their numbers: removing a member leaves member 0 in its slot, and
 * adding one fills the lowest empty slot before a new slot is appended, so the slot count and
 * segments read by property and slots stay stable.
 */
#include "model/bindery.h"

#include "model/passwords.h"

namespace emu {

// Rounds up: 33 slots give (33 + 31) / 32 = 2 segments, a 129-byte item 2, an empty item or set 0.
std::size_t Property::segmentCount() const {
    return isSet() ? (slotCount + SLOTS_PER_SEGMENT - 1) / SLOTS_PER_SEGMENT
                   : (value.size() + SEGMENT_SIZE - 1) / SEGMENT_SIZE;
}

namespace bindery {

// The default security 49 is 0x31, read by anyone logged in and written by the supervisor, as in
// BinderyObject; the foreign keys declare that deleting an object drops its properties and those
// properties' slots.
const Area AREA = {"bindery", R"(
CREATE TABLE objects (
    server TEXT NOT NULL REFERENCES servers(name) ON DELETE CASCADE,
    id INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,
    flags INTEGER NOT NULL DEFAULT 0, security INTEGER NOT NULL DEFAULT 49,
    password TEXT,
    PRIMARY KEY (server, id)
) WITHOUT ROWID;
CREATE UNIQUE INDEX objects_by_name ON objects(server, name, type);
CREATE INDEX objects_by_type ON objects(server, type, id);
CREATE TABLE properties (
    server TEXT NOT NULL, object INTEGER NOT NULL, name TEXT NOT NULL,
    flags INTEGER NOT NULL DEFAULT 0, security INTEGER NOT NULL DEFAULT 49,
    value BLOB,
    PRIMARY KEY (server, object, name),
    FOREIGN KEY (server, object) REFERENCES objects(server, id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE set_slots (
    server TEXT NOT NULL, object INTEGER NOT NULL, property TEXT NOT NULL,
    slot INTEGER NOT NULL, member INTEGER NOT NULL,
    PRIMARY KEY (server, object, property, slot),
    FOREIGN KEY (server, object, property) REFERENCES properties(server, object, name) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE INDEX set_slots_by_member ON set_slots(server, object, property, member);
)"};

namespace {

// fromRow reads these columns by position; the last is 1 when the object has any property and
// fills hasProperties.
#define KAVEL_EMU_OBJECT_COLUMNS                                                                                       \
    "o.id, o.name, o.type, o.flags, o.security, "                                                                      \
    "EXISTS (SELECT 1 FROM properties p WHERE p.server = o.server AND p.object = o.id)"

BinderyObject fromRow(const Statement& row) {
    return {row.as<ObjectId>(0), row.text(1), row.as<std::uint16_t>(2), row.as<std::uint8_t>(3),
            row.as<std::uint8_t>(4), row.integer(5) != 0};
}

std::optional<BinderyObject> first(Statement& q) {
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

// The first row of q whose name matches pattern.
std::optional<BinderyObject> firstMatching(Statement& q, std::string_view pattern) {
    // Rows arrive in ID order, so the first name that matches is the lowest matching ID.
    while (q.next())
        if (matchPattern(pattern, q.text(1))) return fromRow(q);
    return std::nullopt;
}

}  // namespace

std::optional<BinderyObject> find(Db& db, std::string_view server, ObjectId id) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o WHERE o.server = ? AND o.id = ?"),
                           server, id);
    return first(q);
}

std::optional<BinderyObject> find(Db& db, std::string_view server, std::string_view name, std::uint16_t type) {
    // With WILD the type is left out of the query, and among objects sharing the name the lowest
    // ID wins.
    if (type != nwobj::WILD) {
        Statement q = db.query(Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o INDEXED BY objects_by_name "
                                   "WHERE o.server = ? AND o.name = ? AND o.type = ?"),
                               server, name, type);
        return first(q);
    }
    // By the name index: the few objects of one name are sorted, never the whole bindery walked.
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o INDEXED BY objects_by_name "
                               "WHERE o.server = ? AND o.name = ? ORDER BY o.id LIMIT 1"),
                           server, name);
    return first(q);
}

std::optional<BinderyObject> next(Db& db, std::string_view server, std::optional<ObjectId> after,
                                  std::string_view pattern, std::uint16_t type) {
    // The scan starts after 0 when given none: ID 0 is no object's.
    const std::int64_t from = after ? static_cast<std::int64_t>(*after) : -1;
    // Without * or ? the pattern is the exact name; the ?3 = 65535 test lets this one statement
    // take either any type or one type.
    if (pattern.find_first_of("*?") == std::string_view::npos) {
        // One name: the candidates come from the name index, never from a walk.
        Statement q = db.query(Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o INDEXED BY objects_by_name "
                                   "WHERE o.server = ?1 AND o.name = ?2 AND (?3 = 65535 OR o.type = ?3) AND o.id > ?4 "
                                   "ORDER BY o.id LIMIT 1"),
                               server, pattern, type, from);
        return first(q);
    }
    // One type and a pattern: the type index is walked in ID order and each name tested.
    if (type != nwobj::WILD) {
        Statement q = db.query(Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o INDEXED BY objects_by_type "
                                   "WHERE o.server = ? AND o.type = ? AND o.id > ? ORDER BY o.id"),
                               server, type, from);
        return firstMatching(q, pattern);
    }
    // Any type and a pattern: every object of the server above from is walked until a name
    // matches.
    Statement q = db.query(
        Sql("SELECT " KAVEL_EMU_OBJECT_COLUMNS " FROM objects o WHERE o.server = ? AND o.id > ? ORDER BY o.id"), server,
        from);
    return firstMatching(q, pattern);
}

std::optional<Property> property(Db& db, std::string_view server, ObjectId object, std::string_view name) {
    // The subquery yields the highest slot plus one, trailing empty slots counted: slots 0 to 4
    // give 5; a set with no slot rows gives NULL, read as 0.
    Statement q = db.query(Sql("SELECT p.name, p.flags, p.security, p.value, "
                               "(SELECT max(slot) + 1 FROM set_slots s WHERE s.server = p.server AND "
                               "s.object = p.object AND s.property = p.name) "
                               "FROM properties p WHERE p.server = ? AND p.object = ? AND p.name = ?"),
                           server, object, name);
    if (!q.next()) return std::nullopt;
    Property p;
    p.name = q.text(0);
    p.flags = q.as<std::uint8_t>(1);
    p.security = q.as<std::uint8_t>(2);
    // Only an item carries bytes; a set's value stays empty.
    if (!p.isSet()) p.value = q.blob(3);
    p.slotCount = q.isNull(4) ? 0 : q.as<std::size_t>(4);
    return p;
}

std::vector<ObjectId> slots(Db& db, std::string_view server, ObjectId object, std::string_view property,
                            std::size_t first, std::size_t count) {
    // Prefilled with 0, so slots without a row or past the end read empty; with first 32 and count
    // 32, slot 40 lands at out[8].
    std::vector<ObjectId> out(count, 0);
    Statement q = db.query(Sql("SELECT slot, member FROM set_slots WHERE server = ? AND object = ? AND property = ? "
                               "AND slot >= ? AND slot < ?"),
                           server, object, property, first, first + count);
    while (q.next()) out[q.as<std::size_t>(0) - first] = q.as<ObjectId>(1);
    return out;
}

bool inSet(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member) {
    // Member 0 marks an empty slot, so it is never reported as present.
    if (member == 0) return false;
    return db.scalar(Sql("SELECT EXISTS (SELECT 1 FROM set_slots WHERE server = ? AND object = ? AND property = ? "
                         "AND member = ?)"),
                     0, server, object, property, member) != 0;
}

std::vector<ObjectId> members(Db& db, std::string_view server, ObjectId object, std::string_view property) {
    std::vector<ObjectId> out;
    // Emptied slots are skipped, so positions in the result are not slot numbers.
    Statement q = db.query(Sql("SELECT member FROM set_slots WHERE server = ? AND object = ? AND property = ? "
                               "AND member != 0 ORDER BY slot"),
                           server, object, property);
    while (q.next()) out.push_back(q.as<ObjectId>(0));
    return out;
}

bool verifyPassword(Db& db, std::string_view server, ObjectId object, std::string_view password) {
    Statement q = db.query(Sql("SELECT password FROM objects WHERE server = ? AND id = ?"), server, object);
    if (!q.next()) return false;
    const std::optional<std::string> stored = q.optionalText(0);
    if (!stored) return password.empty();
    // The stored text is the one-way form made by passwords::hash in setPassword, so comparison
    // goes through passwords::verify.
    return passwords::verify(*stored, password);
}

void add(Db& db, std::string_view server, const BinderyObject& o) {
    // The password column stays NULL, so a new object accepts only the empty password until
    // setPassword; hasProperties is not stored but derived when read.
    db.run(Sql("INSERT INTO objects(server, id, name, type, flags, security) VALUES (?, ?, ?, ?, ?, ?)"), server, o.id,
           o.name, o.type, o.flags, o.security);
}

void setPassword(Db& db, std::string_view server, ObjectId object, std::string_view password) {
    db.run(Sql("UPDATE objects SET password = ? WHERE server = ? AND id = ?"), passwords::hash(password), server,
           object);
}

void addProperty(Db& db, std::string_view server, ObjectId object, const Property& p) {
    // A set gets no value column; its members arrive later as set_slots rows through addMember.
    if (p.isSet())
        db.run(Sql("INSERT INTO properties(server, object, name, flags, security) VALUES (?, ?, ?, ?, ?)"), server,
               object, p.name, p.flags, p.security);
    else
        db.run(Sql("INSERT INTO properties(server, object, name, flags, security, value) VALUES (?, ?, ?, ?, ?, ?)"),
               server, object, p.name, p.flags, p.security, p.value);
}

bool addMember(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member) {
    // Refusing a member already present keeps each member in at most one slot, which removeMember
    // relies on.
    if (member == 0 || inSet(db, server, object, property, member)) return false;
    // The lowest emptied slot, or -1 when none is empty.
    const std::int64_t empty = db.scalar(Sql("SELECT min(slot) FROM set_slots WHERE server = ? AND object = ? AND "
                                             "property = ? AND member = 0"),
                                         -1, server, object, property);
    if (empty >= 0) {
        db.run(Sql("UPDATE set_slots SET member = ? WHERE server = ? AND object = ? AND property = ? AND slot = ?"),
               member, server, object, property, empty);
        return true;
    }
    // The new slot number is worked out inside the insert: with slots 0 to 2 all full it is 3, and
    // a set with no slots starts at 0.
    db.run(Sql("INSERT INTO set_slots(server, object, property, slot, member) VALUES (?1, ?2, ?3, "
               "(SELECT coalesce(max(slot) + 1, 0) FROM set_slots WHERE server = ?1 AND object = ?2 AND "
               "property = ?3), ?4)"),
           server, object, property, member);
    return true;
}

bool removeMember(Db& db, std::string_view server, ObjectId object, std::string_view property, ObjectId member) {
    if (member == 0) return false;
    // Emptying rather than deleting keeps later members in their slots and segments.
    db.run(Sql("UPDATE set_slots SET member = 0 WHERE server = ? AND object = ? AND property = ? AND member = ?"),
           server, object, property, member);
    // changes counts the rows this update touched, so 0 means the member was not in the set.
    return db.changes() > 0;
}

}  // namespace bindery
}  // namespace emu
