// Volumes, directory scans, file attributes, trustees of a directory, disk restrictions and temporary
// directory handles, over the volume folders and what model/files.h keeps beside them.
#include <fcntl.h>

#include <algorithm>

#include <kavel/client/file_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/files_common.h"
#include "model/deleted.h"
#include "model/files.h"
#include "model/trustees.h"
#include "model/volumes.h"

namespace emu::calls {

// Maps the file and volume calls onto the volume folders and the metadata model/files.h keeps
// beside them. packDate stores a DOS date: a 7-bit year from 1980, then a 4-bit month and a 5-bit
// day. Years outside 1980–2107 and invalid dates pack as 0. resolve turns the caller's text into a
// VolumePath; files::list and fillMeta give a folder's entries; putEntry and putFileInfo lay those
// entries into records. Scans keep no state: the caller passes back the last sequence or count,
// and each call lists the folder again and returns the next match. Calls that modify files check
// rights on every match before changing any of them.
std::uint32_t packDate(const DateTime& t) {
    if (t.year < 1980 || t.year > 2107 || !t.valid()) return 0;
    return static_cast<std::uint32_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

// The date goes in the high 16 bits and the time in the low 16 (5-bit hour, 6-bit minute, seconds
// halved). 15 June 1995 13:45:31 gives date 7887 and time 28079, and the odd second is lost. A
// date that packs to 0 makes the whole value 0, time included.
std::uint32_t packDateTime(const DateTime& t) {
    const std::uint32_t date = packDate(t);
    if (date == 0) return 0;
    return date << 16 | static_cast<std::uint32_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

// Only the date fields are replaced, so the caller's time of day stays. Fields are not checked: 0
// unpacks as year 1980, month 0, day 0.
DateTime unpackDate(std::uint16_t date, const DateTime& keepTime) {
    DateTime t = keepTime;
    t.year = 1980 + (date >> 9);
    t.month = (date >> 5) & 0x0F;
    t.day = date & 0x1F;
    return t;
}

// The inverse of packDateTime, with even seconds only: time 28079 unpacks as 13:45:30.
DateTime unpackDateTime(std::uint32_t packed) {
    DateTime t = unpackDate(static_cast<std::uint16_t>(packed >> 16), {});
    const auto time = static_cast<std::uint16_t>(packed);
    t.hour = time >> 11;
    t.minute = (time >> 5) & 0x3F;
    t.second = (time & 0x1F) * 2;
    return t;
}

// With a colon, the text before it names the volume, optionally as SERVER\VOLUME or SERVER/VOLUME,
// and dirHandle is ignored. Without a colon, the path is taken from the handle's folder. With
// neither, the result is INVALID_PATH.
NWCCODE resolve(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* pathText, VolumePath& out) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto given = inText(pathText, 4 * nwrec::PATH_SIZE);
    if (!given) return nwerr::INVALID_PARAMETER;
    // The whole text is upper-cased, so the server prefix and the volume name are compared in
    // upper case.
    std::string text = upper(*given);

    std::vector<std::string> parts;
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        std::string prefix = text.substr(0, colon);
        const std::size_t sep = prefix.find_first_of("\\/");
        if (sep != std::string::npos) {
            if (prefix.substr(0, sep) != l->server.name) return nwerr::INVALID_PATH;
            prefix = prefix.substr(sep + 1);
        }
        const auto v = volumes::named(detail::db(), l->server.name, prefix);
        // A dismounted volume's files are out of reach until it is mounted again.
        if (!v || !v->mounted) return nwerr::NO_SUCH_VOLUME;
        out = VolumePath{l->server.name, v->number, v->name, ""};
        text = text.substr(colon + 1);
    } else if (dirHandle != 0) {
        const auto base = files::handle(detail::db(), conn, dirHandle);
        // The handle must belong to conn's server, and its volume must still be mounted.
        if (!base || base->server != l->server.name) return nwerr::BAD_DIRECTORY_HANDLE;
        const auto v = volumes::numbered(detail::db(), base->server, base->volume);
        if (!v || !v->mounted) return nwerr::NO_SUCH_VOLUME;
        out = *base;
        std::size_t start = 0;
        const std::string& p = out.path;
        // The handle's stored path is split on backslashes only; an empty path gives no parts.
        while (start <= p.size() && !p.empty()) {
            const std::size_t end = std::min(p.find('\\', start), p.size());
            parts.push_back(p.substr(start, end - start));
            start = end + 1;
        }
    } else {
        return nwerr::INVALID_PATH;
    }

    // "." and ".." are resolved here, so that no path climbs out of its volume.
    std::size_t start = 0;
    // Example: from the handle folder APPS\DATA, "..\X\.\Y" drops DATA and gives APPS\X\Y. A ".."
    // with no part left is refused, so nothing reaches above the volume root. Both slash kinds
    // separate parts, and doubled separators give empty parts that are skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\\/", start), text.size());
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return nwerr::INVALID_PATH;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // A part longer than 255 characters or containing a NUL is refused.
            if (part.find('\0') != std::string::npos || part.size() > 255) return nwerr::INVALID_PATH;
            parts.push_back(part);
        }
        start = end + 1;
    }
    // The path is rebuilt from the remaining parts with joinPath, so it never holds "." or ".."
    // parts.
    out.path.clear();
    for (const std::string& part : parts) out.path = files::joinPath(out.path, part);
    return nwerr::SUCCESSFUL;
}

// Whether an entry passes a scan's search attributes: hidden and system entries and subdirectories only
// when asked for.
bool passes(const DirEntry& e, std::uint32_t searchAttrs) {
    if (e.directory && (searchAttrs & nwrec::SEARCH_SUBDIRECTORIES) == 0) return false;
    // An entry that is both hidden and system needs both search bits to pass.
    if ((e.meta.attributes & nwrec::ATTR_HIDDEN) && (searchAttrs & nwrec::SEARCH_HIDDEN) == 0) return false;
    if ((e.meta.attributes & nwrec::ATTR_SYSTEM) && (searchAttrs & nwrec::SEARCH_SYSTEM) == 0) return false;
    return true;
}

// The current Network of the process-wide state; every call below reaches the volume folders
// through it.
Network& network() { return detail::State::get().current(); }

// True only when the effective rights hold every bit asked for: asking CREATE|ERASE while holding
// only CREATE fails. An unknown connection also gives false.
bool holds(NWCONN_HANDLE conn, const VolumePath& at, std::uint16_t rights) {
    const auto l = link(conn);
    // Trustee paths are kept in upper case; a path may come as the caller typed it.
    return l && (trustees::effective(detail::db(), l->server.name, at.volume, upper(at.path), l->conn.object) &
                 rights) == rights;
}

}  // namespace emu::calls

namespace emu::impl {

namespace {

// The field is cleared before copying, so no bytes from before remain after a short name; a longer
// name is cut to size.
void putName(std::uint8_t* record, std::size_t lengthAt, std::size_t nameAt, std::size_t size, const std::string& name) {
    const std::size_t n = std::min(name.size(), size);
    record[lengthAt] = static_cast<std::uint8_t>(n);
    std::memset(record + nameAt, 0, size);
    std::memcpy(record + nameAt, name.data(), n);
}

// Built in a zeroed local buffer and copied out whole, so out always receives all DIR_ENTRY_SIZE
// bytes. Sizes over 4 GiB are written as 0xFFFFFFFF, and an unset archive time as 0.
void putEntry(std::uint8_t* out, const DirEntry& e) {
    std::uint8_t r[nwrec::DIR_ENTRY_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_SEQUENCE, e.sequence);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_ATTRIBUTES, e.meta.attributes);
    putName(r, nwrec::DIR_ENTRY_NAME_LENGTH, nwrec::DIR_ENTRY_NAME, nwrec::DOS_NAME_SIZE, e.name);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_CREATED, packDateTime(e.meta.created));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DIR_ENTRY_OWNER, wireId(e.meta.owner));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_ARCHIVED, e.meta.archivedSet ? packDateTime(e.meta.archived) : 0);
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DIR_ENTRY_ARCHIVER, wireId(e.meta.archiver));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_UPDATED, packDateTime(e.meta.updated));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::DIR_ENTRY_UPDATER, wireId(e.meta.updater));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_SIZE_BYTES,
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(e.size, 0xFFFFFFFF)));
    if (e.directory) {
        nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_ENTRY_EXTRA, 0x7FFFFFFF);  // no space limit on the directory
    } else {
        // For a file, the place a directory uses for its limit holds the rights and the access
        // date instead.
        nwbuf::writeAt<std::uint16_t>(r, nwrec::DIR_ENTRY_EXTRA, e.meta.rights);
        nwbuf::writeAt<std::uint16_t>(r, nwrec::DIR_ENTRY_ACCESSED, static_cast<std::uint16_t>(packDate(e.meta.accessed)));
    }
    nwbuf::writeAt<std::uint16_t>(r, nwrec::DIR_ENTRY_RIGHTS, e.meta.rights);
    std::memcpy(out, r, sizeof r);
}

// The attribute word is split over two bytes, low then extended. Creation and access carry the
// date only; update and archive carry date and time.
void putFileInfo(std::uint8_t* out, const DirEntry& e) {
    std::uint8_t r[nwrec::FILE_INFO_SIZE] = {};
    r[nwrec::FILE_INFO_ATTRIBUTES] = static_cast<std::uint8_t>(e.meta.attributes);
    r[nwrec::FILE_INFO_EXT_ATTRIBUTES] = static_cast<std::uint8_t>(e.meta.attributes >> 8);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::FILE_INFO_SIZE_BYTES,
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(e.size, 0xFFFFFFFF)));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::FILE_INFO_CREATED, static_cast<std::uint16_t>(packDate(e.meta.created)));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::FILE_INFO_ACCESSED, static_cast<std::uint16_t>(packDate(e.meta.accessed)));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::FILE_INFO_UPDATED, packDateTime(e.meta.updated));
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::FILE_INFO_OWNER, wireId(e.meta.owner));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::FILE_INFO_ARCHIVED, e.meta.archivedSet ? packDateTime(e.meta.archived) : 0);
    nwbuf::put(reinterpret_cast<char*>(r + nwrec::FILE_INFO_NAME), nwrec::FILE_INFO_NAME_SIZE, e.name);
    std::memcpy(out, r, sizeof r);
}

// The files of a path's folder matching its last component, in order; the code when the folder is unknown.
NWCCODE matchingFiles(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, std::uint32_t searchAttrs,
                      VolumePath& dir, std::vector<DirEntry>& out) {
    VolumePath at;
    if (const NWCCODE code = resolve(conn, dirHandle, path, at)) return code;
    // dir is set before listing, so the caller has it even when the listing fails.
    dir = at;
    dir.path = files::parentOf(at.path);
    const std::string pattern = files::leafOf(at.path);
    std::uint32_t code = nwerr::SUCCESSFUL;
    const auto entries = files::list(network(), dir, &code);
    // A folder that can't be listed returns the code files::list set. A folder with no match
    // returns success with out left empty.
    if (!entries) return code;
    for (const DirEntry& e : *entries)
        if (!e.directory && passes(e, searchAttrs) && files::wildMatch(pattern, e.name)) out.push_back(e);
    return nwerr::SUCCESSFUL;
}

// Counts for one volume: blocks used by live files, blocks and count of salvageable deleted files,
// free blocks, and entries counting live and deleted files together.
struct VolumeFacts {
    Volume volume;
    std::uint32_t used = 0, salvageable = 0, free = 0, entries = 0, deletedFiles = 0;
};

std::optional<VolumeFacts> factsOf(const std::string& server, std::uint16_t number) {
    const auto v = volumes::numbered(db(), server, number);
    if (!v) return std::nullopt;
    VolumeFacts f;
    f.volume = *v;
    f.used = files::usage(network(), server, number, 0).blocks;
    const auto salvage = deleted::totals(db(), server, number);
    f.salvageable = salvage.blocks;
    f.deletedFiles = salvage.files;
    // Deleted files still take space. With 1000 blocks, 700 used and 350 salvageable, taken is
    // 1050 and free is 0 instead of going below zero.
    const std::uint64_t taken = std::uint64_t{f.used} + f.salvageable;
    f.free = taken >= v->totalBlocks ? 0 : static_cast<std::uint32_t>(v->totalBlocks - taken);
    // Deleted files take directory entries too, so they are added to the live count.
    f.entries = files::entryCount(network(), server, number) + salvage.files;
    return f;
}

// Caps values at 0xFFFF for the 16-bit fields: 70000 blocks are written as 65535.
std::uint16_t clamp16(std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF)); }
// Gives 0 when the entries reach or pass the volume's directory slots.
std::uint32_t freeEntries(const VolumeFacts& f) {
    return f.entries >= f.volume.dirEntries ? 0 : f.volume.dirEntries - f.entries;
}

}  // namespace

NWCCODE NWGetVolumeName(NWCONN_HANDLE conn, nuint16 volNumber, char* volName) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!volName) return nwerr::INVALID_PARAMETER;
    const auto v = volumes::numbered(db(), l->server.name, volNumber);
    if (!v) return nwerr::NO_SUCH_VOLUME;
    nwbuf::put(volName, nwrec::VOLUME_NAME_BUFFER, v->name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetVolumeNumber(NWCONN_HANDLE conn, const char* volName, nuint16* volNumber) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto name = inText(volName, nwrec::VOLUME_NAME_SIZE);
    if (!name || !volNumber) return nwerr::INVALID_PARAMETER;
    // The name is looked up among the connection's server's volumes; a dismounted volume is still
    // found.
    const auto v = volumes::named(db(), l->server.name, *name);
    if (!v) return nwerr::NO_SUCH_VOLUME;
    *volNumber = v->number;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetVolumeStats(NWCONN_HANDLE conn, nuint8 volNumber, void* stats) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!stats) return nwerr::INVALID_PARAMETER;
    const auto f = factsOf(l->server.name, volNumber);
    if (!f) return nwerr::NO_SUCH_VOLUME;
    std::uint8_t r[nwrec::VOL_STATS_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_STATS_ELAPSED,
                                  ticksBetween(DateTime{1980, 1, 1, 0, 0, 0}, l->server.now()));
    r[nwrec::VOL_STATS_NUMBER] = volNumber;
    // The drive byte repeats the volume number.
    r[nwrec::VOL_STATS_DRIVE] = volNumber;
    // Sectors per block are the block size over 512: 4096-byte blocks give 8.
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_SECTORS_PER_BLOCK, clamp16(f->volume.blockSize / 512));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_TOTAL_BLOCKS, clamp16(f->volume.totalBlocks));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_FREE_BLOCKS, clamp16(f->free));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_TOTAL_DIR_SLOTS, clamp16(f->volume.dirEntries));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_FREE_DIR_SLOTS, clamp16(freeEntries(*f)));
    nwbuf::writeAt<std::uint16_t>(r, nwrec::VOL_STATS_MAX_DIR_USED, clamp16(f->entries));
    // Hashing and caching are always reported as on.
    r[nwrec::VOL_STATS_HASHING] = 1;
    r[nwrec::VOL_STATS_CACHING] = 1;
    r[nwrec::VOL_STATS_REMOVABLE] = f->volume.removable ? 1 : 0;
    r[nwrec::VOL_STATS_MOUNTED] = f->volume.mounted ? 1 : 0;
    nwbuf::put(reinterpret_cast<char*>(r + nwrec::VOL_STATS_NAME), nwrec::VOLUME_NAME_SIZE, f->volume.name);
    std::memcpy(stats, r, sizeof r);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetVolumeInfoWithNumber(NWCONN_HANDLE conn, nuint16 volNumber, char* volName, nuint16* totalBlocks,
                                  nuint16* sectorsPerBlock, nuint16* availableBlocks, nuint16* totalDirEntries,
                                  nuint16* availableDirEntries, nuint16* removable) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto f = factsOf(l->server.name, volNumber);
    if (!f) return nwerr::NO_SUCH_VOLUME;
    if (volName) nwbuf::put(volName, nwrec::VOLUME_NAME_SIZE, f->volume.name);
    if (totalBlocks) *totalBlocks = clamp16(f->volume.totalBlocks);
    if (sectorsPerBlock) *sectorsPerBlock = clamp16(f->volume.blockSize / 512);
    if (availableBlocks) *availableBlocks = clamp16(f->free);
    if (totalDirEntries) *totalDirEntries = clamp16(f->volume.dirEntries);
    if (availableDirEntries) *availableDirEntries = clamp16(freeEntries(*f));
    if (removable) *removable = f->volume.removable ? 1 : 0;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetExtendedVolumeInfo(NWCONN_HANDLE conn, nuint16 volNumber, void* info) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!info) return nwerr::INVALID_PARAMETER;
    // Servers with a major version below 4 refuse the call before the volume is looked up.
    if (l->server.major < 4) return nwerr::REQUEST_NOT_SUPPORTED;
    const auto f = factsOf(l->server.name, volNumber);
    if (!f) return nwerr::NO_SUCH_VOLUME;
    std::uint8_t r[nwrec::VOL_EXT_INFO_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_STATUS_FLAGS, f->volume.mounted ? 1 : 0);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_SECTOR_SIZE, 512);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_SECTORS_PER_CLUSTER, f->volume.blockSize / 512);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_SIZE_IN_CLUSTERS, f->volume.totalBlocks);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_FREE_CLUSTERS, f->free);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_FREEABLE_LIMBO, f->salvageable);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_DIR_ENTRIES, f->volume.dirEntries);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_FREE_DIR_ENTRIES, freeEntries(*f));
    // entries includes deleted files, so they are subtracted to give live files only.
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_FILES, f->entries - f->deletedFiles);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::VOL_EXT_DELETED_FILES, f->deletedFiles);
    std::memcpy(info, r, sizeof r);
    return nwerr::SUCCESSFUL;
}

// The directory handle is not used; the answer covers the whole volume.
NWCCODE NWGetDirSpaceInfo(NWCONN_HANDLE conn, NWDIR_HANDLE /*dirHandle*/, nuint16 volNumber, void* info) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!info) return nwerr::INVALID_PARAMETER;
    const auto f = factsOf(l->server.name, volNumber);
    if (!f) return nwerr::NO_SUCH_VOLUME;
    std::uint8_t r[nwrec::DIR_SPACE_INFO_SIZE] = {};
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_SPACE_TOTAL_BLOCKS, f->volume.totalBlocks);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_SPACE_FREE_BLOCKS, f->free);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_SPACE_PURGEABLE_BLOCKS, f->salvageable);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_SPACE_TOTAL_DIR_ENTRIES, f->volume.dirEntries);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::DIR_SPACE_FREE_DIR_ENTRIES, freeEntries(*f));
    r[nwrec::DIR_SPACE_SECTORS_PER_BLOCK] = static_cast<std::uint8_t>(f->volume.blockSize / 512);
    // The volume name is length-prefixed and cut to VOLUME_NAME_SIZE - 1 bytes.
    putName(r, nwrec::DIR_SPACE_NAME_LENGTH, nwrec::DIR_SPACE_NAME, nwrec::VOLUME_NAME_SIZE - 1, f->volume.name);
    std::memcpy(info, r, sizeof r);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetDiskUtilization(NWCONN_HANDLE conn, NWOBJ_ID objectID, nuint8 volNumber, nuint16* usedDirectories,
                             nuint16* usedFiles, nuint16* usedBlocks) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const ObjectId object = machineId(objectID);
    // The object is checked before the volume, so an unknown object gives NO_SUCH_OBJECT even with
    // a bad volume number. Each count is capped at 0xFFFF.
    if (!bindery::find(db(), l->server.name, object)) return nwerr::NO_SUCH_OBJECT;
    if (!volumes::numbered(db(), l->server.name, volNumber)) return nwerr::NO_SUCH_VOLUME;
    const files::Usage u = files::usage(network(), l->server.name, volNumber, object);
    if (usedDirectories) *usedDirectories = clamp16(u.directories);
    if (usedFiles) *usedFiles = clamp16(u.files);
    if (usedBlocks) *usedBlocks = clamp16(u.blocks);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWAllocTemporaryDirectoryHandle(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* dirPath,
                                        NWDIR_HANDLE* newDirHandle, nuint8* rightsMask) {
    if (!newDirHandle) return nwerr::INVALID_PARAMETER;
    VolumePath at;
    if (const NWCCODE code = resolve(conn, dirHandle, dirPath, at)) return code;
    const auto e = files::find(network(), at);
    // The resolved path must be an existing directory; a file or a missing path gives
    // INVALID_PATH.
    if (!e || !e->directory) return nwerr::INVALID_PATH;
    const std::uint8_t number = files::allocHandle(db(), conn, at);
    // An allocHandle result of 0 means no handle was free.
    if (number == 0) return nwerr::NO_MORE_DIRECTORY_HANDLES;
    *newDirHandle = number;
    // Only the low byte of the directory's rights fits the mask.
    if (rightsMask) *rightsMask = static_cast<nuint8>(e->meta.rights);
    if (noting()) note("handle=" + std::to_string(number));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDeallocateDirectoryHandle(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle) {
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    // A false result from freeHandle gives BAD_DIRECTORY_HANDLE.
    return files::freeHandle(db(), conn, dirHandle) ? nwerr::SUCCESSFUL : nwerr::BAD_DIRECTORY_HANDLE;
}

NWCCODE NWIntScanDirEntryInfo(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint16 searchAttrs, nuint32* iterHandle,
                              const char* searchPattern, void* entryInfo, nuint16 /*augmentFlag*/) {
    if (!iterHandle || !entryInfo) return nwerr::INVALID_PARAMETER;
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    const auto dir = files::handle(db(), conn, dirHandle);
    if (!dir) return nwerr::BAD_DIRECTORY_HANDLE;
    const auto pattern = inText(searchPattern, nwrec::PATH_SIZE);
    if (!pattern) return nwerr::INVALID_PARAMETER;
    std::uint32_t code = nwerr::SUCCESSFUL;
    auto entries = files::list(network(), *dir, &code, false);
    if (!entries) return code;
    // The iteration handle is the place of the last entry returned; -1 starts the scan.
    const std::uint32_t after = *iterHandle == 0xFFFFFFFF ? 0 : *iterHandle;
    const std::string wanted = upper(*pattern);
    for (DirEntry& e : *entries) {
        // Entries are taken in list order, and those whose sequence is not above the last one
        // given are skipped. The name test comes first, so metadata is loaded only for matches,
        // and fillMeta must run before passes reads the attributes.
        if (e.sequence <= after || !files::wildMatch(wanted, e.name)) continue;
        files::fillMeta(db(), *dir, e);
        if (!passes(e, searchAttrs)) continue;
        putEntry(static_cast<std::uint8_t*>(entryInfo), e);
        *iterHandle = e.sequence;
        return nwerr::SUCCESSFUL;
    }
    // A scan past the last match, or one with no match at all, ends with NO_FILES_FOUND.
    return nwerr::NO_FILES_FOUND;
}

NWCCODE NWIntScanFileInformation2(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* filePattern,
                                  nuint8 searchAttrs, nuint32* sequence, void* info, nuint16 /*augmentFlag*/) {
    if (!sequence || !info) return nwerr::INVALID_PARAMETER;
    VolumePath dir;
    std::vector<DirEntry> found;
    if (const NWCCODE code = matchingFiles(conn, dirHandle, filePattern, searchAttrs, dir, found)) return code;
    // Same restart rule as the directory scan: 0xFFFFFFFF starts the scan, and any other value is
    // the last sequence returned.
    const std::uint32_t after = *sequence == 0xFFFFFFFF ? 0 : *sequence;
    for (const DirEntry& e : found) {
        if (e.sequence <= after) continue;
        putFileInfo(static_cast<std::uint8_t*>(info), e);
        *sequence = e.sequence;
        return nwerr::SUCCESSFUL;
    }
    return nwerr::NO_FILES_FOUND;
}

namespace {
// Checks MODIFY on each matched file's own path and stops at the first refusal.
NWCCODE mayModify(NWCONN_HANDLE conn, const VolumePath& dir, const std::vector<DirEntry>& found) {
    for (const DirEntry& e : found) {
        VolumePath at = dir;
        at.path = files::joinPath(dir.path, e.name);
        if (!holds(conn, at, trustees::MODIFY)) return nwerr::NO_MODIFY_PRIVILEGES;
    }
    return nwerr::SUCCESSFUL;
}
}  // namespace

NWCCODE NWSetFileAttributes(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint8 searchAttrs,
                            nuint8 newAttrs) {
    VolumePath dir;
    std::vector<DirEntry> found;
    if (const NWCCODE code = matchingFiles(conn, dirHandle, path, searchAttrs, dir, found)) return code;
    if (found.empty()) return nwerr::NO_FILES_FOUND;
    // Every file is checked before any changes, so a refusal leaves all of them as they were.
    if (const NWCCODE code = mayModify(conn, dir, found)) return code;
    for (DirEntry& e : found) {
        // The low byte is the DOS attributes; the extended byte and what the entry is stay.
        e.meta.attributes = (e.meta.attributes & ~0xFFu) | (newAttrs & ~nwrec::ATTR_SUBDIRECTORY);
        VolumePath at = dir;
        at.path = files::joinPath(dir.path, e.name);
        files::setMeta(db(), at, e.meta);
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetFileInformation2(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint8 searchAttrs,
                              const void* info) {
    if (!info) return nwerr::INVALID_PARAMETER;
    VolumePath dir;
    std::vector<DirEntry> found;
    if (const NWCCODE code = matchingFiles(conn, dirHandle, path, searchAttrs, dir, found)) return code;
    if (found.empty()) return nwerr::NO_FILES_FOUND;
    // Every file is checked before any changes, so a refusal leaves all of them as they were.
    if (const NWCCODE code = mayModify(conn, dir, found)) return code;
    const auto* r = static_cast<const std::uint8_t*>(info);
    // Both attribute bytes are replaced from the record, with the subdirectory bit cleared.
    const std::uint32_t attributes =
        (r[nwrec::FILE_INFO_ATTRIBUTES] & ~nwrec::ATTR_SUBDIRECTORY) | std::uint32_t{r[nwrec::FILE_INFO_EXT_ATTRIBUTES]} << 8;
    const auto owner = machineId(nwbuf::readAt<NWOBJ_ID>(r, nwrec::FILE_INFO_OWNER));
    // resolve inside matchingFiles has already refused an unknown connection, so l is set here.
    const auto l = link(conn);
    // An owner of 0 keeps each file's owner. A non-zero owner must exist in the bindery, and this
    // is checked before any file changes.
    if (owner != 0 && !bindery::find(db(), l->server.name, owner)) return nwerr::NO_SUCH_OBJECT;
    for (DirEntry& e : found) {
        e.meta.attributes = attributes;
        if (owner != 0) e.meta.owner = owner;
        // The record carries only the dates of creation and access; their times of day stay.
        if (const auto d = nwbuf::readAt<std::uint16_t>(r, nwrec::FILE_INFO_CREATED))
            e.meta.created = unpackDate(d, e.meta.created);
        if (const auto d = nwbuf::readAt<std::uint16_t>(r, nwrec::FILE_INFO_ACCESSED))
            e.meta.accessed = unpackDate(d, e.meta.accessed);
        // A zero date or time field leaves the stored value alone. A non-zero archive time also
        // marks the archive date as set.
        if (const auto t = nwbuf::readAt<std::uint32_t>(r, nwrec::FILE_INFO_UPDATED)) e.meta.updated = unpackDateTime(t);
        if (const auto t = nwbuf::readAt<std::uint32_t>(r, nwrec::FILE_INFO_ARCHIVED)) {
            e.meta.archived = unpackDateTime(t);
            e.meta.archivedSet = true;
        }
        VolumePath at = dir;
        at.path = files::joinPath(dir.path, e.name);
        files::setMeta(db(), at, e.meta);
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWIntScanForTrustees(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint32* iterHandle,
                             nuint16* numEntries, void* trustees, nuint16 /*augmentFlag*/) {
    if (!iterHandle || !numEntries || !trustees) return nwerr::INVALID_PARAMETER;
    VolumePath at;
    if (const NWCCODE code = resolve(conn, dirHandle, path, at)) return code;
    // The path may name a file or a directory; only a missing entry is refused.
    const auto e = files::find(network(), at);
    if (!e) return nwerr::INVALID_PATH;
    // The iteration handle counts the trustees already given.
    std::vector<Trustee> all;
    for (const Trustee& t : volumes::trustees(db(), at.server, at.volume))
        if (equalsIgnoreCase(t.path, at.path)) all.push_back(t);
    const std::uint32_t from = *iterHandle;
    // Once the count reaches the number of trustees, or the path has none, the scan ends with
    // NO_MORE_TRUSTEES.
    if (from >= all.size()) return nwerr::NO_MORE_TRUSTEES;
    std::uint8_t r[nwrec::TRUSTEE_INFO_SIZE] = {};
    nwbuf::put(reinterpret_cast<char*>(r + nwrec::TRUSTEE_INFO_NAME), nwrec::TRUSTEE_INFO_NAME_SIZE, e->name);
    nwbuf::writeAt<std::uint32_t>(r, nwrec::TRUSTEE_INFO_ATTRIBUTES, e->meta.attributes);
    nwbuf::writeAt<NWOBJ_ID>(r, nwrec::TRUSTEE_INFO_OWNER, wireId(e->meta.owner));
    nwbuf::writeAt<std::uint32_t>(r, nwrec::TRUSTEE_INFO_CREATED, packDateTime(e->meta.created));
    // Each answer holds at most TRUSTEES_PER_ANSWER. With 7 trustees and 5 per answer, the first
    // call returns 5 and sets the handle to 5, the second returns 2 and sets 7, and the third ends
    // the scan.
    const std::size_t n = std::min<std::size_t>(all.size() - from, nwrec::TRUSTEES_PER_ANSWER);
    for (std::size_t i = 0; i < n; ++i) {
        // Entries follow at fixed strides from TRUSTEE_INFO_ENTRIES, each an object id followed by
        // its rights.
        const std::size_t at8 = nwrec::TRUSTEE_INFO_ENTRIES + i * nwrec::TRUSTEE_ENTRY_SIZE;
        nwbuf::writeAt<NWOBJ_ID>(r, at8, wireId(all[from + i].object));
        nwbuf::writeAt<std::uint16_t>(r, at8 + nwrec::TRUSTEE_ENTRY_RIGHTS, all[from + i].rights);
    }
    std::memcpy(trustees, r, sizeof r);
    *numEntries = static_cast<nuint16>(n);
    *iterHandle = static_cast<nuint32>(from + n);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetObjDiskRestrictions(NWCONN_HANDLE conn, nuint8 volNumber, NWOBJ_ID objectID, nuint32* restriction,
                                 nuint32* inUse) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!restriction || !inUse) return nwerr::INVALID_PARAMETER;
    const ObjectId object = machineId(objectID);
    // Here the volume is checked before the object.
    if (!volumes::numbered(db(), l->server.name, volNumber)) return nwerr::NO_SUCH_VOLUME;
    if (!bindery::find(db(), l->server.name, object)) return nwerr::NO_SUCH_OBJECT;
    // No restriction reads as the largest count there is.
    *restriction = files::restriction(db(), l->server.name, volNumber, object).value_or(0x7FFFFFFF);
    *inUse = files::usage(network(), l->server.name, volNumber, object).blocks;
    return nwerr::SUCCESSFUL;
}

namespace {
// Restrictions are the supervisor's business, and a manager's.
NWCCODE restrictionTarget(NWCONN_HANDLE conn, nuint16 volNumber, NWOBJ_ID objectID, Link& l, ObjectId& object) {
    const auto found = link(conn);
    if (!found) return nwerr::INVALID_CONNECTION;
    l = *found;
    object = machineId(objectID);
    if (!volumes::numbered(db(), l.server.name, volNumber)) return nwerr::NO_SUCH_VOLUME;
    if (!bindery::find(db(), l.server.name, object)) return nwerr::NO_SUCH_OBJECT;
    const ObjectId who = l.conn.object;
    if (!access::isSupervisor(db(), l.server.name, who) && !access::isManager(db(), l.server.name, who))
        return nwerr::NO_MODIFY_PRIVILEGES;
    return nwerr::SUCCESSFUL;
}
}  // namespace

NWCCODE NWSetObjectVolSpaceLimit(NWCONN_HANDLE conn, nuint16 volNumber, NWOBJ_ID objectID, nuint32 restriction) {
    Link l;
    ObjectId object = 0;
    if (const NWCCODE code = restrictionTarget(conn, volNumber, objectID, l, object)) return code;
    // Limits are capped at 0x7FFFFFFF, the value NWGetObjDiskRestrictions reports for no limit, so
    // a limit that large reads back the same as none.
    files::setRestriction(db(), l.server.name, volNumber, object, std::min<nuint32>(restriction, 0x7FFFFFFF));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWRemoveObjectDiskRestrictions(NWCONN_HANDLE conn, nuint8 volNumber, NWOBJ_ID objectID) {
    Link l;
    ObjectId object = 0;
    if (const NWCCODE code = restrictionTarget(conn, volNumber, objectID, l, object)) return code;
    // Succeeds whether or not a restriction was set, since the result of removeRestriction is not
    // checked.
    files::removeRestriction(db(), l.server.name, volNumber, object);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
