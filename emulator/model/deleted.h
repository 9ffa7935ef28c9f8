// The salvage area of the volumes: a deleted file keeps its bytes and its entry, with who deleted it and
// when, until it is recovered or purged. The bytes live in the database; a purge removes them for good.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/files.h"
#include "model/area.h"
#include "model/store.h"
#include "model/types.h"

namespace emu {

struct DeletedFile {
    std::int64_t id = 0;               // the order of deletion; the client's iteration handle
    std::string server;
    std::uint16_t volume = 0;
    std::string dir;                   // the directory it was deleted from, as VolumePath::path
    std::string name;
    std::uint8_t nameSpace = 0;        // 0 DOS, 4 long names
    FileMeta meta;
    std::uint64_t size = 0;
    DateTime deleted;
    ObjectId deletor = 0;
};

namespace deleted {

extern const Area AREA;

// The salvageable files of a directory after the one with id `after`, in the order they were deleted.
std::optional<DeletedFile> next(Db& db, const VolumePath& dir, std::int64_t after);
std::optional<DeletedFile> get(Db& db, std::int64_t id);
std::vector<std::uint8_t> data(Db& db, std::int64_t id);

struct Totals {
    std::uint32_t files = 0, blocks = 0;
};
Totals totals(Db& db, std::string_view server, std::uint16_t volume);

// Adds an entry with its bytes; the id it got.
std::int64_t add(Db& db, const DeletedFile& file, const std::vector<std::uint8_t>& bytes);
void remove(Db& db, std::int64_t id);

// A number for a directory of a volume that the client hands back with each entry.
std::uint32_t directoryBase(std::string_view dir);

// Deletes a file of a volume the way NetWare does: its bytes and entry go to the salvage area (deletor and
// time recorded), the file leaves its folder. NetWare's completion code, 0 when done.
std::uint32_t erase(Network& net, const VolumePath& at, ObjectId deletor, const DateTime& when);

}  // namespace deleted
}  // namespace emu
