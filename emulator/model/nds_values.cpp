/*
 * Keeps the content of stream attributes in files under the nds_streams folder of the network
 * directory, and decides which object classes may hold which attributes. The nds_streams table
 * maps (tree, dn_key, attribute) to a file name that newStreamFile invents, so no name from a
 * caller ever becomes a path. openStream makes the folder and the row on first use, seeding the
 * file with the kept value; on later opens it copies the file back into the kept value. streamText
 * and streams read files, keepStream writes a modified value through, and dropStreams removes an
 * object's rows before unlinking their files.
 */
#include "model/nds_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "model/types.h"

namespace emu::nds {

// The attribute column compares without case, so "login script" finds the row stored as "Login
// Script". UNIQUE on file keeps two attributes from sharing one file.
const Area STREAM_AREA = {"nds_streams", R"(
CREATE TABLE nds_streams (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL, attribute TEXT NOT NULL COLLATE NOCASE,
    file TEXT NOT NULL UNIQUE,
    PRIMARY KEY (tree, dn_key, attribute),
    FOREIGN KEY (tree, dn_key) REFERENCES nds_objects(tree, dn_key) ON DELETE CASCADE
) WITHOUT ROWID;
)"};

namespace {

constexpr const char* STREAM_FOLDER = "nds_streams";

struct ClassRule {
    std::string_view attribute;
    // One entry per attribute that only some classes may hold; an attribute absent from the table
    // is allowed for every class.
    std::string_view classes;  // the classes that may hold it, separated by "|"
};

constexpr ClassRule classRules[] = {
    {"Member", "Group|Organizational Role|Profile"},
    {"Group Membership", "User|Template"},
    {"Security Equals", "User|Template|Group|Organizational Role|NCP Server|Print Server"},
    {"Login Script", "User|Template|Organization|Organizational Unit|Profile"},
    {"Home Directory", "User|Template"},
    {"Given Name", "User|Template"},
    {"Surname", "User|Template"},
    {"Initials", "User|Template"},
    {"Login Disabled", "User|Template"},
    {"Login Expiration Time", "User|Template"},
    {"Login Grace Limit", "User|Template"},
    {"Login Grace Remaining", "User|Template"},
    {"Login Maximum Simultaneous", "User|Template"},
    {"Login Time", "User"},
    {"Last Login Time", "User"},
    {"Password Required", "User|Template"},
    {"Password Allow Change", "User|Template"},
    {"Password Minimum Length", "User|Template"},
    {"Password Unique Required", "User|Template"},
    {"Password Expiration Interval", "User|Template"},
    {"Password Expiration Time", "User|Template"},
    {"Host Server", "Volume|Queue"},
    {"Host Resource Name", "Volume"},
    {"Aliased Object Name", "Alias"},
    {"Queue Directory", "Queue"},
    {"Role Occupant", "Organizational Role"},
};

// Walks the "|"-separated names without copying, comparing each without case. For "User|Template"
// and "template", "User" fails, the prefix up to the bar is dropped, and "Template" matches. An
// empty list matches nothing.
bool inList(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t bar = list.find('|');
        if (equalsIgnoreCase(list.substr(0, bar), name)) return true;
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
    return false;
}

// No row means the attribute has no stream yet; callers treat that as "not a stream" rather than
// as an error.
std::optional<std::string> streamFile(Db& db, const Entry& entry, std::string_view attribute) {
    Statement q = db.query(Sql("SELECT file FROM nds_streams WHERE tree = ? AND dn_key = ? AND attribute = ?"),
                           entry.tree, entry.dnKey, attribute);
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

// Starts at row count + 1, which is usually free, and steps up while the name is taken. With rows
// S00000001 and S00000003 left after a drop, the count is 2, so S00000003 is tried and found
// taken, and S00000004 is used.
std::string newStreamFile(Db& db) {
    const std::int64_t next = db.scalar(Sql("SELECT count(*) FROM nds_streams"), 0) + 1;
    for (std::int64_t n = next;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "S%08lld.STR", static_cast<long long>(n));
        if (db.scalar(Sql("SELECT count(*) FROM nds_streams WHERE file = ?"), 0, std::string(name)) == 0) return name;
    }
}

// Seeks to the start first, so the whole file is read whatever the handle's position. The text is
// appended to out, which is not cleared.
bool readWhole(int fd, std::string& out) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

// write may accept only part of the text, so it loops until all is out. A return of zero also
// counts as failure, so the loop cannot spin forever.
bool writeWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The first rule naming the attribute decides alone. An attribute with no rule is allowed.
bool allowedFor(std::string_view objectClass, std::string_view attribute) {
    for (const ClassRule& rule : classRules)
        if (equalsIgnoreCase(rule.attribute, attribute))
            return inList(rule.classes, objectClass);
    return true;
}

// An existing folder is fine; any other mkdirat failure gives an empty handle before the database
// is touched.
FileHandle openStream(Network& net, const Entry& entry, std::string_view attribute) {
    Db& db = net.db();
    if (::mkdirat(net.dirFd(), STREAM_FOLDER, 0700) != 0 && errno != EEXIST) return FileHandle();
    if (const auto file = streamFile(db, entry, attribute)) {
        // O_CREAT recreates a missing file empty, and that empty content then clears the kept
        // value.
        FileHandle open = openBelow(net.dirFd(), {STREAM_FOLDER, *file}, O_RDWR | O_CREAT, 0600);
        std::string content;
        // The kept value catches up with what the last writer left in the file.
        if (open && readWhole(open.get(), content)) {
            // An empty file stores no value rather than one empty string. The rewind lets the
            // caller read from the start.
            setTexts(db, entry, attribute, content.empty() ? std::vector<std::string>{} : std::vector{content});
            ::lseek(open.get(), 0, SEEK_SET);
        }
        return open;
    }
    // The row is inserted only after the file is opened and seeded. An earlier failure therefore
    // leaves no row pointing at the file. Only the first kept value is written.
    const std::string file = newStreamFile(db);
    FileHandle open = openBelow(net.dirFd(), {STREAM_FOLDER, file}, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (!open) return open;
    const std::vector<std::string> kept = texts(db, entry, attribute);
    if (!kept.empty() && (!writeWhole(open.get(), kept.front()) || ::lseek(open.get(), 0, SEEK_SET) != 0))
        return FileHandle();
    db.run(Sql("INSERT INTO nds_streams(tree, dn_key, attribute, file) VALUES (?, ?, ?, ?)"), entry.tree,
           entry.dnKey, std::string(attribute), file);
    return open;
}

// A row whose file cannot be opened or read gives an empty string rather than none, so callers
// still see that a stream exists.
std::optional<std::string> streamText(Network& net, const Entry& entry, std::string_view attribute) {
    const auto file = streamFile(net.db(), entry, attribute);
    if (!file) return std::nullopt;
    const FileHandle open = openBelow(net.dirFd(), {STREAM_FOLDER, *file}, O_RDONLY);
    std::string content;
    if (!open || !readWhole(open.get(), content)) return std::string();
    return content;
}

}  // namespace emu::nds

namespace emu::nds {

// Rows come in file-name order. A file that cannot be opened or read drops that stream from the
// list instead of failing the whole listing.
std::vector<Stream> streams(Network& net) {
    std::vector<Stream> out;
    for (Statement q = net.db().query(Sql("SELECT tree, dn_key, attribute, file FROM nds_streams ORDER BY file"));
         q.next();) {
        Stream s{q.text(0), q.text(1), q.text(2), {}};
        const FileHandle open = openBelow(net.dirFd(), {STREAM_FOLDER, q.text(3)}, O_RDONLY);
        if (open && readWhole(open.get(), s.content)) out.push_back(std::move(s));
    }
    return out;
}

// The file names are collected before the DELETE, because they cannot be queried once the rows are
// gone. When the folder cannot be opened, only the rows are removed. unlinkat failures are
// ignored.
void dropStreams(Network& net, const Entry& entry) {
    std::vector<std::string> files;
    for (Statement q = net.db().query(Sql("SELECT file FROM nds_streams WHERE tree = ? AND dn_key = ?"), entry.tree,
                                      entry.dnKey);
         q.next();)
        files.push_back(q.text(0));
    net.db().run(Sql("DELETE FROM nds_streams WHERE tree = ? AND dn_key = ?"), entry.tree, entry.dnKey);
    const FileHandle folder = openBelow(net.dirFd(), {STREAM_FOLDER}, O_RDONLY | O_DIRECTORY);
    if (!folder) return;
    // The names are the emulator's own (S00000001.STR): nothing outside the folder can be named here.
    for (const std::string& file : files) ::unlinkat(folder.get(), file.c_str(), 0);
}

// Without a row there is nothing to keep in step, which counts as success. There is no O_CREAT, so
// a missing file gives false. Empty texts leave the file truncated to nothing; otherwise only the
// first text is written.
bool keepStream(Network& net, const Entry& entry, std::string_view attribute, const std::vector<std::string>& texts) {
    const auto file = streamFile(net.db(), entry, attribute);
    if (!file) return true;
    const FileHandle open = openBelow(net.dirFd(), {STREAM_FOLDER, *file}, O_WRONLY | O_TRUNC);
    return open && (texts.empty() || writeWhole(open.get(), texts.front()));
}

}  // namespace emu::nds
