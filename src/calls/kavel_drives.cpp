// Unit kavel: drives, mapping, paths, file copy and open files.
#include <cstring>
#include <limits>

#include <kavel/calls/kavel.h>
#include <kavel/calls/kavel_private.h>
#include <kavel/client/control_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/framework/dialogs.h>
#include <kavel/platform/redirector.h>
#include <kavel/platform/winapi.h>
#include <kavel/tools/Nwtools.h>

namespace kavel {

namespace cells {
inline KAVEL_CELL(NWParseNetWarePath);
inline KAVEL_CELL(NWSetDriveBase);
inline KAVEL_CELL(NWDeleteDriveBase);
inline KAVEL_CELL(NWGetFirstDrive);
inline KAVEL_CELL(NWGetDriveStatus);
inline KAVEL_CELL(NWParsePath);
inline KAVEL_CELL(NWGetVolumeNumber);
inline KAVEL_CELL(NWGetVolumeName);
inline KAVEL_CELL(NWConvertFileHandle);
inline KAVEL_CELL(NWFileServerFileCopy);
inline KAVEL_CELL(NWScanOpenFilesByConn2);
inline KAVEL_CELL(NWIntScanDirectoryInformation2);
inline KAVEL_CELL(NWScanConnectionsUsingFile);
}  // namespace cells

namespace {

using Path = nwbuf::Text<nwrec::PATH_SIZE>;
using PathBuffer = char[nwrec::PATH_SIZE];

// Drive number 1 (A) to 26 (Z) of a letter in either case; 0 for anything else.
nuint16 driveNumber(char letter) {
    // 'c' is upper-cased to 'C' and gives FIRST_DRIVE + 2; digits and punctuation give 0.
    const char upper = UpCase(letter);
    if (upper < 'A' || upper > 'Z') return 0;
    return static_cast<nuint16>(upper - 'A' + nwrec::FIRST_DRIVE);
}

char driveLetter(nuint16 number) {
    // The inverse of driveNumber; numbers outside FIRST_DRIVE to LAST_DRIVE give 0, which callers
    // read as no drive.
    if (number < nwrec::FIRST_DRIVE || number > nwrec::LAST_DRIVE) return 0;
    return static_cast<char>('A' + number - nwrec::FIRST_DRIVE);
}

// What NWGetDriveStatus says about one drive. Every buffer is as large as any path the client gives, so a
// long mapping is neither cut nor written past its buffer.
struct DriveStatus {
    // 0 marks a free letter for getNextNetDrive and mapShow; getMapInfo accepts only values from
    // DRIVE_NETWORK up.
    nuint16 status = 0;
    NWCONN_HANDLE conn = 0;
    PathBuffer root = {};
    PathBuffer relative = {};
    PathBuffer full = {};
};

// Paths are asked for in NetWare format, and the outcome's code goes through errors.record.
bool readDriveStatus(nwclient::NWGetDriveStatus_t* fn, nuint16 number, DriveStatus& drive) {
    return errors.record(fn(number, nwrec::PATH_FORMAT_NETWARE, &drive.status, &drive.conn, drive.root, drive.relative,
                     drive.full));
}

std::string cut(std::string text, std::size_t limit) {
    // cut("ABCDEF", 4) gives "ABCD"; shorter text is returned unchanged.
    if (text.size() > limit) text.resize(limit);
    return text;
}

// While a local copy runs the source may have its read-only attribute cleared; it is set again however the
// copy ends.
class ReadOnlyLifted {
public:
    // FileGetAttr gives a negative value on failure, so an unreadable path is neither changed nor
    // restored.
    explicit ReadOnlyLifted(const std::string& path) : path_(path) {
        attributes_ = FileGetAttr(path_);
        // Lifted only when the file is read-only and clearing that bit succeeded; only then does
        // the destructor write the original attributes back.
        lifted_ = attributes_ >= 0 && (attributes_ & faReadOnly) != 0 &&
                  FileSetAttr(path_, attributes_ & ~faReadOnly) == 0;
    }
    ~ReadOnlyLifted() {
        if (lifted_) FileSetAttr(path_, attributes_);
    }
    ReadOnlyLifted(const ReadOnlyLifted&) = delete;
    ReadOnlyLifted& operator=(const ReadOnlyLifted&) = delete;

private:
    std::string path_;
    int attributes_ = -1;
    bool lifted_ = false;
};

// A host file handle closed whatever happens.
class OpenFile {
public:
    explicit OpenFile(int handle) : handle_(handle) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return handle_; }
    // Setting -1 after closing lets close be called early, and the destructor then does nothing.
    void close() {
        if (handle_ >= 0) FileClose(handle_);
        handle_ = -1;
    }

private:
    int handle_;
};

constexpr std::int32_t kCopyBlock = 2048;

// Copies source to dest through this workstation; EInOutError when a file cannot be opened, read or written.
bool localCopy(const std::string& source, const std::string& dest) {
    // The steps run in order: read-only lifted, destination deleted, source opened and its date
    // taken, destination created, blocks copied, date set and file closed; the read-only attribute
    // returns when readOnly leaves scope, on throws too.
    const ReadOnlyLifted readOnly(source);
    // The deletion's result is not checked, so a destination that does not exist yet is fine.
    winapi::DeleteFileA(dest.c_str());
    OpenFile in(FileOpen(source, fmOpenRead | fmShareDenyNone));
    if (in.get() < 0) throw EInOutError("cannot open " + source);
    const std::int32_t date = FileGetDate(in.get());
    OpenFile out(FileCreate(dest));
    if (out.get() < 0) throw EInOutError("cannot create " + dest);
    char block[kCopyBlock];
    for (;;) {
        // Reads at most 2048 bytes at a time, and 0 means the end of the source.
        const std::int32_t got = FileRead(in.get(), block, kCopyBlock);
        if (got < 0) throw EInOutError("cannot read " + source);
        if (got == 0) break;
        const std::int32_t put = FileWrite(out.get(), block, got);
        if (put < 0) throw EInOutError("cannot write " + dest);
        if (put < got) break;
    }
    // The source's date is carried over only when it read as positive.
    if (date > 0) FileSetDate(out.get(), date);
    out.close();
    // The result is whether the destination exists after closing.
    return FileExists(dest);
}

}  // namespace

// Maps the drive letter to the NetWare path: the path is parsed to a connection, directory handle
// and relative path, any old mapping of the letter is removed, and the new base is set.
bool map(char drive, const std::string& path) {
    auto parse = cells::NWParseNetWarePath.get();
    auto setBase = cells::NWSetDriveBase.get();
    if (!parse || !setBase) return false;
    const nuint16 number = driveNumber(drive);
    // A bad letter or a blank path fails before any client call.
    if (number == 0 || Trim(path).empty()) return false;

    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    PathBuffer relative = {};
    if (!errors.quiet(parse(Path(UpperCase(path)), &conn, &dirHandle, relative))) return false;
    // A letter that was not mapped is fine: the new mapping takes it either way.
    mapDelete(std::string(1, drive));
    return errors.quiet(setBase(number, conn, dirHandle, relative, nwrec::DRIVE_SCOPE));
}

bool mapDelete(const std::string& drive) {
    auto deleteBase = cells::NWDeleteDriveBase.get();
    if (!deleteBase || drive.empty()) return false;
    // Only the first character counts, so "G" and "G:" both remove the mapping of G.
    const nuint16 number = driveNumber(drive.front());
    if (number == 0) return false;
    return errors.record(deleteBase(number, nwrec::DRIVE_SCOPE));
}

// Gives 0 when the client lacks the call, the call fails, or the number is outside the drive
// range.
char getFirstNetDrive() {
    auto firstDrive = cells::NWGetFirstDrive.get();
    if (!firstDrive) return 0;
    nuint16 number = 0;
    if (!errors.record(firstDrive(&number))) return 0;
    return driveLetter(number);
}

// Returns the first free letter (status 0) from the first network drive up to Z, skipping letters
// whose status cannot be read.
char getNextNetDrive() {
    auto driveStatus = cells::NWGetDriveStatus.get();
    if (!driveStatus) return 0;
    const char first = getFirstNetDrive();
    if (first == 0) return 0;
    for (nuint16 number = driveNumber(first); number <= nwrec::LAST_DRIVE; ++number) {
        DriveStatus drive;
        if (readDriveStatus(driveStatus, number, drive) && drive.status == 0) return driveLetter(number);
    }
    return 0;
}

// Fills info for a network drive only; an unreadable letter or a status below DRIVE_NETWORK gives
// false and leaves info unchanged.
bool getMapInfo(char drive, TNWDriveInfo& info) {
    auto driveStatus = cells::NWGetDriveStatus.get();
    if (!driveStatus) return false;
    const nuint16 number = driveNumber(drive);
    if (number == 0) return false;
    DriveStatus status;
    if (!readDriveStatus(driveStatus, number, status)) return false;
    if (status.status < nwrec::DRIVE_NETWORK) return false;
    info.connHandle = status.conn;
    // The server name is cut to 40 characters and the full path to 128.
    info.serverName = cut(getServerName(status.conn), 40);
    info.fullPath = cut(nwbuf::get(status.full), 128);
    info.status = status.status;
    return true;
}

// Gives one line for each letter A to Z whose status can be read; letters the client refuses are
// left out.
TStringList mapShow() {
    TStringList lines;
    auto driveStatus = cells::NWGetDriveStatus.get();
    if (!driveStatus) return lines;
    // Without a known first network drive every free letter counts as one for the network.
    const char firstLetter = getFirstNetDrive();
    const nuint16 first = firstLetter ? driveNumber(firstLetter) : 0;
    for (nuint16 number = nwrec::FIRST_DRIVE; number <= nwrec::LAST_DRIVE; ++number) {
        DriveStatus drive;
        if (!readDriveStatus(driveStatus, number, drive)) continue;
        const std::string letter(1, driveLetter(number));
        // The tests run in this order, so a free letter at or above the first network drive shows
        // as free before any bits are checked, and the CD-ROM bit wins over the local bits; a
        // network line is the server name, "//" and the drive's root path.
        if (number >= first && drive.status == 0)
            lines.add(letter + ":  [Free Net Device]");
        else if (drive.status & nwrec::DRIVE_CDROM)
            lines.add(letter + ":  [CD-ROM Drive]");
        else if (drive.status & (nwrec::DRIVE_LOCAL | nwrec::DRIVE_LOCAL_OTHER))
            lines.add(letter + ":  [Local Device]");
        else if (drive.status & nwrec::DRIVE_NETWORK)
            lines.add(letter + ":  " + getServerName(drive.conn) + "//" + nwbuf::get(drive.root));
        else
            lines.add(letter + ":  [Unknown]");
    }
    return lines;
}

// Converts a Win32 handle and returns the first two bytes of the NetWare handle, or 0 when the
// call is missing or fails.
std::uint16_t convertLocalFileHandle(std::uint32_t handle) {
    auto convert = cells::NWConvertFileHandle.get();
    if (!convert) return 0;
    nuint8 netwareHandle[nwrec::NETWARE_HANDLE_SIZE] = {};
    NWCONN_HANDLE conn = 0;
    if (!errors.record(convert(handle, nwrec::HANDLE_TYPE_WIN32, netwareHandle, &conn))) return 0;
    return nwbuf::readAt<std::uint16_t>(netwareHandle, 0);
}

// Splits a path into server, volume and directory.
bool getPathInfo(const std::string& path, TNWPathParts& info) {
    auto parsePath = cells::NWParsePath.get();
    if (!parsePath) return false;
    // Cleared before any check, so every false after this point leaves info empty.
    info = TNWPathParts{};
    if (Trim(path).empty()) return false;
    NameBuffer server = {};
    NWCONN_HANDLE conn = 0;
    PathBuffer volume = {};
    PathBuffer directory = {};
    if (!errors.record(parsePath(Path(UpperCase(path)), server, &conn, volume, directory))) return false;
    info.connHandle = conn;
    // The server name is cut to 40 characters, the volume and directory to 128.
    info.serverName = cut(nwbuf::get(server), 40);
    info.volumeName = cut(nwbuf::get(volume), 128);
    info.dirPath = cut(nwbuf::get(directory), 128);
    return true;
}

// Parses the path and fills info from the returned full path, whose text before the first ':'
// names the volume: "SYS:PUBLIC\X" gives volume "SYS" and a path made from "PUBLIC\X" through
// setPath.
bool parseNetwarePath(std::uint32_t conn, const std::string& path, TNWPathInfo& info) {
    auto parse = cells::NWParseNetWarePath.get();
    auto volumeNumber = cells::NWGetVolumeNumber.get();
    auto volumeName = cells::NWGetVolumeName.get();
    if (!parse || !volumeNumber || !volumeName) return false;
    if (Trim(path).empty()) return false;
    // The parse writes the connection it resolves into handle, so the later calls use that
    // connection.
    NWCONN_HANDLE handle = errors.conn(conn);
    NWDIR_HANDLE dirHandle = 0;
    PathBuffer returned = {};
    if (!errors.quiet(parse(Path(UpperCase(path)), &handle, &dirHandle, returned))) return false;

    const std::string full = nwbuf::get(returned);
    const std::string volume = Nwtools::strExtract(full, ':', 1);
    // Both only complete the record; a volume the server cannot name leaves its fields empty.
    nuint16 number = 0;
    errors.quiet(volumeNumber(handle, nwbuf::Text<nwrec::VOLUME_NAME_SIZE>(volume), &number));
    char name[nwrec::OBJECT_NAME_SIZE] = {};
    errors.quiet(volumeName(handle, number, name));

    // The volume name as the server gives it, with ':' added, or ":" alone when the volume could
    // not be named.
    info.volumeName = nwbuf::get(name) + ":";
    info.connHandle = handle;
    info.serverName = getServerName(handle);
    // Only the low 8 bits of the volume number are kept.
    info.volumeNumber = static_cast<std::uint8_t>(number);
    info.dirHandle = dirHandle;
    info.fullPath = full;
    info.path = Nwtools::setPath(Nwtools::strExtract(full, ':', 2));
    return true;
}

// Has the server copy the file; false when the source is not on a NetWare volume, both names are
// the same file, a handle cannot be opened, or the copy falls short.
bool _nwCopy(const std::string& source, const std::string& dest) {
    auto serverCopy = cells::NWFileServerFileCopy.get();
    if (!serverCopy) return false;
    // Only a source on a NetWare volume can be copied by its server.
    TNWPathParts parts;
    TNWPathInfo where;
    if (!getPathInfo(source, parts) || !parseNetwarePath(parts.connHandle, source, where)) return false;
    // Creating the destination would empty the source when both are the same file.
    if (winapi::sameFile(source, dest)) return false;

    OpenFile in(FileOpen(source, fmOpenRead | fmShareDenyNone));
    if (in.get() <= 0) return false;
    OpenFile out(FileCreate(dest));
    if (out.get() < 0) return false;
    // Seek origin 2 is the end, which gives the size; the file is then put back at offset 0.
    const std::int64_t size = FileSeek(in.get(), 0, 2);
    FileSeek(in.get(), 0, 0);
    // The server copies at most what a 32-bit count can say; larger files go through the workstation.
    if (size < 0 || size > std::numeric_limits<nuint32>::max()) return false;
    nuint32 copied = 0;
    // Both host handles go to the server call as 32-bit numbers, with offsets 0 and the whole size
    // as the count.
    const NWCCODE code = serverCopy(static_cast<nuint32>(in.get()), static_cast<nuint32>(out.get()), 0, 0,
                                    static_cast<nuint32>(size), &copied);
    // Closed before the result is checked.
    in.close();
    out.close();
    // Success needs the call to succeed and to report at least size bytes copied, so 5000 wanted
    // and 4096 copied gives false.
    return errors.record(code) && copied >= size;
}

// Tries the server copy first and falls back to copying through the workstation, showing the
// hourglass cursor for the whole call.
bool nCopy(const std::string& source, const std::string& dest) {
    const TCursorScope hourGlass(crHourGlass);
    if (Trim(source).empty() || Trim(dest).empty()) return false;
    // A server copy counts only when the destination exists afterwards.
    if (_nwCopy(source, dest) && FileExists(dest)) return true;
    // Nothing to copy: the destination stays as it was. A copy onto the source itself would destroy it.
    if (!FileExists(source) || winapi::sameFile(source, dest)) return false;
    // localCopy can throw EInOutError, so nCopy can end with that exception instead of returning.
    return localCopy(source, dest);
}

// Lists each file the connection has open, with its lock type byte as the object.
TStringList getConnOpenFiles(std::uint32_t conn, std::uint16_t connNumber) {
    TStringList lines;
    auto scan = cells::NWScanOpenFilesByConn2.get();
    auto dirInfo = cells::NWIntScanDirectoryInformation2.get();
    if (!scan || !dirInfo) return lines;
    conn = errors.conn(conn);
    nuint32 iterator = 0;
    for (;;) {
        nuint8 control[nwrec::OPEN_FILE_CONTROL_SIZE] = {};
        nuint8 file[nwrec::OPEN_FILE_SIZE] = {};
        const nuint32 before = iterator;
        // The scan ends only with a refused call, whose code errors.record keeps.
        if (!errors.record(scan(conn, connNumber, &iterator, control, file))) break;

        const std::string name = nwbuf::get(file + nwrec::OPEN_FILE_NAME, nwrec::OPEN_FILE_NAME_SIZE);
        nuint8 sequence[nwrec::DIR_SEQUENCE_SIZE] = {};
        char entry[nwrec::DIR_NAME_SIZE] = {};
        nuint32 dateTime = 0;
        NWOBJ_ID owner = 0;
        nuint8 rights = 0;
        // The record's directory handle byte and the name are used to look up the entry; when that
        // fails, the name is listed alone.
        const bool described = errors.quiet(dirInfo(conn, file[nwrec::OPEN_FILE_DIR_HANDLE], Path(name), sequence, entry,
                                             &dateTime, &owner, &rights, 0));
        // A described file is shown as name, a backslash and the entry name.
        lines.addObject(described ? name + "\\" + nwbuf::get(entry) : name, file[nwrec::OPEN_FILE_LOCK_TYPE]);
        // A client that does not move on would repeat the same file for ever.
        if (iterator == before) break;
    }
    return lines;
}

// Lists the connections that have the file open, each as "[number]   name" with its number as the
// object.
TStringList getOpenFileUsers(std::uint32_t conn, const std::string& fileName) {
    TStringList lines;
    auto parse = cells::NWParseNetWarePath.get();
    auto scan = cells::NWScanConnectionsUsingFile.get();
    auto information = cells::NWGetConnectionInformation.get();
    if (!parse || !scan || !information) return lines;
    const std::string wanted = UpperCase(Nwtools::allTrim(fileName));
    if (wanted.empty()) return lines;
    conn = errors.conn(conn);
    NWDIR_HANDLE dirHandle = 0;
    PathBuffer path = {};
    // The parse replaces conn with the connection that holds the file and gives the directory
    // handle and path the scan needs.
    if (!errors.quiet(parse(Path(wanted), &conn, &dirHandle, path))) return lines;

    nuint32 iterator = 0;
    for (;;) {
        nuint8 usage[nwrec::FILE_USAGE_SIZE] = {};
        nuint8 summary[nwrec::FILE_SUMMARY_SIZE] = {};
        const nuint32 before = iterator;
        if (!errors.record(scan(conn, dirHandle, path, &iterator, usage, summary))) break;
        // A summary that reports no connections adds a single "[0]  None" line and ends the scan.
        if (nwbuf::readAt<nuint16>(summary, nwrec::FILE_SUMMARY_CONN_COUNT) == 0) {
            lines.addObject("[0]  None", 0);
            break;
        }
        const NWCONN_NUM number = nwbuf::readAt<nuint16>(usage, nwrec::FILE_USAGE_CONN_NUMBER);
        NameBuffer name = {};
        NWOBJ_TYPE type = 0;
        NWOBJ_ID id = 0;
        nuint8 loginTime[nwrec::LOGIN_TIME_SIZE] = {};
        // A connection number whose information cannot be read is listed as "[0]  Unknown" with
        // object 0.
        if (errors.record(information(conn, number, name, &type, &id, loginTime)))
            lines.addObject("[" + std::to_string(number) + "]   " + nwbuf::get(name), number);
        else
            lines.addObject("[0]  Unknown", 0);
        // Stops when the iterator does not move, as getConnOpenFiles does.
        if (iterator == before) break;
    }
    return lines;
}

}  // namespace kavel
