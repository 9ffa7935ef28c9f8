/*
 * Reads and writes the trustees table created with the volumes area, and works out effective
 * rights from it. The single-row helpers each address one assignment by its unique key (server,
 * volume, path, object), while nth and forget scan by object through the index below. effective
 * builds the set of identities that count for the caller, then walks the path from the volume root
 * down, one level per backslash-separated component. At each level it reads the assignments with
 * one query and the inherited mask with another.
 */
#include "model/trustees.h"

#include <unordered_set>
#include <vector>

#include "model/access.h"
#include "model/bindery.h"

namespace emu::trustees {

// The assignments themselves are kept with the volumes; this area adds what a scan by object needs.
const Area AREA = {"trustees", R"(
CREATE INDEX trustees_by_object ON trustees(server, object, volume, path);
)"};

// Exact match on path only, with no inheritance; an assignment of 0 rights still yields 0 rather
// than none.
std::optional<std::uint16_t> at(Db& db, std::string_view server, std::uint16_t volume, std::string_view path,
                                ObjectId object) {
    Statement q = db.query(
        Sql("SELECT rights FROM trustees WHERE server = ? AND volume = ? AND path = ? AND object = ?"), server, volume,
        path, object);
    if (!q.next()) return std::nullopt;
    return q.as<std::uint16_t>(0);
}

void set(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId object,
         std::uint16_t rights) {
    // An upsert on the table's unique key, so a second call for the same trustee replaces its
    // rights instead of adding a row.
    db.run(Sql("INSERT INTO trustees(server, volume, path, object, rights) VALUES (?, ?, ?, ?, ?) "
               "ON CONFLICT (server, volume, path, object) DO UPDATE SET rights = excluded.rights"),
           server, volume, path, object, rights);
}

bool remove(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId object) {
    db.run(Sql("DELETE FROM trustees WHERE server = ? AND volume = ? AND path = ? AND object = ?"), server, volume,
           path, object);
    // True only when the delete removed a row, which is how a missing trustee is told apart.
    return db.changes() > 0;
}

// The position n is bound as a 64-bit integer for OFFSET; the trustees_by_object index serves both
// the filter and the path order.
std::optional<Assignment> nth(Db& db, std::string_view server, ObjectId object, std::uint16_t volume, std::size_t n) {
    Statement q = db.query(Sql("SELECT path, rights FROM trustees WHERE server = ? AND object = ? AND volume = ? "
                               "ORDER BY path LIMIT 1 OFFSET ?"),
                           server, object, volume, static_cast<std::int64_t>(n));
    if (!q.next()) return std::nullopt;
    return Assignment{q.text(0), object, q.as<std::uint16_t>(1)};
}

void forget(Db& db, std::string_view server, ObjectId object) {
    db.run(Sql("DELETE FROM trustees WHERE server = ? AND object = ?"), server, object);
}

// scalar's default ALL covers an entry with no file_entries row, and OR-ing in SUPERVISOR keeps
// that bit from ever being masked: a stored mask of 0x03 yields 0x103.
std::uint16_t inheritedMask(Db& db, std::string_view server, std::uint16_t volume, std::string_view path) {
    // The mask is kept with the rest of the entry's metadata; an entry without any has every right.
    return static_cast<std::uint16_t>(
        db.scalar(Sql("SELECT rights FROM file_entries WHERE server = ? AND volume = ? AND path = ?"), ALL, server,
                  volume, path) |
        SUPERVISOR);
}

// Trace for "DIR\SUB": the loop evaluates level "", then "DIR", then "DIR\SUB", and breaks once
// start (8) passes the size (7); for "" only the root is evaluated.
std::uint16_t effective(Db& db, std::string_view server, std::uint16_t volume, std::string_view path, ObjectId who) {
    if (who == 0) return 0;
    if (access::isSupervisor(db, server, who)) return ALL;

    // who itself plus every object listed in its two bindery sets; the assignments of any of them
    // count as its own.
    std::unordered_set<ObjectId> identities{who};
    for (const char* set : {"SECURITY_EQUALS", "GROUPS_I'M_IN"})
        for (const ObjectId id : bindery::members(db, server, who, set)) identities.insert(id);

    std::uint16_t rights = 0;
    std::string level;
    std::size_t start = 0;
    for (bool root = true;; root = false) {
        bool assigned = false;
        std::uint16_t explicitRights = 0;
        Statement q = db.query(Sql("SELECT object, rights FROM trustees WHERE server = ? AND volume = ? AND path = ?"),
                               server, volume, level);
        while (q.next()) {
            // Rows of other objects are skipped; matching rows are OR-ed, so a user's and a
            // group's rights add up.
            if (identities.count(q.as<ObjectId>(0)) == 0) continue;
            assigned = true;
            explicitRights |= q.as<std::uint16_t>(1);
        }
        // An assignment at a level replaces what came from above, even when it grants 0. The mask
        // is applied only below the root, so the root without an assignment leaves rights at 0.
        if (assigned)
            rights = explicitRights;
        else if (!root)
            rights &= inheritedMask(db, server, volume, level);
        // Returning at once makes a supervisor grant final: masks and assignments further down are
        // never read.
        if (rights & SUPERVISOR) return ALL;

        if (start >= path.size()) break;
        const std::size_t end = std::min(path.find('\\', start), path.size());
        // Components are joined with a backslash to match the stored paths; an empty component
        // between two backslashes adds nothing to level.
        if (!level.empty()) level += '\\';
        level += path.substr(start, end - start);
        start = end + 1;
    }
    // Strips any stored bits above the nine defined rights.
    return rights & ALL;
}

}  // namespace emu::trustees
