/*
 * Presents each folder under volumes/<server>/<volume> as NetWare sees it, and keeps NetWare's own
 * data about those files in the database. readFolder reads a host folder, netwareNames gives each
 * entry an 8.3 name, and hostParts turns a NetWare path back into host names one component at a
 * time. Because of this, list, find, open and unlink all read a fresh listing of every folder
 * along the path. Metadata rows are keyed by the NetWare path, and when a path has no row the
 * metadata is built from the host entry. Usage walks the whole volume tree, and directory handles
 * are rows per connection tagged with the process that took them.
 */
#include "model/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>

#include <kavel/client/file_records.h>
#include <kavel/client/nwerrors.h>

#include "model/access.h"

namespace emu {
namespace files {

// file_entries holds metadata per NetWare path and disk_restrictions holds a block limit per
// object; both go with their volume through the cascade. dir_handles has no foreign key, so its
// rows stay when a volume is removed, and handle() then returns none. The rights default of 511
// equals FileMeta's 0x1FF.
const Area AREA = {"files", R"(
CREATE TABLE file_entries (
    server TEXT NOT NULL, volume INTEGER NOT NULL, path TEXT NOT NULL,
    attributes INTEGER NOT NULL, owner INTEGER NOT NULL,
    created TEXT NOT NULL, accessed TEXT NOT NULL, updated TEXT NOT NULL, archived TEXT,
    updater INTEGER NOT NULL DEFAULT 0, archiver INTEGER NOT NULL DEFAULT 0,
    rights INTEGER NOT NULL DEFAULT 511,
    PRIMARY KEY (server, volume, path),
    FOREIGN KEY (server, volume) REFERENCES volumes(server, number) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE INDEX file_entries_owner ON file_entries(server, volume, owner);
CREATE TABLE disk_restrictions (
    server TEXT NOT NULL, volume INTEGER NOT NULL, object INTEGER NOT NULL, limit_blocks INTEGER NOT NULL,
    PRIMARY KEY (server, volume, object),
    FOREIGN KEY (server, volume) REFERENCES volumes(server, number) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE dir_handles (
    conn INTEGER NOT NULL, number INTEGER NOT NULL, pid INTEGER NOT NULL,
    server TEXT NOT NULL, volume INTEGER NOT NULL, path TEXT NOT NULL,
    PRIMARY KEY (conn, number)
) WITHOUT ROWID;
)"};

namespace {

// Only upper-case letters pass, so callers upper-case the name first; lower case, space and '.'
// are refused.
bool dosChar(char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

std::string upperText(std::string_view text) { return upper(text); }

// The part of name before its last dot and the part after it.
std::pair<std::string_view, std::string_view> baseAndExt(std::string_view name) {
    // "A.B.C" gives "A.B" and "C"; "README" gives "README" and an empty extension.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// ? takes one character or, at the end, none; * any run.
bool matchPart(std::string_view p, std::string_view t) {
    return matchWild(p, t, {.question = true, .trailingQuestionMatchesNone = true});
}

// Host seconds are read in the local time zone; tm_year counts from 1900 and tm_mon from 0, hence
// the offsets.
DateTime localTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// One folder entry as the host reports it, before it gets a NetWare name.
struct HostEntry {
    std::string hostName;
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
};

// The folder's entries that are part of the volume, by host name.
std::optional<std::vector<HostEntry>> readFolder(int fd) {
    // fdopendir takes ownership of the descriptor it is given and closedir closes it, so a
    // duplicate is handed over and the caller's fd stays open.
    const int dupFd = ::dup(fd);
    if (dupFd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return std::nullopt;
    }
    std::vector<HostEntry> out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Dot entries, "." and ".." among them, are never part of the volume.
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW makes a link report itself as a link, which the next check drops; an
        // entry removed since readdir fails here and is skipped.
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        out.push_back({name, S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size), st.st_mtime});
    }
    ::closedir(dir);
    // Byte order puts upper case before lower case, and this order decides which of two clashing
    // names keeps the plain 8.3 form in netwareNames.
    std::sort(out.begin(), out.end(), [](const HostEntry& a, const HostEntry& b) { return a.hostName < b.hostName; });
    return out;
}

// NetWare names for a folder's host entries: their own when DOS can hold them, else a short alias.
std::vector<std::pair<std::string, HostEntry>> netwareNames(std::vector<HostEntry> entries) {
    std::vector<std::pair<std::string, HostEntry>> named;
    std::map<std::string, bool> taken;
    std::vector<HostEntry> aliased;
    // First pass: every name DOS can hold claims its upper-cased form, earliest in host order
    // first. "README.TXT" keeps that name, while "readme.txt", which maps to the same name, goes
    // on to get an alias.
    for (HostEntry& e : entries) {
        const auto dos = dosName(e.hostName);
        if (dos && !taken.count(*dos)) {
            taken[*dos] = true;
            named.emplace_back(*dos, std::move(e));
        } else {
            aliased.push_back(std::move(e));
        }
    }
    // Aliases are made only after all plain names are taken, so an alias never takes a name that a
    // host file holds exactly. An alias depends on the folder's other entries, so it can change
    // when the folder changes.
    for (HostEntry& e : aliased) {
        const std::string up = upperText(e.hostName);
        const auto [base, ext] = baseAndExt(up);
        std::string b, x;
        for (char c : base)
            if (dosChar(c) && b.size() < 6) b += c;
        for (char c : ext)
            if (dosChar(c) && x.size() < 3) x += c;
        if (b.empty()) b = "FILE";
        // The base is cut so that base plus "~n" fits in 8 characters. "longfilename.txt" first
        // tries "LONGFI~1.TXT"; at n = 10 the tail "~10" leaves room for 5, giving "LONGF~10.TXT".
        // If every candidate is taken, the entry is left out.
        for (int n = 1; n < 100000; ++n) {
            const std::string tail = "~" + std::to_string(n);
            std::string candidate = b.substr(0, std::min<std::size_t>(b.size(), 8 - tail.size())) + tail;
            if (!x.empty()) candidate += "." + x;
            if (!taken.count(candidate)) {
                taken[candidate] = true;
                named.emplace_back(candidate, std::move(e));
                break;
            }
        }
    }
    // Listings, and so the sequence numbers list hands out, follow NetWare name order, not host
    // order.
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return named;
}

FileHandle openFolder(Network& net, const std::vector<std::string>& parts) {
    // O_DIRECTORY makes the open fail on anything that is not a folder, which list then reports as
    // an invalid path.
    return openBelow(net.dirFd(), parts, O_RDONLY | O_DIRECTORY);
}

// The first three host components of every volume path; they are used as they are and never looked
// up by alias.
std::vector<std::string> volumeRoot(const VolumePath& at) { return {"volumes", at.server, at.volumeName}; }

// Splits on both "\" and "/" and drops empty pieces: "\A\B/" gives A and B, and "" gives nothing.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the last piece be taken when find_first_of returns npos because no separator
    // follows it.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Dates go to the TEXT columns and come back through DateTime's own text format.
std::string timeText(const DateTime& t) { return t.text(); }

DateTime timeOf(const std::string& text) { return DateTime::fields(text); }

}  // namespace

// Checks run on the upper-cased name, so lower-case host names can still qualify. "readme.txt"
// returns "README.TXT", while "a.b.c" (two dots), "abc." (trailing dot) and "toolongname.c" (base
// over 8) return none.
std::optional<std::string> dosName(std::string_view hostName) {
    const std::string name = upperText(hostName);
    const auto [base, ext] = baseAndExt(name);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (name.find('.') != name.rfind('.')) return std::nullopt;
    if (name.back() == '.') return std::nullopt;
    for (char c : base)
        if (!dosChar(c)) return std::nullopt;
    for (char c : ext)
        if (!dosChar(c)) return std::nullopt;
    return name;
}

// A pattern without a dot is matched against the whole name, dot included. A pattern with a dot is
// matched base to base and extension to extension, so "*." pairs "*" with the base and an empty
// pattern with the extension.
bool wildMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    const auto [pb, pe] = baseAndExt(pattern);
    const auto [nb, ne] = baseAndExt(name);
    if (pattern.find('.') == std::string_view::npos) return matchPart(pattern, name);
    return matchPart(pb, nb) && matchPart(pe, ne);
}

// Only "\" separates: "A\B\C" has parent "A\B" and leaf "C", and a single component has parent "",
// the root.
std::string parentOf(std::string_view path) {
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

std::string leafOf(std::string_view path) {
    const std::size_t cut = path.find_last_of('\\');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The root is "", so joining onto it adds no separator.
std::string joinPath(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    return std::string(dir) + "\\" + std::string(name);
}

// Each component needs a listing of the folder above it, with aliases worked out, because a
// NetWare name may stand for a longer host name. The comparison is exact, so components must
// already be upper-case 8.3 names. An empty path returns the root parts without opening anything.
std::optional<std::vector<std::string>> hostParts(Network& net, const VolumePath& at) {
    std::vector<std::string> parts = volumeRoot(at);
    for (const std::string& component : components(at.path)) {
        FileHandle folder = openFolder(net, parts);
        if (!folder) return std::nullopt;
        const auto entries = readFolder(folder.get());
        if (!entries) return std::nullopt;
        const auto named = netwareNames(*entries);
        const auto it = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first == component; });
        if (it == named.end()) return std::nullopt;
        parts.push_back(it->second.hostName);
    }
    return parts;
}

// The entry's key is its folder's path plus its NetWare name, which is how metadata rows are
// stored.
void fillMeta(Db& db, const VolumePath& dir, DirEntry& entry) {
    VolumePath at = dir;
    at.path = joinPath(dir.path, entry.name);
    entry.meta = meta(db, at, entry.directory, entry.mtime);
}

// A missing component, a path that is not a folder and an unreadable folder all give the same
// INVALID_PATH code.
std::optional<std::vector<DirEntry>> list(Network& net, const VolumePath& dir, std::uint32_t* code, bool withMeta) {
    const auto parts = hostParts(net, dir);
    FileHandle folder = parts ? openFolder(net, *parts) : FileHandle();
    const auto entries = folder ? readFolder(folder.get()) : std::nullopt;
    if (!entries) {
        if (code) *code = nwerr::INVALID_PATH;
        return std::nullopt;
    }
    std::vector<DirEntry> out;
    std::uint32_t sequence = 0;
    for (auto& [name, host] : netwareNames(*entries)) {
        DirEntry e;
        e.name = name;
        e.hostName = host.hostName;
        e.directory = host.directory;
        // Directories report size 0 whatever the host says.
        e.size = host.directory ? 0 : host.size;
        e.mtime = host.mtime;
        e.sequence = ++sequence;
        // Without metadata, the listing avoids one database query per entry.
        if (withMeta) fillMeta(net.db(), dir, e);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<DirEntry> find(Network& net, const VolumePath& at) {
    // The root has no parent listing to be found in, so its entry is built directly.
    if (at.path.empty()) {
        // The volume's root: a directory with the volume's name.
        if (!hostParts(net, at)) return std::nullopt;
        DirEntry root;
        root.name = at.volumeName;
        root.directory = true;
        root.meta = meta(net.db(), at, true, 0);
        return root;
    }
    VolumePath parent = at;
    parent.path = parentOf(at.path);
    // The leaf is looked up in its parent's full listing, which also reads the metadata of every
    // entry in that folder.
    const auto entries = list(net, parent, nullptr);
    if (!entries) return std::nullopt;
    const std::string leaf = leafOf(at.path);
    for (const DirEntry& e : *entries)
        if (e.name == leaf) return e;
    return std::nullopt;
}

FileHandle open(Network& net, const VolumePath& at, int flags, mode_t mode) {
    // A file being created is not in any listing yet, so only the parent is resolved, and the
    // NetWare leaf name becomes the host name as it is.
    if ((flags & O_CREAT) != 0) {
        VolumePath parent = at;
        parent.path = parentOf(at.path);
        auto parts = hostParts(net, parent);
        if (!parts) return FileHandle();
        parts->push_back(leafOf(at.path));
        return openBelow(net.dirFd(), *parts, flags, mode);
    }
    const auto parts = hostParts(net, at);
    if (!parts) return FileHandle();
    return openBelow(net.dirFd(), *parts, flags, mode);
}

bool unlink(Network& net, const VolumePath& at) {
    auto parts = hostParts(net, at);
    // Three parts are the volume root itself ("volumes", server, volume name), which is never
    // removed.
    if (!parts || parts->size() <= 3) return false;
    const std::string leaf = parts->back();
    parts->pop_back();
    FileHandle folder = openFolder(net, *parts);
    // unlinkat with flags 0 removes only non-directories, so a directory path returns false.
    return folder && ::unlinkat(folder.get(), leaf.c_str(), 0) == 0;
}

FileMeta meta(Db& db, const VolumePath& at, bool directory, std::int64_t mtime) {
    // At most one row comes back, since the query names the whole primary key.
    Statement q = db.query(Sql("SELECT attributes, owner, created, accessed, updated, archived, updater, archiver, "
                               "rights FROM file_entries WHERE server = ? AND volume = ? AND path = ?"),
                           at.server, at.volume, at.path);
    FileMeta m;
    if (q.next()) {
        m.attributes = q.as<std::uint32_t>(0);
        m.owner = q.as<ObjectId>(1);
        m.created = timeOf(q.text(2));
        m.accessed = timeOf(q.text(3));
        m.updated = timeOf(q.text(4));
        m.archivedSet = !q.isNull(5);
        if (m.archivedSet) m.archived = timeOf(q.text(5));
        m.updater = q.as<ObjectId>(6);
        m.archiver = q.as<ObjectId>(7);
        m.rights = q.as<std::uint16_t>(8);
    } else {
        // A file NetWare has not seen yet: the supervisor's, changed since its last backup, dated by the host.
        m.attributes = directory ? nwrec::ATTR_SUBDIRECTORY : nwrec::ATTR_ARCHIVE;
        m.owner = access::supervisorOf(db, at.server);
        // The host's modification time stands for all three dates; archived stays unset and rights
        // keep FileMeta's default.
        m.created = m.accessed = m.updated = localTime(mtime);
        m.updater = m.owner;
    }
    // What the entry is comes from the folder, whatever was stored.
    if (directory)
        m.attributes |= nwrec::ATTR_SUBDIRECTORY;
    else
        m.attributes &= ~nwrec::ATTR_SUBDIRECTORY;
    return m;
}

void setMeta(Db& db, const VolumePath& at, const FileMeta& m) {
    // INSERT OR REPLACE rewrites the whole row. An unset archive date goes in as NULL, which meta
    // reads back as archivedSet false.
    db.run(Sql("INSERT OR REPLACE INTO file_entries (server, volume, path, attributes, owner, created, accessed, "
               "updated, archived, updater, archiver, rights) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           at.server, at.volume, at.path, m.attributes, m.owner, timeText(m.created), timeText(m.accessed),
           timeText(m.updated), m.archivedSet ? std::optional<std::string>(timeText(m.archived)) : std::nullopt,
           m.updater, m.archiver, m.rights);
}

void forgetMeta(Db& db, const VolumePath& at) {
    // With the row gone, meta gives the path its defaults again.
    db.run(Sql("DELETE FROM file_entries WHERE server = ? AND volume = ? AND path = ?"), at.server, at.volume,
           at.path);
}

namespace {
void walk(Network& net, const VolumePath& dir, ObjectId object, Usage& u, std::uint32_t& entries, int depth) {
    // The listing stops at depth 64: folders nested deeper are not listed, so their contents are
    // neither counted nor walked.
    if (depth > 64) return;
    // The listing carries metadata because the owner decides what is counted.
    const auto listed = list(net, dir, nullptr);
    if (!listed) return;
    for (const DirEntry& e : *listed) {
        // entries counts everything whoever owns it; only the Usage totals are filtered by owner.
        ++entries;
        const bool counted = object == 0 || e.meta.owner == object;
        if (e.directory) {
            if (counted) ++u.directories;
            VolumePath sub = dir;
            sub.path = joinPath(dir.path, e.name);
            walk(net, sub, object, u, entries, depth + 1);
        } else if (counted) {
            ++u.files;
            // Each file is rounded up on its own: a 5000-byte file takes 2 blocks of 4096 and an
            // empty file takes 0.
            u.blocks += static_cast<std::uint32_t>((e.size + nwrec::BLOCK_SIZE - 1) / nwrec::BLOCK_SIZE);
        }
    }
}

// Gives none when the volume number is not in the database; the root's path is "".
std::optional<VolumePath> rootOf(Db& db, std::string_view server, std::uint16_t volume) {
    const auto v = volumes::numbered(db, server, volume);
    if (!v) return std::nullopt;
    return VolumePath{std::string(server), volume, v->name, ""};
}
}  // namespace

// An unknown volume gives an all-zero Usage.
Usage usage(Network& net, std::string_view server, std::uint16_t volume, ObjectId object) {
    Usage u;
    std::uint32_t entries = 0;
    if (const auto root = rootOf(net.db(), server, volume)) walk(net, *root, object, u, entries, 0);
    return u;
}

std::uint32_t entryCount(Network& net, std::string_view server, std::uint16_t volume) {
    Usage u;
    std::uint32_t entries = 0;
    if (const auto root = rootOf(net.db(), server, volume)) walk(net, *root, 0, u, entries, 0);
    return entries;
}

std::optional<std::uint32_t> restriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object) {
    Statement q = db.query(
        Sql("SELECT limit_blocks FROM disk_restrictions WHERE server = ? AND volume = ? AND object = ?"), server,
        volume, object);
    if (!q.next()) return std::nullopt;
    return q.as<std::uint32_t>(0);
}

// A second call for the same object replaces its limit.
void setRestriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object, std::uint32_t blocks) {
    db.run(Sql("INSERT OR REPLACE INTO disk_restrictions (server, volume, object, limit_blocks) VALUES (?, ?, ?, ?)"),
           server, volume, object, blocks);
}

void removeRestriction(Db& db, std::string_view server, std::uint16_t volume, ObjectId object) {
    db.run(Sql("DELETE FROM disk_restrictions WHERE server = ? AND volume = ? AND object = ?"), server, volume,
           object);
}

// The object's restriction is checked first, then the volume's total, and each check walks the
// whole volume. Sums are taken in 64 bits: with a limit of 100 blocks and 98 in use, asking for 3
// gives 101 > 100 and INSUFFICIENT_SPACE, while asking for 2 passes.
std::uint32_t checkSpace(Network& net, std::string_view server, std::uint16_t volume, ObjectId object,
                         std::uint32_t blocks) {
    if (const auto limit = restriction(net.db(), server, volume, object)) {
        const Usage u = usage(net, server, volume, object);
        if (std::uint64_t{u.blocks} + blocks > *limit) return nwerr::INSUFFICIENT_SPACE;
    }
    const auto v = volumes::numbered(net.db(), server, volume);
    if (!v) return nwerr::NO_SUCH_VOLUME;
    const Usage all = usage(net, server, volume, 0);
    if (std::uint64_t{all.blocks} + blocks > v->totalBlocks) return nwerr::INSUFFICIENT_SPACE;
    return nwerr::SUCCESSFUL;
}

std::uint8_t allocHandle(Db& db, std::uint32_t conn, const VolumePath& dir) {
    // Handles of programs that have ended go back first.
    std::vector<std::int64_t> gone;
    {
        // The pids are collected first, and their rows are deleted only after this statement is
        // closed.
        Statement q = db.query(Sql("SELECT DISTINCT pid FROM dir_handles WHERE conn = ?"), conn);
        while (q.next()) {
            const std::int64_t pid = q.integer(0);
            // kill with signal 0 only tests whether the process exists. ESRCH means it has ended,
            // while other errors such as EPERM keep its handles. This process's own handles are
            // never reclaimed.
            if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) gone.push_back(pid);
        }
    }
    for (const std::int64_t pid : gone) db.run(Sql("DELETE FROM dir_handles WHERE conn = ? AND pid = ?"), conn, pid);

    std::uint8_t number = 0;
    {
        Statement q = db.query(Sql("SELECT number FROM dir_handles WHERE conn = ? ORDER BY number"), conn);
        // Numbers come back sorted and unique per connection, so the loop stops at the first gap:
        // with 1, 2 and 4 taken, the new handle is 3. Number 0 is never given out, which lets 0
        // mean none.
        std::uint32_t want = 1;
        while (q.next() && q.integer(0) == want) ++want;
        // With 1 to 255 all taken, want reaches 256.
        if (want > MAX_DIR_HANDLES) return 0;
        number = static_cast<std::uint8_t>(want);
    }
    db.run(Sql("INSERT INTO dir_handles (conn, number, pid, server, volume, path) VALUES (?, ?, ?, ?, ?, ?)"), conn,
           number, static_cast<std::int64_t>(::getpid()), dir.server, dir.volume, dir.path);
    return number;
}

std::optional<VolumePath> handle(Db& db, std::uint32_t conn, std::uint8_t number) {
    Statement q =
        db.query(Sql("SELECT server, volume, path FROM dir_handles WHERE conn = ? AND number = ?"), conn, number);
    if (!q.next()) return std::nullopt;
    // The volume name is not stored with the handle; it is read again from the volume's number.
    VolumePath at{q.text(0), q.as<std::uint16_t>(1), "", q.text(2)};
    const auto v = volumes::numbered(db, at.server, at.volume);
    // A handle whose volume has been removed resolves to none.
    if (!v) return std::nullopt;
    at.volumeName = v->name;
    return at;
}

bool freeHandle(Db& db, std::uint32_t conn, std::uint8_t number) {
    db.run(Sql("DELETE FROM dir_handles WHERE conn = ? AND number = ?"), conn, number);
    // False when no handle had that number.
    return db.changes() > 0;
}

}  // namespace files
}  // namespace emu
