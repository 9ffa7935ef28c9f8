// Unit NWServer: salvageable deleted files, listed, described, recovered and purged.
#include <kavel/server/NWServer.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <kavel/calls/kavel.h>
#include <kavel/client/binding.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>
#include <kavel/framework/dialogs.h>
#include <kavel/tools/Nwtools.h>

#include "NWServer_files.h"

namespace NWServer {

using namespace kavel::rtl;

namespace {

// Finds a directory's salvageable deleted entries and lists, describes, recovers or purges them
// through the client's deleted-file calls, each fetched as a cell and checked before use.
// DirectoryScan turns a path into a connection and a temporary directory handle, then steps
// through deleted entries with an iteration value the client updates in place. Its destructor
// gives the handle back unless keep() has passed it on. getDeletedFileList passes that handle to
// the returned TNWDeletedFileList, because every locator it stores names the handle together with
// its entry's iteration values, and purgeAllFiles replays those locators. Lookups by name take the
// first entry whose name contains the wanted one.
KAVEL_CELL(NWParseNetWarePath);
KAVEL_CELL(NWAllocTemporaryDirectoryHandle);
KAVEL_CELL(NWDeallocateDirectoryHandle);
KAVEL_CELL(NWScanForDeletedFiles);
KAVEL_CELL(NWRecoverDeletedFile);
KAVEL_CELL(NWPurgeDeletedFile);

// Starting iteration value for a deleted-entry scan; next() hands iter to the client, which
// replaces it on each call.
constexpr nuint32 kFirstScan = 0xFFFFFFFF;

// The name of a deleted entry: its stated length, never beyond the record's name field.
std::string deletedName(const std::uint8_t* entry) {
    const std::size_t length = std::min<std::size_t>(entry[nwrec::DELETED_NAME_LENGTH], nwrec::DELETED_NAME_SIZE);
    return nwbuf::get(entry + nwrec::DELETED_NAME, length);
}

// The directory of a path with the name part taken off, "\" as "/"; the name part upper-cased.
struct SplitPath {
    std::string dir;
    std::string name;
};
// E.g. "sys:\public\old.txt" gives the name "OLD.TXT" and the upper-cased directory part with its
// backslashes turned into slashes.
SplitPath split(const std::string& path) {
    const std::string upper = UpperCase(path);
    return {Nwtools::strTran(ExtractFilePath(upper), "\\", "/"), ExtractFileName(upper)};
}

// A temporary handle on the directory of a path: conn in (0 for the primary connection), the path's
// connection out. Given back when it goes, when the client lets it be.
class DirectoryScan {
public:
    // opened() stays false when an entry point is missing, parsing fails or no handle is
    // allocated. conn_ starts as the caller's value and parsing replaces it with the path's
    // connection, so every later call goes there. The handle from parsing and the returned rights
    // are not used again; the temporary handle is allocated for the relative path.
    DirectoryScan(NWCONN_HANDLE conn, const std::string& dir) : conn_(conn) {
        auto* parse = NWParseNetWarePath.get();
        auto* alloc = NWAllocTemporaryDirectoryHandle.get();
        if (!parse || !alloc) return;
        NWDIR_HANDLE dirHandle = 0;
        char relative[nwrec::PATH_SIZE] = {};
        if (!files::errors.quiet(parse(nwbuf::Text<nwrec::PATH_SIZE>(dir), &conn_, &dirHandle, relative))) return;
        nuint8 rights = 0;
        opened_ = files::errors.quiet(alloc(conn_, 0, relative, &handle_, &rights));
    }
    DirectoryScan(const DirectoryScan&) = delete;
    DirectoryScan& operator=(const DirectoryScan&) = delete;
    // A zero handle means nothing was allocated. A kept handle belongs to whoever called keep(),
    // here a TNWDeletedFileList, which gives it back itself.
    ~DirectoryScan() {
        if (handle_ == 0 || kept_) return;
        if (auto* release = NWDeallocateDirectoryHandle.get()) files::errors.quiet(release(conn_, handle_));
    }

    bool opened() const { return opened_; }
    NWCONN_HANDLE conn() const { return conn_; }
    NWDIR_HANDLE handle() const { return handle_; }
    // The handle outlives the scan: whoever keeps it gives it back.
    void keep() { kept_ = true; }

    // The next deleted entry; false at the end of the scan (or when the client does not move on).
    bool next(std::uint8_t (&entry)[nwrec::DELETED_ENTRY_SIZE]) {
        auto* scan = NWScanForDeletedFiles.get();
        if (!scan || !opened_) return false;
        // before lets the call see a client that hands back the same iteration value. That entry
        // is still delivered, and ended_ makes the following call return false. E.g. iter 7 before
        // and after the call gives true now and false next time.
        const nuint32 before = iter;
        if (ended_ || !files::errors.quiet(scan(conn_, handle_, &iter, &volNumber, &dirBase, entry))) return false;
        ended_ = iter == before;
        return true;
    }

    // Written by each scan call. After next() returns true, iter, volNumber and dirBase identify
    // the entry just read, which is what the recover and purge calls need along with the handle.
    nuint32 iter = kFirstScan;
    nuint32 volNumber = 0;
    nuint32 dirBase = 0;

private:
    NWCONN_HANDLE conn_;
    NWDIR_HANDLE handle_ = 0;
    bool opened_ = false;
    bool kept_ = false;
    bool ended_ = false;
};

}  // namespace

namespace files {

// id reads a 32-bit field at an offset and serves for object ids and packed date-times alike. The
// names are looked up through conn, so conn should be the connection the entry was scanned on.
void fillDeletedInfo(NWCONN_HANDLE conn, const std::uint8_t* entry, TNWDeletedFileInfo& info) {
    const auto id = [&](std::size_t offset) { return nwbuf::readAt<std::uint32_t>(entry, offset); };
    const auto when = [&](std::size_t offset) { return nwDateTimeToTDateTime(id(offset)); };

    info.Attributes = nwbuf::readAt<std::int32_t>(entry, nwrec::DELETED_ATTRIBUTES);
    info.EntryFlags = entry[nwrec::DELETED_FLAGS];
    info.NameSpace = entry[nwrec::DELETED_NAME_SPACE];
    info.NameLength = entry[nwrec::DELETED_NAME_LENGTH];
    info.Name = deletedName(entry);
    info.CreateTime = when(nwrec::DELETED_CREATED);
    info.OwnerName = kavel::getObjName(conn, id(nwrec::DELETED_OWNER));
    info.ArchiveTime = when(nwrec::DELETED_ARCHIVED);
    info.ArchiverName = kavel::getObjName(conn, id(nwrec::DELETED_ARCHIVER));
    info.UpdateTime = when(nwrec::DELETED_UPDATED);
    info.ModifierName = kavel::getObjName(conn, id(nwrec::DELETED_UPDATER));
    info.Size = nwbuf::readAt<std::int32_t>(entry, nwrec::DELETED_SIZE_BYTES);
    files::decodeRights(nwbuf::readAt<std::uint16_t>(entry, nwrec::DELETED_RIGHTS), info);
    // This record keeps the access date high-low: swapped, it lands in the date half of a date-time.
    const std::uint32_t accessed = nwbuf::readAt<std::uint16_t>(entry, nwrec::DELETED_ACCESSED);
    info.AccessTime = nwDateTimeToTDateTime(kavel::longSwap(accessed));
    info.DeleteTime = when(nwrec::DELETED_DELETED);
    info.DeletorName = kavel::getObjName(conn, id(nwrec::DELETED_DELETOR));
}

}  // namespace files

// ---- TNWDeletedFileList

TNWDeletedFileList::TNWDeletedFileList(TNWDeletedFileList&& other) noexcept
    : lines_(std::move(other.lines_)),
      locators_(std::move(other.locators_)),
      conn_(std::exchange(other.conn_, 0)),
      dirHandle_(std::exchange(other.dirHandle_, 0)) {}

// Gives back this list's own handle before taking the other's. The other is left with handle 0, so
// its destructor deallocates nothing, and a self-move is skipped so the held handle is not
// released.
TNWDeletedFileList& TNWDeletedFileList::operator=(TNWDeletedFileList&& other) noexcept {
    if (this != &other) {
        release();
        lines_ = std::move(other.lines_);
        locators_ = std::move(other.locators_);
        conn_ = std::exchange(other.conn_, 0);
        dirHandle_ = std::exchange(other.dirHandle_, 0);
    }
    return *this;
}

// After this, any locator copied out of the list names a handle that has been given back.
TNWDeletedFileList::~TNWDeletedFileList() { release(); }

// Each line's object is the position of its locator in locators_, as add stores it; at() throws
// std::out_of_range if that position is absent.
const TNWDeletedLocator& TNWDeletedFileList::locator(int index) const {
    return locators_.at(static_cast<std::size_t>(lines_.objects(index)));
}

// The locator is pushed first, so size() - 1 is its position when the line is added.
void TNWDeletedFileList::add(const std::string& line, const TNWDeletedLocator& locator) {
    locators_.push_back(locator);
    lines_.addObject(line, static_cast<std::uint32_t>(locators_.size() - 1));
}

// Any handle already held is released before the new one is taken, so a list holds at most one.
void TNWDeletedFileList::holdHandle(std::uint32_t conn, std::uint8_t dirHandle) {
    release();
    conn_ = conn;
    dirHandle_ = dirHandle;
}

// Resetting dirHandle_ makes a second call, or the destructor after a move, do nothing; conn_
// keeps its value. The deallocation's result is ignored.
void TNWDeletedFileList::release() noexcept {
    if (dirHandle_ == 0) return;
    if (auto* fn = NWDeallocateDirectoryHandle.get()) files::errors.quiet(fn(conn_, dirHandle_));
    dirHandle_ = 0;
}

// ---- operations

TNWDeletedFileList getDeletedFileList(std::uint32_t conn, const std::string& path) {
    // Returns an empty list when an entry point is missing or the directory cannot be opened. The
    // whole path, upper-cased with slashes, is the directory scanned, whereas callers of split
    // drop the name part.
    TNWDeletedFileList list;
    if (!NWParseNetWarePath.get() || !NWAllocTemporaryDirectoryHandle.get() || !NWScanForDeletedFiles.get())
        return list;
    DirectoryScan scan(files::errors.conn(conn), Nwtools::strTran(UpperCase(path), "\\", "/"));
    if (!scan.opened()) return list;
    // The locators refer to the handle, so it stays allocated as long as the list does.
    scan.keep();
    // Must follow keep(): otherwise the scan's destructor would deallocate the handle the list now
    // holds.
    list.holdHandle(scan.conn(), scan.handle());

    std::uint8_t entry[nwrec::DELETED_ENTRY_SIZE] = {};
    while (scan.next(entry)) {
        const std::string name = deletedName(entry);
        TNWDeletedLocator locator;
        locator.connHandle = scan.conn();
        locator.dirHandle = scan.handle();
        // The iteration value after the call that produced this entry, which lets a later purge
        // address it again.
        locator.iterHandle = scan.iter;
        locator.volNumber = scan.volNumber;
        locator.dirBase = scan.dirBase;
        // The name is written into the locator's fixed-size field, bounded by that size.
        nwbuf::put(locator.name, sizeof locator.name, name);
        list.add(name, locator);
    }
    return list;
}

bool getDeletedFileInfo(const std::string& path, TNWDeletedFileInfo& info) {
    if (!NWParseNetWarePath.get() || !NWAllocTemporaryDirectoryHandle.get() || !NWScanForDeletedFiles.get() ||
        !NWDeallocateDirectoryHandle.get())
        return false;
    // The hour-glass cursor lasts for the scope, until the function returns.
    const TCursorScope busy(crHourGlass);
    const SplitPath parts = split(path);
    // 0 goes in, and the connection used is the one parsing reports for the directory.
    DirectoryScan scan(0, parts.dir);
    if (!scan.opened()) return false;
    std::uint8_t entry[nwrec::DELETED_ENTRY_SIZE] = {};
    while (scan.next(entry)) {
        // A substring match against the name part that split upper-cased: "A.TXT" would match
        // "DATA.TXT", and an empty name matches the first entry.
        if (deletedName(entry).find(parts.name) == std::string::npos) continue;
        files::fillDeletedInfo(scan.conn(), entry, info);
        return true;
    }
    // Reached when the scan ends without a match; info is then left as it was.
    return false;
}

bool salvage(std::uint32_t conn, const std::string& path, const std::string& newName) {
    auto* recover = NWRecoverDeletedFile.get();
    if (!NWParseNetWarePath.get() || !NWAllocTemporaryDirectoryHandle.get() || !NWScanForDeletedFiles.get() ||
        !recover)
        return false;
    const SplitPath parts = split(path);
    const nwbuf::Text<nwrec::PATH_SIZE> deleted(parts.name);
    // Only the file-name part of newName is used, so any directory in it is dropped.
    const nwbuf::Text<nwrec::PATH_SIZE> recovered(ExtractFileName(UpperCase(newName)));
    DirectoryScan scan(files::errors.conn(conn), parts.dir);
    if (!scan.opened()) return false;
    std::uint8_t entry[nwrec::DELETED_ENTRY_SIZE] = {};
    while (scan.next(entry)) {
        if (deletedName(entry).find(parts.name) == std::string::npos) continue;
        // The first matching entry is recovered with the iteration values from its own scan call.
        // The scan's destructor gives the handle back only after this call returns.
        return files::errors.quiet(
            recover(scan.conn(), scan.handle(), scan.iter, scan.volNumber, scan.dirBase, deleted, recovered));
    }
    return false;
}

bool purgeAllFiles(std::uint32_t conn, const std::string& path) {
    auto* purge = NWPurgeDeletedFile.get();
    if (!purge) return false;
    conn = files::errors.conn(conn);
    const TCursorScope busy(crHourGlass);
    // The list holds the handle until it goes at the end of this function, so every locator stays
    // usable during the loop.
    const TNWDeletedFileList list = getDeletedFileList(conn, path);
    bool purged = false;
    for (int i = 0; i < list.count(); ++i) {
        const TNWDeletedLocator& at = list.locator(i);
        // The locator's own connection: a path on another server was scanned there, not on conn.
        const NWCCODE code = purge(at.connHandle, static_cast<NWDIR_HANDLE>(at.dirHandle), at.iterHandle,
                                   at.volNumber, at.dirBase, at.name);
        // Stops at the first failing purge. The code is recorded only if nothing has been purged
        // yet, so a partial run still returns true; e.g. with three entries and the second
        // failing, one is purged, true is returned and nothing is recorded.
        if (code != nwerr::SUCCESSFUL) {
            if (!purged) files::errors.record(code);
            return purged;
        }
        purged = true;
    }
    return purged;
}

}  // namespace NWServer
