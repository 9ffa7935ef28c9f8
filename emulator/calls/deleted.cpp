// The salvage area: deleted files scanned, recovered under a new name and purged for good.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <kavel/client/file_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/files_common.h"
#include "model/deleted.h"
#include "model/files.h"
#include "model/trustees.h"

namespace emu::impl {

namespace {

// Scans, recovers and purges salvageable files. NWScanForDeletedFiles returns one entry per call
// from a directory handle's folder, and hands back its id as the iteration handle, with its volume
// and directory base. NWRecoverDeletedFile and NWPurgeDeletedFile send that locator back through
// locate, which rejects it unless every part matches the stored entry. putDeleted builds the
// entry's record in a zeroed buffer: the name is cut to DELETED_NAME_SIZE - 1 bytes, the size is
// capped at 0xFFFFFFFF, and the access date is stored high byte first. Recovery writes the saved
// bytes to a new file before the entry is removed; purging only removes it.
void putDeleted(std::uint8_t* out, const DeletedFile& f) {
    std::uint8_t r[nwrec::DELETED_ENTRY_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(r, 0, static_cast<std::uint32_t>(f.id));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_ATTRIBUTES, f.meta.attributes);
    r[nwrec::DELETED_NAME_SPACE] = f.nameSpace;
    const std::size_t n = std::min(f.name.size(), nwrec::DELETED_NAME_SIZE - 1);
    r[nwrec::DELETED_NAME_LENGTH] = static_cast<std::uint8_t>(n);
    std::memcpy(r + nwrec::DELETED_NAME, f.name.data(), n);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_CREATED, packDateTime(f.meta.created));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DELETED_OWNER, wireId(f.meta.owner));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_ARCHIVED, f.meta.archivedSet ? packDateTime(f.meta.archived) : 0);
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DELETED_ARCHIVER, wireId(f.meta.archiver));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_UPDATED, packDateTime(f.meta.updated));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DELETED_UPDATER, wireId(f.meta.updater));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_SIZE_BYTES,
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(f.size, 0xFFFFFFFF)));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::DELETED_RIGHTS, f.meta.rights);
    // This record keeps the access date high-low.
    const auto date = static_cast<std::uint16_t>(packDate(f.meta.accessed));
    r[nwrec::DELETED_ACCESSED] = static_cast<std::uint8_t>(date >> 8);
    r[nwrec::DELETED_ACCESSED + 1] = static_cast<std::uint8_t>(date);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DELETED_DELETED, packDateTime(f.deleted));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DELETED_DELETOR, wireId(f.deletor));
    std::memcpy(out, r, sizeof r);
}

// The salvageable entry a locator names: the directory handle's directory, and the id, volume and
// directory base the scan gave.
NWCCODE locate(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32 iterHandle, nuint32 volNumber, nuint32 dirBase,
               VolumePath& dir, DeletedFile& file) {
    // The connection is checked first, so an unknown connection gives INVALID_CONNECTION before
    // any handle lookup.
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    const auto at = files::handle(db(), conn, dirHandle);
    if (!at) return nwerr::BAD_DIRECTORY_HANDLE;
    dir = *at;
    // The iteration handle is the deleted entry's id, as NWScanForDeletedFiles hands it back.
    const auto f = deleted::get(db(), iterHandle);
    // Every part of the locator must agree with the stored entry. A correct id given with a
    // directory handle for another folder, or with a directory base from another folder, gives
    // NO_FILES_FOUND and touches no other entry.
    if (!f || f->server != dir.server || f->volume != volNumber || f->volume != dir.volume || f->dir != dir.path ||
        deleted::directoryBase(f->dir) != dirBase)
        return nwerr::NO_FILES_FOUND;
    file = *f;
    return nwerr::SUCCESSFUL;
}

}  // namespace

// Returns one salvageable entry from the handle's folder per call. The caller passes iterHandle
// back unchanged to get the next entry, and keeps volNumber and dirBase to name that entry later.
NWCCODE NWScanForDeletedFiles(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32* iterHandle, nuint32* volNumber,
                              nuint32* dirBase, void* entryInfo) {
    if (!iterHandle || !volNumber || !dirBase || !entryInfo) return nwerr::INVALID_PARAMETER;
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    const auto dir = files::handle(db(), conn, dirHandle);
    if (!dir) return nwerr::BAD_DIRECTORY_HANDLE;
    // 0xFFFFFFFF starts the scan and is read as id 0. Any other value is the id of the last entry
    // given, and deleted::next looks past it.
    const std::int64_t after = *iterHandle == 0xFFFFFFFF ? 0 : *iterHandle;
    const auto f = deleted::next(db(), *dir, after);
    if (!f) return nwerr::NO_FILES_FOUND;
    // On NO_FILES_FOUND none of the out-parameters are written, so the caller's iterHandle, volume
    // and base stay as they were.
    putDeleted(static_cast<std::uint8_t*>(entryInfo), *f);
    *iterHandle = static_cast<nuint32>(f->id);
    *volNumber = f->volume;
    *dirBase = deleted::directoryBase(f->dir);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWRecoverDeletedFile(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32 iterHandle, nuint32 volNumber,
                             nuint32 dirBase, const char* deletedName, const char* recoverName) {
    VolumePath dir;
    DeletedFile f;
    // locate fills dir and f only when it succeeds; its error code is passed through unchanged.
    if (const NWCCODE code = locate(conn, dirHandle, iterHandle, volNumber, dirBase, dir, f)) return code;
    (void)deletedName;  // the locator names the entry; the name only says what the caller was after
    // A salvaged file is created anew in its folder.
    if (!holds(conn, dir, trustees::CREATE)) return nwerr::NO_CREATE_PRIVILEGES;
    const auto wanted = inText(recoverName, nwrec::PATH_SIZE);
    // A missing or empty recoverName keeps the entry's own name; a name that is given is
    // upper-cased first.
    std::string name = wanted && !wanted->empty() ? upper(*wanted) : f.name;
    // The name must already be in its own DOS form. A long deleted name can therefore only come
    // back under a short name that the caller supplies.
    if (!files::dosName(name) || *files::dosName(name) != name) return nwerr::INVALID_FILENAME;

    VolumePath at = dir;
    at.path = files::joinPath(dir.path, name);
    // Never over a live file: not even one whose host name differs in case only.
    if (files::find(network(), at)) return nwerr::NAME_EXISTS;
    // Rounds up to whole blocks: a 5000-byte file with 4096-byte blocks needs 2 blocks, and an
    // empty file needs 0.
    const std::uint32_t blocks = static_cast<std::uint32_t>((f.size + nwrec::BLOCK_SIZE - 1) / nwrec::BLOCK_SIZE);
    // The space is charged to the file's former owner, not to the caller. Any non-zero code from
    // checkSpace is returned as it is.
    if (const std::uint32_t code = files::checkSpace(network(), dir.server, dir.volume, f.meta.owner, blocks))
        return code;

    const std::vector<std::uint8_t> bytes = deleted::data(db(), f.id);
    // O_EXCL refuses a file that appeared after the find above, so a race gives NAME_EXISTS
    // instead of overwriting that file.
    FileHandle file = files::open(network(), at, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file) return errno == EEXIST ? nwerr::NAME_EXISTS : nwerr::INVALID_PATH;
    std::size_t written = 0;
    // write may take fewer bytes than asked. The loop carries on from where it stopped, and stops
    // on an error or a zero-byte write.
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    if (written < bytes.size() || ::fsync(file.get()) != 0) {
        // Half a file is worse than none: the entry stays salvageable.
        files::unlink(network(), at);
        // A short write and a failed fsync are both reported as lack of space.
        return nwerr::INSUFFICIENT_SPACE;
    }
    // Metadata is restored and the entry removed only after the bytes are on disk. Removing the
    // entry first would lose the file if the write failed.
    files::setMeta(db(), at, f.meta);
    deleted::remove(db(), f.id);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWPurgeDeletedFile(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32 iterHandle, nuint32 volNumber,
                           nuint32 dirBase, const char* fileName) {
    VolumePath dir;
    DeletedFile f;
    if (const NWCCODE code = locate(conn, dirHandle, iterHandle, volNumber, dirBase, dir, f)) return code;
    // The name must be the entry's own: a caller's cut copy of a long name does not purge it.
    const auto name = inText(fileName, nwrec::PATH_SIZE);
    // A missing or empty name is accepted. A name that is given must equal the entry's name
    // exactly, case included.
    if (name && !name->empty() && *name != f.name) return nwerr::INVALID_FILENAME;
    // The name is checked before the ERASE right, so a wrong name gives INVALID_FILENAME even to a
    // caller without rights.
    if (!holds(conn, dir, trustees::ERASE)) return nwerr::NO_DELETE_PRIVILEGES;
    deleted::remove(db(), f.id);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
