// Unit NWServer: volumes, directory scans, file attributes, directory trustees and disk restrictions.
#include <kavel/server/NWServer.h>

#include <algorithm>
#include <cstring>

#include <kavel/calls/kavel.h>
#include <kavel/client/binding.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>
#include <kavel/tools/Nwtools.h>

#include "NWServer_files.h"

namespace NWServer {

using namespace kavel::rtl;

namespace {

// Wraps the client's volume, directory-entry, attribute, trustee and disk-restriction calls, each
// fetched as a cell and checked before use. Path-based operations parse a path into a connection,
// a directory handle and a relative path. The scans then allocate a temporary handle, which
// TempHandle gives back on every return, and call the client repeatedly with an iteration value it
// updates, stopping on failure or when the value stops moving. Raw records are decoded field by
// field at nwrec offsets, and fillFileInfo and accessDate are shared with the deleted-file code
// through NWServer_files.h. Codes go to files::errors: record where a failure is kept, quiet
// inside scans and handle release.
KAVEL_CELL(NWGetVolumeName);
KAVEL_CELL(NWGetVolumeNumber);
KAVEL_CELL(NWGetVolumeStats);
KAVEL_CELL(NWGetVolumeInfoWithNumber);
KAVEL_CELL(NWGetExtendedVolumeInfo);
KAVEL_CELL(NWGetDirSpaceInfo);
KAVEL_CELL(NWGetDiskUtilization);
KAVEL_CELL(NWParseNetWarePath);
KAVEL_CELL(NWAllocTemporaryDirectoryHandle);
KAVEL_CELL(NWDeallocateDirectoryHandle);
KAVEL_CELL(NWIntScanDirEntryInfo);
KAVEL_CELL(NWIntScanFileInformation2);
KAVEL_CELL(NWSetFileAttributes);
KAVEL_CELL(NWSetFileInformation2);
KAVEL_CELL(NWIntScanForTrustees);
KAVEL_CELL(NWGetObjDiskRestrictions);
KAVEL_CELL(NWSetObjectVolSpaceLimit);
KAVEL_CELL(NWRemoveObjectDiskRestrictions);

constexpr nuint32 kFirstScan = 0xFFFFFFFF;  // an iteration handle that starts a scan
// The volume number held until the lookup fills it in.
constexpr nuint16 kNoVolume = 0xFFFF;
// Object type passed where the named object must be a user.
constexpr std::uint16_t kUserType = 0x0100;
// A server has at most 256 volumes; the scan stops there even if the client keeps answering.
constexpr nuint16 kMaxVolumes = 256;

// The name of a scan record: its stated length, never beyond the 12 bytes the record holds for it.
std::string entryName(const std::uint8_t* entry) {
    const std::size_t length = std::min<std::size_t>(entry[nwrec::DIR_ENTRY_NAME_LENGTH], nwrec::DOS_NAME_SIZE);
    return nwbuf::get(entry + nwrec::DIR_ENTRY_NAME, length);
}

// A temporary directory handle given back when the operation ends, when the client lets it be.
class TempHandle {
public:
    // Takes the handle as given; 0 means there is nothing to give back.
    TempHandle(NWCONN_HANDLE conn, NWDIR_HANDLE handle) : conn_(conn), handle_(handle) {}
    TempHandle(const TempHandle&) = delete;
    TempHandle& operator=(const TempHandle&) = delete;
    ~TempHandle() {
        if (handle_ == 0) return;
        if (auto* release = NWDeallocateDirectoryHandle.get()) files::errors.quiet(release(conn_, handle_));
    }

private:
    NWCONN_HANDLE conn_;
    NWDIR_HANDLE handle_;
};

// The directory scan of getVolFileList and getVolDirList.
TStringList scanNames(const std::string& path, nuint16 searchAttrs) {
    // Returns whatever names were gathered, or an empty list when an entry point is missing,
    // parsing fails or no handle can be allocated. The name part of path is the search pattern,
    // and the directory part with slashes is what gets parsed.
    TStringList list;
    auto* parse = NWParseNetWarePath.get();
    auto* alloc = NWAllocTemporaryDirectoryHandle.get();
    auto* scan = NWIntScanDirEntryInfo.get();
    if (!parse || !alloc || !scan) return list;

    const std::string upper = UpperCase(path);
    const nwbuf::Text<nwrec::PATH_SIZE> pattern(ExtractFileName(upper));
    const nwbuf::Text<nwrec::PATH_SIZE> dir(Nwtools::strTran(ExtractFilePath(upper), "\\", "/"));
    std::uint8_t entry[nwrec::DIR_ENTRY_SIZE] = {};
    nuint32 iter = kFirstScan;

    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!files::errors.quiet(parse(dir, &conn, &dirHandle, relative))) return list;
    NWDIR_HANDLE handle = 0;
    nuint8 rights = 0;
    if (!files::errors.quiet(alloc(conn, 0, relative, &handle, &rights))) return list;
    // Declared right after the allocation so every later return gives the handle back.
    const TempHandle held(conn, handle);
    // The scan ends at the first failing call. before holds the value iter had entering each call,
    // so the check after add can see whether the client moved on, and a repeated entry is listed
    // once.
    for (nuint32 before = iter; files::errors.quiet(scan(conn, handle, searchAttrs, &iter, pattern, entry, 0));
         before = iter) {
        list.add(entryName(entry));
        if (iter == before) break;  // a client that does not move on would repeat this entry for ever
    }
    return list;
}

// The entry lookup of getFileInfo and getDirectoryInfo: the first entry of dir matching pattern whose name
// holds wanted.
bool lookupEntry(const std::string& dir, const std::string& pattern, const std::string& wanted,
                 nuint16 searchAttrs, TNWFileInfo& info) {
    auto* parse = NWParseNetWarePath.get();
    auto* alloc = NWAllocTemporaryDirectoryHandle.get();
    auto* scan = NWIntScanDirEntryInfo.get();
    // Unlike scanNames, this also requires the deallocation entry point, so the temporary handle
    // allocated here can be given back.
    if (!parse || !alloc || !scan || !NWDeallocateDirectoryHandle.get()) return false;

    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!files::errors.quiet(parse(nwbuf::Text<nwrec::PATH_SIZE>(dir), &conn, &dirHandle, relative))) return false;
    NWDIR_HANDLE handle = 0;
    nuint8 rights = 0;
    if (!files::errors.quiet(alloc(conn, 0, relative, &handle, &rights))) return false;
    const TempHandle held(conn, handle);

    const nwbuf::Text<nwrec::PATH_SIZE> searchPattern(pattern);
    std::uint8_t entry[nwrec::DIR_ENTRY_SIZE] = {};
    nuint32 iter = kFirstScan;
    for (nuint32 before = iter;
         files::errors.quiet(scan(conn, handle, searchAttrs, &iter, searchPattern, entry, 0)); before = iter) {
        // wanted is matched as a substring of the upper-cased name, so "READ" would match
        // "README.TXT". The first such entry fills info and ends the scan.
        if (UpperCase(entryName(entry)).find(wanted) != std::string::npos) {
            files::fillFileInfo(conn, entry, info);
            return true;
        }
        if (iter == before) break;
    }
    return false;
}

// Parses a path for the operations that take a connection: conn in, the path's connection out.
bool parseForConn(const std::string& path, NWCONN_HANDLE& conn, NWDIR_HANDLE& dirHandle,
                  char (&relative)[nwrec::PATH_SIZE]) {
    // conn is first resolved, with 0 becoming the primary connection through files::errors, then
    // replaced by the connection that owns the path; a parse failure is recorded. The whole path
    // is upper-cased and passed with its backslashes as they are.
    auto* parse = NWParseNetWarePath.get();
    if (!parse) return false;
    conn = files::errors.conn(conn);
    return files::errors.record(parse(nwbuf::Text<nwrec::PATH_SIZE>(UpperCase(path)), &conn, &dirHandle, relative));
}

// Packs the seven flags into the low attribute byte; all false gives 0.
std::uint8_t attributeByte(bool readOnly, bool hidden, bool system, bool executeOnly, bool subdirectory,
                           bool archive, bool shareable) {
    std::uint8_t bits = 0;
    if (readOnly) bits |= nwrec::ATTR_READ_ONLY;
    if (hidden) bits |= nwrec::ATTR_HIDDEN;
    if (system) bits |= nwrec::ATTR_SYSTEM;
    if (executeOnly) bits |= nwrec::ATTR_EXECUTE_ONLY;
    if (subdirectory) bits |= nwrec::ATTR_SUBDIRECTORY;
    if (archive) bits |= nwrec::ATTR_ARCHIVE;
    if (shareable) bits |= nwrec::ATTR_SHAREABLE;
    return bits;
}

}  // namespace

namespace files {

void fillFileInfo(NWCONN_HANDLE conn, const std::uint8_t* entry, TNWFileInfo& info) {
    const auto id = [&](std::size_t offset) { return nwbuf::readAt<std::uint32_t>(entry, offset); };
    const auto when = [&](std::size_t offset) { return nwDateTimeToTDateTime(id(offset)); };

    info.Name = entryName(entry);
    info.ModifierName = kavel::getObjName(conn, id(nwrec::DIR_ENTRY_UPDATER));
    info.ModifyTime = when(nwrec::DIR_ENTRY_UPDATED);
    info.OwnerName = kavel::getObjName(conn, id(nwrec::DIR_ENTRY_OWNER));
    info.ArchiverName = kavel::getObjName(conn, id(nwrec::DIR_ENTRY_ARCHIVER));
    info.CreateTime = when(nwrec::DIR_ENTRY_CREATED);
    info.ArchiveTime = when(nwrec::DIR_ENTRY_ARCHIVED);
    // The record keeps only the date of the last access; it is the high word of a packed date-time.
    info.AccessTime = accessDate(nwbuf::readAt<std::uint16_t>(entry, nwrec::DIR_ENTRY_ACCESSED));
    // The record holds one update stamp, so UpdateTime repeats ModifyTime.
    info.UpdateTime = info.ModifyTime;
    info.Size = nwbuf::readAt<std::int32_t>(entry, nwrec::DIR_ENTRY_SIZE_BYTES);
    decodeRights(nwbuf::readAt<std::uint16_t>(entry, nwrec::DIR_ENTRY_RIGHTS), info);
    info.ExtraInfo = nwbuf::readAt<std::int32_t>(entry, nwrec::DIR_ENTRY_EXTRA);
    info.Attributes = nwbuf::readAt<std::int32_t>(entry, nwrec::DIR_ENTRY_ATTRIBUTES);
    info.EntryFlags = entry[nwrec::DIR_ENTRY_FLAGS];
    info.NameSpace = entry[nwrec::DIR_ENTRY_NAME_SPACE];
    info.NameLength = entry[nwrec::DIR_ENTRY_NAME_LENGTH];
}

TDateTime accessDate(std::uint16_t packedDate) {
    // The date goes to the high 16 bits and the time half stays zero: a packed date of 0x1234
    // becomes 0x12340000, midnight of that day.
    return nwDateTimeToTDateTime(static_cast<std::uint32_t>(packedDate) << 16);
}

}  // namespace files

TStringList getVolumes(std::uint32_t conn) {
    TStringList list;
    auto* fn = NWGetVolumeName.get();
    if (!fn) return list;
    conn = files::errors.conn(conn);
    // Numbers are tried from 0 up. The first failure or empty name ends the list, so a gap in the
    // numbering hides the volumes after it.
    for (nuint16 number = 0; number < kMaxVolumes; ++number) {
        char name[nwrec::VOLUME_NAME_BUFFER] = {};
        if (!files::errors.quiet(fn(conn, number, name))) break;
        const std::string text = nwbuf::get(name);
        if (text.empty()) break;
        // Each name carries its volume number as its object.
        list.addObject(text, number);
    }
    return list;
}

bool volInfo(std::uint32_t conn, const std::string& volName, TNWVolStats& stats) {
    auto* numberOf = NWGetVolumeNumber.get();
    if (!numberOf) return false;
    conn = files::errors.conn(conn);
    nuint16 number = kNoVolume;
    // A failed number lookup is recorded and stats is not touched.
    if (!files::errors.record(numberOf(conn, nwbuf::Text<nwrec::VOLUME_NAME_SIZE>(volName), &number))) return false;

    if (auto* full = NWGetVolumeStats.get()) {
        std::uint8_t record[nwrec::VOL_STATS_SIZE] = {};
        // The number is narrowed to a byte for this call. On success the whole record is copied
        // into stats, which must hold VOL_STATS_SIZE bytes.
        if (files::errors.quiet(full(conn, static_cast<nuint8>(number), record))) {
            std::memcpy(stats, record, sizeof record);
            return true;
        }
    }

    // Older servers and volumes too large for the statistics answer only the short form; its fields go to
    // the same places of the record.
    auto* brief = NWGetVolumeInfoWithNumber.get();
    if (!brief) return false;
    char name[nwrec::VOLUME_NAME_SIZE] = {};
    nuint16 totalBlocks = 0, sectorsPerBlock = 0, freeBlocks = 0, totalSlots = 0, freeSlots = 0, removable = 0;
    // The short form's result is recorded, but its fields are written whatever it returns: on
    // failure stats gets zeros, the volume number and an empty name, and ok is false.
    const bool ok = files::errors.record(
        brief(conn, number, name, &totalBlocks, &sectorsPerBlock, &freeBlocks, &totalSlots, &freeSlots, &removable));
    nwbuf::writeAt<std::uint16_t>(stats, nwrec::VOL_STATS_TOTAL_BLOCKS, totalBlocks);
    nwbuf::writeAt<std::uint16_t>(stats, nwrec::VOL_STATS_SECTORS_PER_BLOCK, sectorsPerBlock);
    nwbuf::writeAt<std::uint16_t>(stats, nwrec::VOL_STATS_FREE_BLOCKS, freeBlocks);
    nwbuf::writeAt<std::uint16_t>(stats, nwrec::VOL_STATS_TOTAL_DIR_SLOTS, totalSlots);
    nwbuf::writeAt<std::uint16_t>(stats, nwrec::VOL_STATS_FREE_DIR_SLOTS, freeSlots);
    stats[nwrec::VOL_STATS_REMOVABLE] = static_cast<std::uint8_t>(removable);
    stats[nwrec::VOL_STATS_NUMBER] = static_cast<std::uint8_t>(number);
    nwbuf::put(reinterpret_cast<char*>(stats + nwrec::VOL_STATS_NAME), nwrec::VOLUME_NAME_SIZE, nwbuf::get(name));
    return ok;
}

// The name is upper-cased before the lookup; volNumber changes only on success.
bool getVolNum(std::uint32_t conn, const std::string& volName, std::uint16_t& volNumber) {
    auto* fn = NWGetVolumeNumber.get();
    if (!fn) return false;
    nuint16 number = 0;
    if (!files::errors.record(
            fn(files::errors.conn(conn), nwbuf::Text<nwrec::VOLUME_NAME_SIZE>(UpperCase(volName)), &number)))
        return false;
    volNumber = number;
    return true;
}

// The volume is looked up by name first. The record is copied into info whatever the call returns,
// so info must hold VOL_EXT_INFO_SIZE bytes and gets the record as the call left it.
bool getVolExtendedInfo(std::uint32_t conn, const std::string& volName, void* info) {
    auto* fn = NWGetExtendedVolumeInfo.get();
    if (!fn || info == nullptr) return false;
    conn = files::errors.conn(conn);
    std::uint16_t number = 0;
    if (!getVolNum(conn, volName, number)) return false;
    std::uint8_t record[nwrec::VOL_EXT_INFO_SIZE] = {};
    const bool ok = files::errors.record(fn(conn, number, record));
    std::memcpy(info, record, sizeof record);
    return ok;
}

// conn goes to the client as given, without the 0-to-primary step the other operations take. info
// is written only on success and must hold DIR_SPACE_INFO_SIZE bytes.
bool getVolBlockInfo(std::uint32_t conn, std::uint8_t volNumber, void* info) {
    auto* fn = NWGetDirSpaceInfo.get();
    if (!fn || info == nullptr) return false;
    std::uint8_t record[nwrec::DIR_SPACE_INFO_SIZE] = {};
    if (!files::errors.record(fn(conn, 0, volNumber, record))) return false;
    std::memcpy(info, record, sizeof record);
    return true;
}

bool getDiskUtilization(std::uint32_t conn, const std::string& userName, std::uint8_t volNumber,
                        TNWDiskUsage& usage) {
    auto* fn = NWGetDiskUtilization.get();
    if (!fn) return false;
    conn = files::errors.conn(conn);
    const std::uint32_t id = kavel::getObjNumber(conn, userName, kUserType);
    // An unknown user gives id 0, and false comes back with no code recorded.
    if (id == 0) return false;
    nuint16 directories = 0, fileCount = 0, blocks = 0;
    if (!files::errors.record(fn(conn, id, volNumber, &directories, &fileCount, &blocks))) return false;
    usage.Directories = directories;
    usage.Files = fileCount;
    usage.Blocks = blocks;
    return true;
}

// The same scan with different search attributes: files here, every entry in getVolDirList.
TStringList getVolFileList(const std::string& path) { return scanNames(path, nwrec::SEARCH_FILES_ALL); }

TStringList getVolDirList(const std::string& path) { return scanNames(path, nwrec::SEARCH_ALL); }

// The path is trimmed and upper-cased. Its name part is both the search pattern and the substring
// the entry's name must hold, with search attributes 0.
bool getFileInfo(const std::string& path, TNWFileInfo& info) {
    const std::string upper = UpperCase(Nwtools::allTrim(path));
    const std::string name = ExtractFileName(upper);
    return lookupEntry(Nwtools::strTran(ExtractFilePath(upper), "\\", "/"), name, name, 0, info);
}

// Lists the directory part with pattern "*", restricted to subdirectories, and picks the first
// entry whose name holds the upper-cased last part of path. The path is neither trimmed nor given
// slashes here.
bool getDirectoryInfo(const std::string& path, TNWFileInfo& info) {
    return lookupEntry(UpperCase(ExtractFilePath(path)), "*", UpperCase(ExtractFileName(path)),
                       nwrec::SEARCH_SUBDIRECTORIES, info);
}

// Reads only the first entry the scan returns for the relative path. Normal is always set false,
// and the seven flags come from the low attribute byte.
bool getFileFlags(std::uint32_t conn, const std::string& path, TNWFileFlags& flags) {
    auto* scan = NWIntScanFileInformation2.get();
    if (!scan) return false;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!parseForConn(path, conn, dirHandle, relative)) return false;
    nuint32 sequence = kFirstScan;
    std::uint8_t record[nwrec::FILE_INFO_SIZE] = {};
    if (!files::errors.record(scan(conn, dirHandle, relative, nwrec::SEARCH_FILES_ALL, &sequence, record, 0)))
        return false;
    const std::uint8_t bits = record[nwrec::FILE_INFO_ATTRIBUTES];
    flags.Normal = false;
    flags.ReadOnly = (bits & nwrec::ATTR_READ_ONLY) != 0;
    flags.Hidden = (bits & nwrec::ATTR_HIDDEN) != 0;
    flags.System = (bits & nwrec::ATTR_SYSTEM) != 0;
    flags.ExecuteOnly = (bits & nwrec::ATTR_EXECUTE_ONLY) != 0;
    flags.Subdirectory = (bits & nwrec::ATTR_SUBDIRECTORY) != 0;
    flags.Archive = (bits & nwrec::ATTR_ARCHIVE) != 0;
    flags.Shareable = (bits & nwrec::ATTR_SHAREABLE) != 0;
    return true;
}

// Only the seven low-byte flags of flags are sent.
bool setFileFlags(std::uint32_t conn, const std::string& path, TNWFileFlags flags) {
    auto* set = NWSetFileAttributes.get();
    if (!set) return false;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!parseForConn(path, conn, dirHandle, relative)) return false;
    const std::uint8_t bits = attributeByte(flags.ReadOnly, flags.Hidden, flags.System, flags.ExecuteOnly,
                                            flags.Subdirectory, flags.Archive, flags.Shareable);
    return files::errors.record(set(conn, dirHandle, relative, nwrec::SEARCH_FILES_ALL, bits));
}

bool setExtFileFlags(std::uint32_t conn, const std::string& path, TNWExtFileAttrs attrs) {
    auto* scan = NWIntScanFileInformation2.get();
    auto* set = NWSetFileInformation2.get();
    if (!scan || !set) return false;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!parseForConn(path, conn, dirHandle, relative)) return false;
    // The record sent replaces the file's size, dates and owner too: it starts as the file's own, so only
    // the attributes change.
    nuint32 sequence = kFirstScan;
    std::uint8_t record[nwrec::FILE_INFO_SIZE] = {};
    if (!files::errors.record(scan(conn, dirHandle, relative, nwrec::SEARCH_FILES_ALL, &sequence, record, 0)))
        return false;
    record[nwrec::FILE_INFO_ATTRIBUTES] = attributeByte(attrs.ReadOnly, attrs.Hidden, attrs.System,
                                                        attrs.ExecuteOnly, attrs.Subdirectory, attrs.Archive,
                                                        attrs.Shareable);
    std::uint8_t extended = 0;
    // The extended attribute constants sit in the second byte of the attribute word, and shifting
    // by 8 puts them in the record's extended byte; e.g. a flag of 0x1000 becomes 0x10. Extended
    // flags left false are sent cleared.
    if (attrs.Transactional) extended |= nwrec::ATTR_TRANSACTIONAL >> 8;
    if (attrs.Indexed) extended |= nwrec::ATTR_INDEXED >> 8;
    if (attrs.ReadAudit) extended |= nwrec::ATTR_READ_AUDIT >> 8;
    if (attrs.WriteAudit) extended |= nwrec::ATTR_WRITE_AUDIT >> 8;
    record[nwrec::FILE_INFO_EXT_ATTRIBUTES] = extended;
    return files::errors.record(set(conn, dirHandle, relative, nwrec::SEARCH_FILES_ALL, record));
}

// Access-control or modify rights show as every letter. Otherwise the letters keep fixed places S
// F R W C D M A, with S, M and A always '-'; e.g. read and file scan give "-FR-----".
std::string trusteeRightsText(std::uint16_t rights) {
    if ((rights & (nwrec::RIGHT_ACCESS_CONTROL | nwrec::RIGHT_MODIFY)) != 0) return "SFRWCDMA";
    const auto bit = [&](std::uint16_t mask, char letter) { return (rights & mask) != 0 ? letter : '-'; };
    std::string text = "-";
    text += bit(nwrec::RIGHT_FILE_SCAN, 'F');
    text += bit(nwrec::RIGHT_READ, 'R');
    text += bit(nwrec::RIGHT_WRITE, 'W');
    text += bit(nwrec::RIGHT_CREATE, 'C');
    text += bit(nwrec::RIGHT_ERASE, 'D');
    text += "--";
    return text;
}

TStringList getDirTrustees(std::uint32_t conn, const std::string& path) {
    TStringList list;
    auto* scan = NWIntScanForTrustees.get();
    if (!scan) return list;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!parseForConn(path, conn, dirHandle, relative)) return list;

    // This scan starts from 0, not from the kFirstScan value the entry scans use.
    nuint32 iter = 0;
    NWCCODE code = nwerr::SUCCESSFUL;
    for (;;) {
        std::uint8_t record[nwrec::TRUSTEE_INFO_SIZE] = {};
        nuint16 count = 0;
        const nuint32 before = iter;
        code = scan(conn, dirHandle, relative, &iter, &count, record, 0);
        // A failing call ends the scan, and its code is kept for the record after the loop.
        if (code != nwerr::SUCCESSFUL) break;
        // Never more entries than the record holds, whatever count the client gives.
        const std::size_t entries = std::min<std::size_t>(count, nwrec::TRUSTEES_PER_ANSWER);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = nwrec::TRUSTEE_INFO_ENTRIES + i * nwrec::TRUSTEE_ENTRY_SIZE;
            const std::string name = kavel::getObjName(conn, nwbuf::readAt<std::uint32_t>(record, at));
            // Ids whose name cannot be found are left out of the list.
            if (name.empty()) continue;
            const auto rights = nwbuf::readAt<std::uint16_t>(record, at + nwrec::TRUSTEE_ENTRY_RIGHTS);
            list.add(name + "  [" + trusteeRightsText(rights) + "]");
        }
        if (iter == before) break;  // a client that does not move on would repeat this answer for ever
    }
    // A complete scan leaves the server's end-of-list code too.
    files::errors.record(code);
    return list;
}

bool getObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& objectName,
                            std::int32_t& restriction, std::int32_t& inUse) {
    auto* fn = NWGetObjDiskRestrictions.get();
    if (!fn) return false;
    conn = files::errors.conn(conn);
    std::uint16_t volume = 0;
    if (!getVolNum(conn, volName, volume)) return false;
    // The object's own type is looked up, so any kind of object can be named, not only users.
    const std::uint32_t id = kavel::getObjNumber(conn, objectName, kavel::getObjType(conn, objectName));
    if (id == 0) return false;
    nuint32 limitBlocks = 0, usedBlocks = 0;
    if (!files::errors.record(fn(conn, static_cast<nuint8>(volume), id, &limitBlocks, &usedBlocks))) return false;
    // Blocks of 4096 bytes, counted in 32 bits as the server does; the largest count means no restriction.
    inUse = static_cast<std::int32_t>(usedBlocks * nwrec::BLOCK_SIZE);
    const auto limit = static_cast<std::int32_t>(limitBlocks);
    restriction = limit < 0x7FFFFFFF ? static_cast<std::int32_t>(limitBlocks * nwrec::BLOCK_SIZE) : -1;
    return true;
}

bool setObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& userName,
                            std::int32_t limitBytes) {
    auto* fn = NWSetObjectVolSpaceLimit.get();
    if (!fn) return false;
    conn = files::errors.conn(conn);
    // The user is looked up before the volume. Either failing returns false, and the negative
    // check below runs only after both succeed.
    const std::uint32_t id = kavel::getObjNumber(conn, userName, kUserType);
    std::uint16_t volume = 0;
    if (!getVolNum(conn, volName, volume) || id == 0) return false;
    // A negative limit would reach the server as an enormous one.
    if (limitBytes < 0) {
        files::errors.report(static_cast<std::int32_t>(nwerr::INVALID_PARAMETER));
        return false;
    }
    // Bytes become whole 4096-byte blocks, rounded down: 10000 bytes give 2 blocks, and anything
    // below 4096 gives 0.
    return files::errors.record(fn(conn, volume, id, static_cast<nuint32>(limitBytes / 4096)));
}

bool removeObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& userName) {
    auto* fn = NWRemoveObjectDiskRestrictions.get();
    if (!fn) return false;
    conn = files::errors.conn(conn);
    const std::uint32_t id = kavel::getObjNumber(conn, userName, kUserType);
    std::uint16_t volume = 0;
    if (!getVolNum(conn, volName, volume) || id == 0) return false;
    // The volume number is narrowed to a byte for this call.
    return files::errors.record(fn(conn, static_cast<nuint8>(volume), id));
}

}  // namespace NWServer
