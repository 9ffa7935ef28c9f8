// Unit NwProp: login control, accounts, trustee assignments and rights.
#include <cstring>

#include <kavel/bindery/NwProp.h>
#include <kavel/bindery/NwProp_private.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include <kavel/core/nwtypes.h>
#include <kavel/tools/Nwtools.h>

namespace NwProp {

using namespace detail;
using namespace kavel::rtl;

namespace {

// Right bits with the letter and position (0-based) each takes in a rights text.
struct RightLetter {
    // The mask tested against the rights byte; the same bit may appear in more than one entry.
    std::uint8_t bit;
    char letter;
    // An index into the eight-character text rightsText builds, so it must stay below 8.
    std::size_t position;
};
// Access Control fills two positions, S at 0 and A at 7, so a byte with Read and Access Control
// reads "SR-----A". Open has no entry and never shows in the text.
constexpr RightLetter kLetters[] = {
    {nwrec::RIGHT_READ, 'R', 1},   {nwrec::RIGHT_WRITE, 'W', 2},       {nwrec::RIGHT_CREATE, 'C', 3},
    {nwrec::RIGHT_ERASE, 'E', 4},  {nwrec::RIGHT_MODIFY, 'M', 5},      {nwrec::RIGHT_FILE_SCAN, 'F', 6},
    {nwrec::RIGHT_ACCESS_CONTROL, 'S', 0}, {nwrec::RIGHT_ACCESS_CONTROL, 'A', 7},
};

// Supervisor travels in the rights byte as Modify and Access Control together.
constexpr std::uint8_t kSupervisorByte = 0xA0;

// year - 1900 (kept to a byte), month and day of a date.
void putDate(std::uint8_t* out, TDateTime value) {
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    // The year is stored as an offset from 1900, so 1997 gives 97. Years after 2155 do not fit the
    // byte.
    out[0] = static_cast<std::uint8_t>(year - 1900);
    out[1] = static_cast<std::uint8_t>(month);
    out[2] = static_cast<std::uint8_t>(day);
}

// The date of three bytes, when they make one; a year byte of 0 stands for no date.
bool takeDate(const std::uint8_t* in, TDateTime& value) {
    TDateTime date = 0;
    // A year byte of 0 means no date. TryEncodeDate refuses impossible bytes such as a month of
    // 13. In both cases value is left as it was, so a field the caller zeroed stays 0.
    if (in[0] == 0 || !TryEncodeDate(1900 + in[0], in[1], in[2], date)) return false;
    value = date;
    return true;
}

// Reads the high byte first, so bytes 0x01, 0x02 give 258.
std::uint16_t highFirst16(const std::uint8_t* in) { return static_cast<std::uint16_t>(in[0] << 8 | in[1]); }
void putHighFirst16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
}
// Reads the low byte first, so bytes 1, 0, 0, 0 give 1. Four 0xFF bytes give -1 because of the
// signed cast.
std::int32_t lowFirst32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                     static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
}
void putLowFirst32(std::uint8_t* out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Writes the low byte first, the mirror of lowFirst32.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A NetWare path taken apart by the client: its connection, directory handle and the path relative to it.
struct ParsedPath {
    // Set before the parse as the connection to start from; the parse puts back the connection it
    // chose.
    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    // Zeroed so that the relative path reads empty when a parse fails and writes nothing.
    char relative[nwrec::PATH_SIZE] = {};
};

// The volume and server a path lies on, as far as the trustee scans need them.
// Unit kavel's parseNetwarePath will give the volume's number too; until it does, the trustee scan finds the
// volume by the name its paths begin with.
struct PathPlace {
    // The name of the connection the parse chose, which may differ from the one the caller passed.
    std::string serverName;
    std::string volumeName;  // without ":"
};

}  // namespace

// ---- conversions

std::uint8_t rightsByte(const TNWTrusteeRights& r) {
    // Supervisor starts the byte at kSupervisorByte and each other flag ORs its own bit in. A
    // record with Supervisor set therefore carries those bits even when the matching single flags
    // are false.
    std::uint8_t byte = r.Supervisor ? kSupervisorByte : 0;
    if (r.Read) byte |= nwrec::RIGHT_READ;
    if (r.Open) byte |= nwrec::RIGHT_OPEN;
    if (r.Write) byte |= nwrec::RIGHT_WRITE;
    if (r.Create) byte |= nwrec::RIGHT_CREATE;
    if (r.Erase) byte |= nwrec::RIGHT_ERASE;
    if (r.Modify) byte |= nwrec::RIGHT_MODIFY;
    if (r.FileScan) byte |= nwrec::RIGHT_FILE_SCAN;
    if (r.AccessControl) byte |= nwrec::RIGHT_ACCESS_CONTROL;
    return byte;
}

namespace {
// Positions 1 to 8 of the record from a rights mask; Supervisor is the caller's business.
void takeRights(std::uint16_t bits, TNWTrusteeRights& r) {
    // bits is 16 wide so it takes both the rights byte and the mask from the effective-rights
    // call. Each flag is true when its bit is set. Supervisor is left as the caller had it.
    r.Read = bits & nwrec::RIGHT_READ;
    r.Open = bits & nwrec::RIGHT_OPEN;
    r.Write = bits & nwrec::RIGHT_WRITE;
    r.Create = bits & nwrec::RIGHT_CREATE;
    r.Erase = bits & nwrec::RIGHT_ERASE;
    r.Modify = bits & nwrec::RIGHT_MODIFY;
    r.FileScan = bits & nwrec::RIGHT_FILE_SCAN;
    r.AccessControl = bits & nwrec::RIGHT_ACCESS_CONTROL;
}
}  // namespace

TNWTrusteeRights rightsFromByte(std::uint8_t bits) {
    TNWTrusteeRights r;
    takeRights(bits, r);
    // Supervisor is read back from the Access Control bit, so any byte carrying Access Control
    // comes back with Supervisor true.
    r.Supervisor = bits & nwrec::RIGHT_ACCESS_CONTROL;
    return r;
}

std::string rightsText(std::uint8_t bits) {
    // Eight '-' marks; a set bit replaces the mark at its entry's position.
    std::string text(8, '-');
    for (const RightLetter& l : kLetters)
        if (bits & l.bit) text[l.position] = l.letter;
    return text;
}

void encodeLoginControl(const TNWLoginControl& c, std::uint8_t (&s)[nwrec::LOGIN_CONTROL_SIZE]) {
    // Zeroing first leaves every date not written with a year byte of 0, and every other field not
    // written as 0.
    std::memset(s, 0, sizeof s);
    // Every half hour of the week allowed: writing the property lifts any time restriction.
    std::memset(s + nwrec::LC_TIME_MAP, 0xFF, nwrec::LC_TIME_MAP_SIZE);
    // No expiry date is a year byte of 0, as the server and getLoginControl read it; the date of 0 itself
    // would otherwise arrive as 30 December 2155.
    if (c.AccountExpires > 0) putDate(s + nwrec::LC_ACCOUNT_EXPIRES, c.AccountExpires);
    s[nwrec::LC_ACCOUNT_DISABLED] = c.AccountDisabled ? 1 : 0;
    if (c.PasswordExpires > 0) putDate(s + nwrec::LC_PASSWORD_EXPIRES, c.PasswordExpires);
    s[nwrec::LC_GRACE_LOGINS] = c.GraceLogins;
    // Stored high byte first, so an interval of 40 becomes 0x00, 0x28.
    putHighFirst16(s + nwrec::LC_PASSWORD_INTERVAL, c.PasswordInterval);
    s[nwrec::LC_GRACE_RESET] = c.GraceReset;
    s[nwrec::LC_MIN_PASSWORD] = c.MinPasswordLength;
    putHighFirst16(s + nwrec::LC_MAX_CONNECTIONS, c.MaxConnections);
    // The last login takes six bytes: three of date, then hour, minute and second. Milliseconds
    // are dropped.
    if (c.LastLogin > 0) {
        std::uint8_t* t = s + nwrec::LC_LAST_LOGIN;
        putDate(t, c.LastLogin);
        std::uint16_t hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(c.LastLogin, hour, minute, second, msec);
        t[3] = static_cast<std::uint8_t>(hour);
        t[4] = static_cast<std::uint8_t>(minute);
        t[5] = static_cast<std::uint8_t>(second);
    }
    s[nwrec::LC_RESTRICTION_FLAGS] = c.RestrictionFlags;
    // The 32-bit fields go low byte first, unlike the 16-bit ones.
    putLowFirst32(s + nwrec::LC_MAX_DISK_BLOCKS, c.MaxDiskBlocks);
    putHighFirst16(s + nwrec::LC_BAD_LOGIN_COUNT, c.BadLoginCount);
    putLowFirst32(s + nwrec::LC_NEXT_RESET, c.NextResetValue);
}

void decodeLoginControl(const std::uint8_t (&s)[nwrec::LOGIN_CONTROL_SIZE], TNWLoginControl& c) {
    // The date fields are only overwritten when the bytes make a date, so a missing date keeps the
    // caller's value.
    takeDate(s + nwrec::LC_ACCOUNT_EXPIRES, c.AccountExpires);
    takeDate(s + nwrec::LC_PASSWORD_EXPIRES, c.PasswordExpires);
    const std::uint8_t* t = s + nwrec::LC_LAST_LOGIN;
    TDateTime date = 0, time = 0;
    // LastLogin is set only when both the date and the time bytes are valid; the time of day is
    // added to the date.
    if (takeDate(t, date) && TryEncodeTime(t[3], t[4], t[5], 0, time)) c.LastLogin = date + time;
    // Only the value 1 reads as disabled; any other byte reads as enabled.
    c.AccountDisabled = s[nwrec::LC_ACCOUNT_DISABLED] == 1;
    c.GraceLogins = s[nwrec::LC_GRACE_LOGINS];
    c.PasswordInterval = highFirst16(s + nwrec::LC_PASSWORD_INTERVAL);
    c.GraceReset = s[nwrec::LC_GRACE_RESET];
    c.MinPasswordLength = s[nwrec::LC_MIN_PASSWORD];
    c.MaxConnections = highFirst16(s + nwrec::LC_MAX_CONNECTIONS);
    c.RestrictionFlags = s[nwrec::LC_RESTRICTION_FLAGS];
    c.MaxDiskBlocks = lowFirst32(s + nwrec::LC_MAX_DISK_BLOCKS);
    c.BadLoginCount = highFirst16(s + nwrec::LC_BAD_LOGIN_COUNT);
    c.NextResetValue = lowFirst32(s + nwrec::LC_NEXT_RESET);
}

// ---- login control and accounts

bool setLoginControl(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                     const TNWLoginControl& control) {
    // get() gives null when the client lacks the entry point; the call then fails without
    // recording a code.
    auto* write = cells::NWWritePropertyValue.get();
    if (!write) return false;
    // No initialiser is needed, because encodeLoginControl clears the whole segment.
    std::uint8_t segment[nwrec::LOGIN_CONTROL_SIZE];
    encodeLoginControl(control, segment);
    // errors.conn turns 0 into the primary connection. record keeps the completion code, and its
    // result is this function's success.
    return errors.record(write(errors.conn(conn), ObjectName(normalised(objectName)), objectType, PropertyName("LOGIN_CONTROL"),
                        1, segment, 0));
}

bool getLoginControl(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                     TNWLoginControl& control) {
    auto* readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return false;
    // Zeroed so that bytes the read does not fill decode as no date.
    std::uint8_t segment[nwrec::LOGIN_CONTROL_SIZE] = {};
    nuint8 more = 0, flags = 0;
    if (!errors.record(readValue(errors.conn(conn), ObjectName(UpperCase(objectName)), objectType, PropertyName("LOGIN_CONTROL"),
                          1, segment, &more, &flags)))
        return false;
    // Decoding happens only after a successful read; on failure control is untouched.
    decodeLoginControl(segment, control);
    return true;
}

bool getAccountStatus(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                      TNWAccountStatus& status) {
    auto* account = cells::NWGetAccountStatus.get();
    if (!account) return false;
    std::int32_t balance = 0, limit = 0;
    std::uint8_t holds[nwrec::ACCOUNT_HOLDS_SIZE] = {};
    // The holds are read but not returned.
    if (!errors.record(account(conn, objectType, ObjectName(objectName), &balance, &limit, holds))) return false;
    // status is assigned only on success.
    status = {balance, limit};
    return true;
}

// canRead and canWrite keep the caller's values when an entry point is missing or the access level
// cannot be read.
void compareObjectAccessRights(std::uint32_t conn, const std::string& objectName, bool& canRead, bool& canWrite) {
    auto* accessLevel = cells::NWGetBinderyAccessLevel.get();
    auto* scan = cells::NWScanObject.get();
    if (!accessLevel || !scan) return;
    conn = errors.conn(conn);
    nuint8 level = 0;
    NWOBJ_ID self = 0;
    // level is the caller's own bindery access level on this connection.
    if (!errors.record(accessLevel(conn, &level, &self))) return;

    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    NWOBJ_ID id = 0xFFFFFFFF;
    char name[nwrec::OBJECT_NAME_SIZE] = {};
    NWOBJ_TYPE foundType = 0;
    nuint8 properties = 0, flags = 0, security = 0;
    // An object the scan cannot see asks nothing of the caller.
    if (!errors.quiet(scan(conn, ObjectName(normalised(objectName)), type, &id, name, &foundType, &properties, &flags,
                    &security)))
        security = 0;
    // Each flag holds when the caller's level ranks at least as high as the object's, as
    // securityReadLevel and securityWriteLevel rank them.
    canRead = securityReadLevel(level) >= securityReadLevel(security);
    canWrite = securityWriteLevel(level) >= securityWriteLevel(security);
}

// ---- trustees and rights

TStringList getTrusteeList(std::uint32_t conn, const std::string& objectName) {
    TStringList list;
    auto* scan = cells::NWScanObjectTrusteePaths.get();
    if (!scan) return list;
    conn = errors.conn(conn);
    nuint16 sequence = nwrec::TRUSTEE_SCAN_START;
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    const NWOBJ_ID id = kavel::getObjNumber(conn, normalised(objectName), type);
    // The server name is cut to OBJECT_NAME_SIZE characters before it prefixes each entry.
    const std::string server = kavel::getServerName(conn).substr(0, nwrec::OBJECT_NAME_SIZE);
    // Objects other than users and groups give an empty list.
    if (type != nwtypes::OT_USER && type != nwtypes::OT_USER_GROUP) return list;

    // Each volume is scanned until the scan fails or returns a path shorter than two characters.
    for (std::uint16_t volume = 0; volume < nwrec::MAX_VOLUMES; ++volume) {
        for (;;) {
            nuint8 rights = 0;
            char path[nwrec::TRUSTEE_PATH_SIZE] = {};
            if (!errors.quiet(scan(conn, id, volume, &sequence, &rights, path))) break;
            const std::string text = nwbuf::get(path);
            if (text.size() < 2) break;
            // An entry with Read, Write, Create, Erase, Modify and File Scan reads "SRV/SYS:HOME
            // [-RWCEMF-]".
            list.add(server + "/" + text + "    [" + rightsText(rights) + "]");
        }
    }
    return list;
}

namespace {

// Takes a path apart with the client, as unit kavel's parseNetwarePath will once it exists; false when the
// client cannot place the path.
bool placePath(std::uint32_t conn, const std::string& path, PathPlace& place) {
    auto* parse = cells::NWParseNetWarePath.get();
    if (!parse) return false;
    ParsedPath parsed;
    // The caller's connection is the one the parse starts from.
    parsed.conn = conn;
    if (!errors.quiet(parse(PathText(UpperCase(path)), &parsed.conn, &parsed.dirHandle, parsed.relative))) return false;
    const std::string full = nwbuf::get(parsed.relative);
    // Only a path the client resolves to a volume-qualified form (one containing ':') is placed.
    if (full.find(':') == std::string::npos) return false;
    place.serverName = kavel::getServerName(parsed.conn);
    // volumeName becomes the prefix, with ":" added back, that getObjectDirRights looks for at the
    // start of trustee paths.
    place.volumeName = Nwtools::strExtract(full, ':', 1);
    return true;
}

// needle occurs in haystack and ends where a path component ends, so SYS:A does not cover SYS:AB.
bool coversPath(const std::string& haystack, const std::string& needle) {
    // Every occurrence is tried, not only the first, until one ends at a component boundary.
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        // For needle "SYS:A", haystack "SRV/SYS:AB" ends on 'B' and fails, while "SRV/SYS:A\B"
        // ends on '\' and matches. A needle ending in '\' or ':' is already at a boundary, so
        // "SYS:" covers every path on that volume.
        if (end == haystack.size() || haystack[end] == '\\' || needle.back() == '\\' || needle.back() == ':')
            return true;
    }
    return false;
}

}  // namespace

bool getObjectDirRights(std::uint32_t conn, const std::string& objectName, const std::string& path,
                        TNWTrusteeRights& rights) {
    auto* scan = cells::NWScanObjectTrusteePaths.get();
    if (!scan) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    const NWOBJ_ID id = kavel::getObjNumber(conn, normalised(objectName), type);
    PathPlace place;
    if (!placePath(conn, path, place)) return false;

    // Trustee paths are searched for inside this text, which is laid out as server/path the way
    // getTrusteeList prints entries.
    const std::string haystack = place.serverName + "/" + path;
    const std::string volumePrefix = place.volumeName + ":";
    for (std::uint16_t volume = 0; volume < nwrec::MAX_VOLUMES; ++volume) {
        // The scan sequence restarts for each volume.
        nuint16 sequence = nwrec::TRUSTEE_SCAN_START;
        for (bool first = true;; first = false) {
            nuint8 bits = 0;
            char buffer[nwrec::TRUSTEE_PATH_SIZE] = {};
            nwbuf::put(buffer, sizeof buffer, path);
            if (!errors.quiet(scan(conn, id, volume, &sequence, &bits, buffer))) break;
            const std::string found = UpperCase(nwbuf::get(buffer));
            if (found.size() < 2) break;
            // Every path of a volume begins with its name: one look tells whether this is the path's volume.
            if (first && !found.starts_with(volumePrefix)) break;
            // The first entry the scan returns that covers the path decides. The scan's order
            // therefore picks between a directory and its parents.
            if (coversPath(haystack, found)) {
                rights = rightsFromByte(bits);
                return true;
            }
        }
    }
    // No covering entry: false, and rights are untouched.
    return false;
}

// The connection argument is unused. parsed.conn starts at 0 and the parse sets it.
bool getEffectiveRights(std::uint32_t, const std::string& path, TNWTrusteeRights& rights) {
    auto* parse = cells::NWParseNetWarePath.get();
    auto* effective = cells::NWGetEffectiveRights.get();
    if (!parse || !effective) return false;
    ParsedPath parsed;
    // The parse picks the connection; when it fails, the rights call reports why.
    errors.quiet(parse(PathText(UpperCase(path)), &parsed.conn, &parsed.dirHandle, parsed.relative));
    nuint16 bits = 0;
    // On failure rights stay as they were. On success Supervisor is not touched, because
    // takeRights leaves it alone.
    if (!errors.quiet(effective(parsed.conn, parsed.dirHandle, parsed.relative, &bits))) return false;
    takeRights(bits, rights);
    return true;
}

bool modifyTrusteeRights(std::uint32_t conn, const std::string& objectName, const std::string& volume,
                         const std::string& path, const TNWTrusteeRights& rights) {
    auto* add = cells::NWAddTrusteeToDirectory.get();
    if (!add) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    const NWOBJ_ID id = kavel::getObjNumber(conn, normalised(objectName), type);
    // The volume name is normalised and the path upper-cased before they are joined. Directory
    // handle 0 in the call makes this joined text the whole path.
    const std::string full = normalised(volume) + Nwtools::setPath(UpperCase(path));
    return errors.record(add(conn, 0, PathText(full), id, rightsByte(rights)));
}

bool deleteTrusteeRight(std::uint32_t conn, const std::string& objectName, const std::string& volume,
                        const std::string& pathLine) {
    auto* parse = cells::NWParseNetWarePath.get();
    auto* remove = cells::NWDeleteTrusteeFromDirectory.get();
    if (!parse || !remove) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    const NWOBJ_ID id = kavel::getObjNumber(conn, normalised(objectName), type);
    // Only the field strExtract picks out of pathLine at ' ' is appended to the volume.
    const std::string full = normalised(volume) + UpperCase(Nwtools::strExtract(pathLine, ' ', 1));
    ParsedPath parsed;
    parsed.conn = conn;
    // The parse's code is recorded here, so a path that does not resolve fails with its own code.
    if (!errors.record(parse(PathText(full), &parsed.conn, &parsed.dirHandle, parsed.relative))) return false;
    return errors.record(remove(parsed.conn, parsed.dirHandle, parsed.relative, id));
}

bool addTrusteeToFile(std::uint32_t conn, const std::string& path, const std::string& objectName,
                      const TNWTrusteeRights& rights) {
    auto* parse = cells::NWParseNetWarePath.get();
    auto* add = cells::NWAddTrustee.get();
    if (!parse || !add) return false;
    ParsedPath parsed;
    parsed.conn = errors.conn(conn);
    if (!errors.record(parse(PathText(UpperCase(path)), &parsed.conn, &parsed.dirHandle, parsed.relative))) return false;
    // The object is always looked up as a user, on the connection the parse chose.
    const NWOBJ_ID id = kavel::getObjNumber(parsed.conn, normalised(objectName), nwtypes::OT_USER);
    return errors.record(add(parsed.conn, parsed.dirHandle, parsed.relative, id, rightsByte(rights)));
}

bool getObjectEffectiveRights(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                              const std::string& path, std::uint16_t& rights) {
    auto* parse = cells::NWParseNetWarePath.get();
    auto* effective = cells::NWGetObjectEffectiveRights.get();
    if (!parse || !effective) return false;
    ParsedPath parsed;
    parsed.conn = errors.conn(conn);
    if (!errors.record(parse(PathText(UpperCase(path)), &parsed.conn, &parsed.dirHandle, parsed.relative))) return false;
    const NWOBJ_ID id = kavel::getObjNumber(parsed.conn, normalised(objectName), objectType);
    nuint16 bits = 0;
    if (!errors.record(effective(parsed.conn, id, parsed.dirHandle, parsed.relative, &bits))) return false;
    // The raw 16-bit mask is returned unconverted; rights stay untouched on any failure.
    rights = bits;
    return true;
}

}  // namespace NwProp
