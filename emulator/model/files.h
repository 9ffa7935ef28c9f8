// NetWare's view of the files in a volume folder: 8.3 upper-case names, attributes, owner, dates, inherited
// rights masks; temporary directory handles; per-user disk restrictions and what each user's files take.
//
// The files themselves are the real files under volumes/<SERVER>/<VOLUME>/, reached only through
// openBelow; what NetWare keeps beside them lives in the database, never in the folders. A file put into a
// folder by hand shows with default metadata. Host names DOS cannot hold get a short alias; host files whose
// name begins with "." and anything that is neither a regular file nor a folder (links above all) are not
// part of the volume.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"
#include "model/store.h"
#include "model/types.h"
#include "model/volumes.h"

namespace emu {

// What NetWare keeps of a file or directory.
struct FileMeta {
    std::uint32_t attributes = 0;
    ObjectId owner = 0;
    DateTime created, accessed, updated, archived;
    bool archivedSet = false;          // a file never archived has no archive date
    ObjectId updater = 0, archiver = 0;
    std::uint16_t rights = 0x1FF;      // inherited rights mask
};

// One entry of a volume folder as NetWare shows it.
struct DirEntry {
    std::string name;                  // the 8.3 name the scans return
    std::string hostName;              // the name in the folder
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;            // host modification time, seconds since 1970 (UTC)
    std::uint32_t sequence = 0;        // 1-based place in the folder's listing
    FileMeta meta;
};

// A place on a volume: the server, the volume and the path below its root as NetWare names it (upper-case
// 8.3 components joined by "\", "" for the root).
struct VolumePath {
    std::string server;
    std::uint16_t volume = 0;
    std::string volumeName;
    std::string path;
};

namespace files {

extern const Area AREA;

// ---- names and patterns

// The name upper-cased when DOS can hold it as it is (1 to 8 characters, a dot and 0 to 3 more, of the
// characters DOS allows); none otherwise.
std::optional<std::string> dosName(std::string_view hostName);
// Whether name matches a NetWare pattern: * takes any run, ? one character or none at the end of the base
// or extension; "*" and "*.*" take every name, "*." the names without an extension.
bool wildMatch(std::string_view pattern, std::string_view name);
// The last component of a path and the rest before it.
std::string parentOf(std::string_view path);
std::string leafOf(std::string_view path);
std::string joinPath(std::string_view dir, std::string_view name);

// ---- the folders

// The entries of a directory of a volume, in name order, with their metadata; none (code in *code) when the
// directory does not exist or is not one. Only what NetWare would show: no links, no dot files.
// Without withMeta the entries carry no metadata (fillMeta adds it): for scans that look at a few of them.
std::optional<std::vector<DirEntry>> list(Network& net, const VolumePath& dir, std::uint32_t* code,
                                          bool withMeta = true);
void fillMeta(Db& db, const VolumePath& dir, DirEntry& entry);
// One entry by its path; none when it does not exist.
std::optional<DirEntry> find(Network& net, const VolumePath& at);
// The host names along a path, for opening it below the network directory; none when a component does not
// exist (or is a link).
std::optional<std::vector<std::string>> hostParts(Network& net, const VolumePath& at);
// Opens an entry of a volume by its NetWare path, or creates a new file there (O_CREAT | O_EXCL in flags).
FileHandle open(Network& net, const VolumePath& at, int flags, mode_t mode = 0644);
// Removes a file from its folder.
bool unlink(Network& net, const VolumePath& at);

// ---- metadata

// The metadata of a path (its default when the database has none for it).
FileMeta meta(Db& db, const VolumePath& at, bool directory, std::int64_t mtime);
void setMeta(Db& db, const VolumePath& at, const FileMeta& meta);
void forgetMeta(Db& db, const VolumePath& at);

// ---- usage and restrictions

struct Usage {
    std::uint32_t directories = 0, files = 0, blocks = 0;
};
// What object's files (object 0: everyone's) take on a volume, blocks of 4096 bytes each file rounded up.
Usage usage(Network& net, std::string_view server, std::uint16_t volume, ObjectId object);
// Entries of a volume, files and directories, for its statistics.
std::uint32_t entryCount(Network& net, std::string_view server, std::uint16_t volume);
// A user's limit in blocks; none for no limit.
std::optional<std::uint32_t> restriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object);
void setRestriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object, std::uint32_t blocks);
void removeRestriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object);
// NetWare's completion code when object may not take blocks more on the volume (its restriction or the
// volume's free space would be exceeded), else 0.
std::uint32_t checkSpace(Network& net, std::string_view server, std::uint16_t volume, ObjectId object,
                         std::uint32_t blocks);

// ---- temporary directory handles

// A connection holds at most this many directory handles at once.
inline constexpr std::uint8_t MAX_DIR_HANDLES = 255;

// A new temporary handle of a workstation handle on a directory; 0 when all are taken. Handles of processes
// that have ended are given back first: a temporary handle lives no longer than the program that took it.
std::uint8_t allocHandle(Db& db, std::uint32_t conn, const VolumePath& dir);
std::optional<VolumePath> handle(Db& db, std::uint32_t conn, std::uint8_t number);
bool freeHandle(Db& db, std::uint32_t conn, std::uint8_t number);

}  // namespace files
}  // namespace emu
