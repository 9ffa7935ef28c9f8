// This workstation's drives and the redirector behind them, NetWare paths taken apart, volumes by number and
// name, copies done by the server, local file handles, and the files in use on a server.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <kavel/client/control_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/files_common.h"
#include "model/drives.h"
#include "model/files.h"
#include "model/login.h"
#include "model/volumes.h"

namespace emu::impl {

namespace {

namespace fs = std::filesystem;

// Keeps the workstation's drive letters mapped to a connection and a VOLUME:PATH text, resolves
// NetWare paths and redirects mapped-drive paths to host files under the network directory.
// letterOf maps drive numbers in FIRST_DRIVE..LAST_DRIVE to letters, with 1 as 'A' (3 gives 'C');
// any other number gives 0, which the callers refuse. resolveDrivePath runs NWParseNetWarePath and
// then looks up the volume. Open files are found by walking /proc/self/fd and mapping each host
// path under volumes/<server>/<volume>/ back to a NetWare path. These are merged with the server's
// recorded table for the open-file and file-usage scans.
char letterOf(nuint16 number) {
    return number >= nwrec::FIRST_DRIVE && number <= nwrec::LAST_DRIVE ? static_cast<char>('A' + number - 1) : 0;
}

// A NetWare path resolved by the client: the handle of its server and the place on the volume.
struct Resolved {
    // The connection the parse ended on, which may differ from the one it started from.
    NWCONN_HANDLE handle = 0;
    Link link;
    VolumePath at;
    std::string text;  // VOLUME:DIR\FILE
};

// Resolves a path as NWParseNetWarePath does; a volume that is not mounted has no files to reach.
NWCCODE resolveDrivePath(std::string_view path, NWCONN_HANDLE start, Resolved& out) {
    // The path is copied so that it can be passed on as a NUL-terminated string.
    const std::string given(path);
    NWCONN_HANDLE handle = start;
    NWDIR_HANDLE dirHandle = 0;
    char resolved[nwrec::PATH_SIZE] = {};
    // handle is both input and output: the parse may move it to the connection of the server the
    // path names.
    if (const NWCCODE code = NWParseNetWarePath(given.c_str(), &handle, &dirHandle, resolved)) return code;
    const auto l = link(handle);
    if (!l) return nwerr::INVALID_CONNECTION;
    out.text = nwbuf::get(resolved);
    const std::size_t colon = out.text.find(':');
    const auto v = volumes::named(db(), l->server.name, out.text.substr(0, colon));
    // The volume must exist on the resolved connection's server and be mounted.
    if (!v || !v->mounted) return nwerr::NO_SUCH_VOLUME;
    out.handle = handle;
    out.link = *l;
    // The server is taken from the link, and the volume number and canonical name from the volumes
    // table.
    out.at = VolumePath{l->server.name, v->number, v->name, out.text.substr(colon + 1)};
    return nwerr::SUCCESSFUL;
}

// The host file behind a resolved path, below the network directory; the last part need not exist yet (a
// file about to be made), every part before it must be a folder of the volume.
std::optional<fs::path> hostFile(const Resolved& r) {
    // hostParts gives nothing for a path that is not there yet. The parent must then be an
    // existing folder, and the leaf is appended as given. The volume root (an empty path) has no
    // parent and gives nullopt.
    auto parts = files::hostParts(network(), r.at);
    if (!parts) {
        if (r.at.path.empty()) return std::nullopt;
        VolumePath parent = r.at;
        parent.path = files::parentOf(r.at.path);
        const auto folder = files::find(network(), parent);
        if (!folder || !folder->directory) return std::nullopt;
        parts = files::hostParts(network(), parent);
        if (!parts) return std::nullopt;
        parts->push_back(files::leafOf(r.at.path));
    }
    // The host path is the network directory followed by each part in order.
    fs::path at = network().dir();
    for (const std::string& part : *parts) at /= part;
    return at;
}

// A file this process has open, located on a volume of the network.
struct HeldFile {
    // The server, taken from the first folder under volumes.
    std::string server;
    std::string path;  // VOLUME:DIR\FILE
    // The volume number, looked up from the server and volume folders.
    std::uint16_t volume = 0;
    // The process's descriptor for the file.
    int fd = -1;
};

// The host path must lie below <network dir>/volumes/<server>/<volume>/ with at least one part
// after the volume. For example .../volumes/SRV/SYS/PUBLIC/x.dat gives server SRV and
// "SYS:PUBLIC\" followed by each later part in DOS form, or upper-cased where dosName gives none.
std::optional<HeldFile> heldFile(const fs::path& hostPath, int fd) {
    const fs::path base = network().dir() / "volumes";
    const fs::path relative = hostPath.lexically_relative(base);
    // lexically_relative is empty when no relative path exists and begins with ".." for paths
    // outside base; both cases are refused.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::vector<std::string> parts;
    for (const auto& p : relative) parts.push_back(p.string());
    // Fewer than three parts means the server or volume folder itself, which is not a file.
    if (parts.size() < 3) return std::nullopt;
    const auto v = volumes::named(db(), parts[0], parts[1]);
    if (!v) return std::nullopt;
    // The volume shows a host name DOS cannot hold under its alias; such files are rare enough on a network
    // volume that the plain upper-cased name serves for the open-file tables.
    HeldFile h{parts[0], parts[1] + ":", v->number, fd};
    for (std::size_t i = 2; i < parts.size(); ++i)
        h.path += (i > 2 ? "\\" : "") + files::dosName(parts[i]).value_or(upper(parts[i]));
    return h;
}

// The /proc/self/fd/<n> link gives the host path. Only regular files count, so directories, pipes
// and sockets give nullopt.
std::optional<HeldFile> heldFile(int fd) {
    std::error_code ec;
    const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return heldFile(target, fd);
}

// The volume files this workstation holds open, on its connection to server.
std::vector<OpenFile> heldOn(std::string_view server, std::uint16_t connection) {
    std::vector<OpenFile> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    std::vector<int> fds;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        fds.push_back(std::atoi(e->d_name));
    }
    ::closedir(dir);
    // Sorted so the list comes out in the same order on each call. The scan iterators below index
    // into that order.
    std::sort(fds.begin(), fds.end());
    for (int fd : fds) {
        const auto h = heldFile(fd);
        if (!h || h->server != server) continue;
        const int flags = ::fcntl(fd, F_GETFL);
        // Access is 1 for read-only, 2 for write-only and 3 for read-write; task and lock type are
        // given as 0.
        const std::uint8_t access = (flags & O_ACCMODE) == O_RDONLY ? 1 : (flags & O_ACCMODE) == O_WRONLY ? 2 : 3;
        out.push_back(OpenFile{h->server, connection, h->path, 0, access, 0});
    }
    return out;
}

// Everything a connection of server holds open: what the server's table says, and for this workstation's own
// connection the files this process has open there.
std::vector<OpenFile> openOn(std::string_view server, std::uint16_t connection) {
    // Starts with the server's recorded table. Descriptors of this process are added only when
    // connection is one of the workstation's own client connections to that server.
    std::vector<OpenFile> files = drives::openFiles(db(), server, connection);
    const auto mine = db().scalar(Sql("SELECT number FROM client_connections WHERE server = ? AND number = ?"), 0,
                                  server, connection);
    // scalar falls back to 0 when no row matches, so 0 means this connection is not the
    // workstation's.
    if (mine != 0) {
        std::vector<OpenFile> held = heldOn(server, connection);
        files.insert(files.end(), held.begin(), held.end());
    }
    return files;
}

// The workstation's held files are reported under its first client connection to the server in
// handle order, and only those whose path text equals path exactly.
std::vector<OpenFile> usersOf(std::string_view server, std::string_view path) {
    std::vector<OpenFile> users = drives::usersOf(db(), server, path);
    const auto own = db().scalar(Sql("SELECT number FROM client_connections WHERE server = ? ORDER BY handle"), 0,
                                 server);
    if (own != 0)
        for (const OpenFile& f : heldOn(server, static_cast<std::uint16_t>(own)))
            if (f.path == path) users.push_back(f);
    // stable_sort orders by connection number and keeps each connection's entries in
    // table-then-held order.
    std::stable_sort(users.begin(), users.end(),
                     [](const OpenFile& a, const OpenFile& b) { return a.connection < b.connection; });
    return users;
}

}  // namespace

// ---- the drive table

NWCCODE NWSetDriveBase(nuint16 driveNumber, NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* dirPath,
                       nuint16 driveScope) {
    (void)driveScope;
    const char letter = letterOf(driveNumber);
    const auto path = inText(dirPath, nwrec::PATH_SIZE);
    // The path alone names the folder; a directory handle is refused.
    if (letter == 0 || !path || dirHandle != 0) return nwerr::INVALID_PARAMETER;
    // A letter whose local status is non-zero is a local drive and can't be mapped.
    if (drives::localStatus(db(), letter) != 0) return nwerr::BAD_DRIVE_BASE;
    Resolved r;
    if (const NWCCODE code = resolveDrivePath(*path, conn, r)) return code;
    // A path that resolves onto another connection's server is refused, so the drive always
    // belongs to conn.
    if (r.handle != conn) return nwerr::INVALID_PATH;
    // A drive is the root of a folder; a file or a missing folder cannot be one.
    const auto folder = files::find(network(), r.at);
    if (!folder || !folder->directory) return nwerr::INVALID_PATH;
    // The drive stores the resolved VOLUME:PATH text, not the caller's text.
    drives::map(db(), letter, r.handle, r.text);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDeleteDriveBase(nuint16 driveNumber, nuint16 driveScope) {
    (void)driveScope;
    const char letter = letterOf(driveNumber);
    if (letter == 0) return nwerr::INVALID_PARAMETER;
    // A letter that wasn't mapped gives BAD_DRIVE_BASE.
    return drives::unmap(db(), letter) ? nwerr::SUCCESSFUL : nwerr::BAD_DRIVE_BASE;
}

NWCCODE NWGetFirstDrive(nuint16* firstDrive) {
    if (!firstDrive) return nwerr::INVALID_PARAMETER;
    *firstDrive = static_cast<nuint16>(drives::firstNetwork(db()) - 'A' + 1);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetDriveStatus(nuint16 driveNumber, nuint16 pathFormat, nuint16* status, NWCONN_HANDLE* conn,
                         char* rootPath, char* relativePath, char* fullPath) {
    (void)pathFormat;
    const char letter = letterOf(driveNumber);
    if (letter == 0 || !status) return nwerr::INVALID_PARAMETER;
    std::string path;
    NWCONN_HANDLE handle = 0;
    const auto d = workstation::drive(db(), letter);
    // A mapped drive whose connection no longer links is reported with its local status instead.
    if (d && link(d->handle)) {
        *status = nwrec::DRIVE_NETWORK;
        handle = d->handle;
        path = d->path;
    } else {
        *status = drives::localStatus(db(), letter);
    }
    // The relative path is always empty, and the root and full paths are the same mapped text.
    if (conn) *conn = handle;
    if (rootPath) nwbuf::put(rootPath, nwrec::PATH_SIZE, path);
    if (relativePath) nwbuf::put(relativePath, nwrec::PATH_SIZE, "");
    if (fullPath) nwbuf::put(fullPath, nwrec::PATH_SIZE, path);
    return nwerr::SUCCESSFUL;
}

NWCCODE KavelRedirectPath(const char* windowsPath, char* hostPath, nuint32 hostPathSize) {
    const auto text = inText(windowsPath, nwrec::PATH_SIZE);
    if (!text || !hostPath || hostPathSize == 0) return nwerr::INVALID_PARAMETER;
    // The path must begin with a drive letter and a colon, as in "F:\DATA".
    if (text->size() < 2 || (*text)[1] != ':') return nwerr::INVALID_PATH;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*text)[0])));
    // The letter must be a mapped drive; an unmapped one gives BAD_DRIVE_BASE before any parsing.
    if (letter < 'A' || letter > 'Z' || !workstation::drive(db(), letter)) return nwerr::BAD_DRIVE_BASE;
    Resolved r;
    // Starting from connection 0 lets the drive letter choose the connection.
    if (const NWCCODE code = resolveDrivePath(*text, 0, r)) return code;
    const auto host = hostFile(r);
    if (!host) return nwerr::INVALID_PATH;
    const std::string out = host->string();
    // One byte is kept for the terminator: a 10-byte buffer holds at most 9 characters.
    if (out.size() >= hostPathSize) return nwerr::BUFFER_TOO_SMALL;
    nwbuf::put(hostPath, hostPathSize, out);
    return nwerr::SUCCESSFUL;
}

// ---- paths and volumes

NWCCODE NWParsePath(const char* path, char* serverName, NWCONN_HANDLE* conn, char* volumeName, char* dirPath) {
    const auto text = inText(path, nwrec::PATH_SIZE);
    if (!text || !conn) return nwerr::INVALID_PARAMETER;
    Resolved r;
    if (const NWCCODE code = resolveDrivePath(*text, 0, r)) return code;
    *conn = r.handle;
    if (serverName) nwbuf::put(serverName, nwrec::OBJECT_NAME_SIZE, r.link.server.name);
    if (volumeName) nwbuf::put(volumeName, nwrec::PATH_SIZE, r.at.volumeName);
    // dirPath gets the part after the volume's colon.
    if (dirPath) nwbuf::put(dirPath, nwrec::PATH_SIZE, r.text.substr(r.text.find(':') + 1));
    return nwerr::SUCCESSFUL;
}

// ---- files: handles, copies, use

NWCCODE NWConvertFileHandle(nuint32 fileHandle, nuint16 handleType, nuint8* netwareHandle, NWCONN_HANDLE* conn) {
    // The handle must fit in a non-negative int to be used as a host descriptor.
    if (handleType != nwrec::HANDLE_TYPE_WIN32 || !netwareHandle || fileHandle > 0x7FFFFFFF)
        return nwerr::INVALID_PARAMETER;
    // The descriptor must be a regular file under a known volume; otherwise INVALID_PARAMETER.
    const auto h = heldFile(static_cast<int>(fileHandle));
    if (!h) return nwerr::INVALID_PARAMETER;
    const auto c = workstation::connectionTo(db(), h->server);
    if (!c) return nwerr::NO_CONNECTION_TO_SERVER;
    struct stat st {};
    ::fstat(h->fd, &st);
    std::memset(netwareHandle, 0, nwrec::NETWARE_HANDLE_SIZE);
    // The first word is 0x0100 plus the descriptor's low byte: fd 5 gives 0x0105, and so does fd
    // 261.
    nwbuf::writeAt<std::uint16_t>(netwareHandle, 0, static_cast<std::uint16_t>(0x0100 | (h->fd & 0xFF)));
    // st starts zeroed, so the inode word is 0 if fstat fails; only its low 32 bits are kept.
    nwbuf::writeAt<std::uint32_t>(netwareHandle, 2, static_cast<std::uint32_t>(st.st_ino));
    if (conn) *conn = c->handle;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWFileServerFileCopy(nuint32 sourceHandle, nuint32 destHandle, nuint32 sourceOffset, nuint32 destOffset,
                             nuint32 bytesToCopy, nuint32* bytesCopied) {
    if (sourceHandle > 0x7FFFFFFF || destHandle > 0x7FFFFFFF) return nwerr::INVALID_PARAMETER;
    const auto from = heldFile(static_cast<int>(sourceHandle));
    const auto to = heldFile(static_cast<int>(destHandle));
    // Only a server holding both files copies them; anything else is the workstation's to move.
    if (!from || !to || from->server != to->server) return nwerr::INVALID_PARAMETER;
    if (!workstation::connectionTo(db(), from->server)) return nwerr::NO_CONNECTION_TO_SERVER;
    nuint32 copied = 0;
    char buffer[16384];
    while (copied < bytesToCopy) {
        // The copy moves in 16384-byte chunks: 40000 bytes go as 16384, 16384 and 7232.
        const std::size_t want = std::min<std::size_t>(sizeof buffer, bytesToCopy - copied);
        // pread and pwrite take explicit offsets, so the descriptors' own file positions are not
        // moved.
        const ssize_t got = ::pread(from->fd, buffer, want, static_cast<off_t>(sourceOffset) + copied);
        if (got < 0) return nwerr::FAILURE;
        // The end of the source stops the copy early with success; bytesCopied tells how much was
        // copied.
        if (got == 0) break;
        const ssize_t put = ::pwrite(to->fd, buffer, static_cast<std::size_t>(got), static_cast<off_t>(destOffset) + copied);
        // A short write counts as failure, and bytesCopied is then left unwritten.
        if (put != got) return nwerr::FAILURE;
        copied += static_cast<nuint32>(got);
    }
    if (bytesCopied) *bytesCopied = copied;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWScanOpenFilesByConn2(NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint32* iterator, void* control,
                               void* openFile) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!iterator || !openFile) return nwerr::INVALID_PARAMETER;
    // The connection number must lie in 1..maxConnections of the server.
    if (connNumber == 0 || connNumber > l->server.maxConnections) return nwerr::BAD_STATION_NUMBER;
    // The list is rebuilt on each call, and *iterator is an index into it.
    const std::vector<OpenFile> files = openOn(l->server.name, connNumber);
    // Indexes past the end answer FAILURE, and the caller's scan ends there.
    if (*iterator >= files.size()) return nwerr::FAILURE;  // the server's "no more files"
    const OpenFile& f = files[*iterator];
    auto* rec = static_cast<std::uint8_t*>(openFile);
    std::memset(rec, 0, nwrec::OPEN_FILE_SIZE);
    nwbuf::writeAt<std::uint16_t>(rec, nwrec::OPEN_FILE_TASK, f.task);
    rec[nwrec::OPEN_FILE_LOCK_TYPE] = f.lockType;
    rec[nwrec::OPEN_FILE_ACCESS] = f.access;
    const auto v = volumes::named(db(), l->server.name, f.path.substr(0, f.path.find(':')));
    // The volume number comes from the text before the colon; an unknown volume gives 0.
    rec[nwrec::OPEN_FILE_VOLUME] = static_cast<std::uint8_t>(v ? v->number : 0);
    rec[nwrec::OPEN_FILE_DIR_HANDLE] = 0;
    // The name is cut to OPEN_FILE_NAME_SIZE - 1 bytes, and its length byte is capped at 255.
    const std::string name = f.path.substr(0, nwrec::OPEN_FILE_NAME_SIZE - 1);
    rec[nwrec::OPEN_FILE_NAME_LENGTH] = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255));
    nwbuf::put(reinterpret_cast<char*>(rec + nwrec::OPEN_FILE_NAME), nwrec::OPEN_FILE_NAME_SIZE, name);
    if (control) std::memset(control, 0, nwrec::OPEN_FILE_CONTROL_SIZE);
    // The iterator moves on only after a record is written.
    ++*iterator;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWIntScanDirectoryInformation2(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* searchPath,
                                       nuint8* sequence, char* dirName, nuint32* dirDateTime, NWOBJ_ID* ownerID,
                                       nuint8* rightsMask, nuint16 augmentFlag) {
    (void)augmentFlag;
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = inText(searchPath, nwrec::PATH_SIZE);
    // The path alone names the place searched; a directory handle is refused.
    if (!text || !sequence || !dirName || dirHandle != 0) return nwerr::INVALID_PARAMETER;
    Resolved r;
    if (const NWCCODE code = resolveDrivePath(*text, conn, r)) return code;
    // The path's last part is the pattern, so a bare volume root has nothing to match and is
    // refused.
    if (r.at.path.empty()) return nwerr::INVALID_PATH;
    const std::string pattern = files::leafOf(r.at.path);
    VolumePath dir = r.at;
    dir.path = files::parentOf(r.at.path);
    std::uint32_t code = nwerr::SUCCESSFUL;
    const auto entries = files::list(network(), dir, &code, false);
    if (!entries) return code;
    std::vector<std::string> names;
    for (const DirEntry& e : *entries)
        if (e.directory && files::wildMatch(pattern, e.name)) names.push_back(e.name);
    // The first four bytes of sequence are read as an index into the matching subdirectory names,
    // rebuilt on each call. The index is advanced by one on success and gives FAILURE past the
    // end.
    const std::uint32_t next = nwbuf::readAt<std::uint32_t>(sequence, 0);
    if (next >= names.size()) return nwerr::FAILURE;
    nwbuf::put(dirName, nwrec::DIR_NAME_SIZE, names[next]);
    nwbuf::writeAt<std::uint32_t>(sequence, 0, next + 1);
    // Date, owner and rights are not looked up: they come back as 0, 0 and 0xFF.
    if (dirDateTime) *dirDateTime = 0;
    if (ownerID) *ownerID = 0;
    if (rightsMask) *rightsMask = 0xFF;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWScanConnectionsUsingFile(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* filePath,
                                   nuint32* iterator, void* usage, void* summary) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = inText(filePath, nwrec::PATH_SIZE);
    if (!text || !iterator || !usage || !summary || dirHandle != 0) return nwerr::INVALID_PARAMETER;
    Resolved r;
    if (const NWCCODE code = resolveDrivePath(*text, conn, r)) return code;
    const auto file = files::find(network(), r.at);
    // A directory or a missing file gives FAILURE.
    if (!file || file->directory) return nwerr::FAILURE;

    // Users are matched on the resolved VOLUME:PATH text.
    const std::vector<OpenFile> users = usersOf(r.link.server.name, r.text);
    auto* sum = static_cast<std::uint8_t*>(summary);
    std::memset(sum, 0, nwrec::FILE_SUMMARY_SIZE);
    std::memset(usage, 0, nwrec::FILE_USAGE_SIZE);
    std::vector<std::uint16_t> connectionsSeen;
    std::uint16_t readers = 0, writers = 0;
    // For example, opens with access 1, 2 and 3 by connections 4, 4 and 7 give readers 2, writers
    // 2, a connection count of 2 and a use count of 3. Read-write counts as both.
    for (const OpenFile& f : users) {
        if (std::find(connectionsSeen.begin(), connectionsSeen.end(), f.connection) == connectionsSeen.end())
            connectionsSeen.push_back(f.connection);
        if (f.access & 1) ++readers;
        if (f.access & 2) ++writers;
    }
    // The summary is written on every call, so each answer carries the totals.
    nwbuf::writeAt<std::uint16_t>(sum, nwrec::FILE_SUMMARY_USE_COUNT, static_cast<std::uint16_t>(users.size()));
    nwbuf::writeAt<std::uint16_t>(sum, nwrec::FILE_SUMMARY_OPEN_COUNT, static_cast<std::uint16_t>(users.size()));
    nwbuf::writeAt<std::uint16_t>(sum, nwrec::FILE_SUMMARY_READERS, readers);
    nwbuf::writeAt<std::uint16_t>(sum, nwrec::FILE_SUMMARY_WRITERS, writers);
    nwbuf::writeAt<std::uint16_t>(sum, nwrec::FILE_SUMMARY_CONN_COUNT, static_cast<std::uint16_t>(connectionsSeen.size()));
    // A file nobody has open answers once, with its summary; every scan ends on the server's end code.
    if (users.empty()) {
        // With no users only iterator 0 answers, with a zeroed usage record. The next call ends
        // the scan.
        if (*iterator != 0) return nwerr::FAILURE;
        ++*iterator;
        return nwerr::SUCCESSFUL;
    }
    // Past the last user the scan ends with FAILURE.
    if (*iterator >= users.size()) return nwerr::FAILURE;
    const OpenFile& f = users[*iterator];
    nwbuf::writeAt<std::uint16_t>(usage, nwrec::FILE_USAGE_CONN_NUMBER, f.connection);
    nwbuf::writeAt<std::uint16_t>(usage, nwrec::FILE_USAGE_TASK, f.task);
    static_cast<std::uint8_t*>(usage)[nwrec::FILE_USAGE_LOCK_TYPE] = f.lockType;
    static_cast<std::uint8_t*>(usage)[nwrec::FILE_USAGE_ACCESS] = f.access;
    ++*iterator;
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
