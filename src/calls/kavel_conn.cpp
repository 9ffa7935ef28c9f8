// Unit kavel: connections and identity.
#include <algorithm>
#include <array>

#include <kavel/calls/kavel.h>
#include <kavel/calls/kavel_private.h>
#include <kavel/core/nwtypes.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/nds/Nwnds.h>
#include <kavel/server/NWServer.h>
#include <kavel/tools/Nwtools.h>

namespace kavel {

namespace {

// The order in which getObjType probes the bindery: print servers before file servers, so a name that
// exists as both is reported as the print server.
constexpr std::uint16_t typeProbes[] = {
    nwtypes::OT_USER,           nwtypes::OT_USER_GROUP,     nwtypes::OT_PRINT_QUEUE,
    nwtypes::OT_PRINT_SERVER,   nwtypes::OT_FILE_SERVER,    nwtypes::OT_JOB_SERVER,
    nwtypes::OT_GATEWAY,        nwtypes::OT_ARCHIVE_QUEUE,  nwtypes::OT_ARCHIVE_SERVER,
    nwtypes::OT_JOB_QUEUE,      nwtypes::OT_ADMINISTRATION, nwtypes::OT_NAS_SNA_GATEWAY,
    nwtypes::OT_REMOTE_BRIDGE_SERVER,                       nwtypes::OT_TCPIP_GATEWAY,
};

// A 6-byte high-low counter, held at most at 32 bits: a count too large to show stays at the maximum
// rather than wrapping to a small number.
std::uint32_t counter48(const unsigned char* bytes) {
    // Bytes are most significant first: 00 00 00 01 00 00 gives 16777216, while 01 00 00 00 00 00
    // is above 32 bits and gives 4294967295.
    std::uint64_t value = 0;
    for (int i = 0; i < 6; ++i) value = (value << 8) | bytes[i];
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// The client's year-since-1900, month, day, hour, minute, second bytes as a date-time. Bytes that make no
// date (a connection that never logged in reports zeros) give 0 for that part instead of an exception.
TDateTime loginDateTime(const nuint8* t) {
    // Bytes 99, 12, 31, 23, 59, 0 give 31 December 1999 at 23:59:00; all zeros fail as a date
    // (month 0) and give time 0, so the result is 0.
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(t[0] + 1900, t[1], t[2], date)) date = 0;
    if (!TryEncodeTime(t[3], t[4], t[5], 0, time)) time = 0;
    return date + time;
}

std::string hexBytes(const nuint8* bytes, std::size_t count) {
    std::string text;
    // Two upper-case hex digits per byte, so 0x0A, 0xFF gives "0AFF".
    for (std::size_t i = 0; i < count; ++i) text += IntToHex(bytes[i], 2);
    return text;
}

// The server's seven clock bytes (year-1900, month, day, hour, minute, second, weekday); false when the
// client lacks the call or refuses it.
bool readServerClock(std::uint32_t conn, nuint8 (&clock)[nwrec::DATE_TIME_SIZE]) {
    auto dateAndTime = cells::NWGetFileServerDateAndTime.get();
    return dateAndTime && errors.record(dateAndTime(errors.conn(conn), clock));
}

}  // namespace

// Prefers NWCCGetConnInfo and uses NWGetFileServerName only when the client lacks it;
// errors.settled() then chooses between the name read and the fixed "LOCAL".
std::string getServerName(std::uint32_t conn) {
    errors.expectEntryPoint();
    NameBuffer name = {};
    if (auto info = cells::NWCCGetConnInfo.get()) {
        conn = errors.conn(conn);
        // The whole NameBuffer's size is passed as the limit for the name.
        errors.record(info(conn, nwrec::CONN_INFO_SERVER_NAME_TYPE, sizeof name, name));
    } else if (auto serverName = cells::NWGetFileServerName.get()) {
        conn = errors.conn(conn);
        errors.record(serverName(conn, name));
    }
    if (!errors.settled()) return "LOCAL";
    return nwbuf::get(name);
}

// Uses the same fallback order as getServerName; 0 stands for no number, and whoAmI reads it that
// way.
std::uint16_t getConnectID(std::uint32_t conn) {
    errors.expectEntryPoint();
    std::uint16_t number = 0;
    if (auto info = cells::NWCCGetConnInfo.get()) {
        conn = errors.conn(conn);
        nuint32 value = 0;
        // The 32-bit value is cut to 16 bits, so only its low 16 bits reach the caller.
        if (errors.record(info(conn, nwrec::CONN_INFO_CONN_NUMBER_TYPE, sizeof value, &value)))
            number = static_cast<std::uint16_t>(value);
    } else if (auto connNumber = cells::NWGetConnectionNumber.fresh()) {
        conn = errors.conn(conn);
        NWCONN_NUM value = 0;
        if (errors.record(connNumber(conn, &value))) number = value;
    }
    if (!errors.settled()) return 0;
    return number;
}

std::string whoAmI(std::uint32_t conn) {
    auto information = cells::NWGetConnectionInformation.get();
    if (!information) return {};
    conn = errors.conn(conn);
    // Without a connection number there is nobody to ask about; the failure that says why is already kept.
    const std::uint16_t number = getConnectID(conn);
    if (number == 0) return {};
    NameBuffer name = {};
    NWOBJ_TYPE type = 0;
    NWOBJ_ID id = 0;
    nuint8 loginTime[nwrec::LOGIN_TIME_SIZE] = {};
    if (!errors.record(information(conn, number, name, &type, &id, loginTime))) return {};
    return nwbuf::get(name);
}

// Asks the bindery first; if that gives no name and the directory is in use, the ID is looked up
// there.
std::string getObjName(std::uint32_t conn, std::uint32_t objID) {
    auto objectName = cells::NWGetObjectName.get();
    if (!objectName) return {};
    conn = errors.conn(conn);
    NameBuffer name = {};
    NWOBJ_TYPE type = 0;
    std::string result;
    if (errors.record(objectName(conn, objID, name, &type))) result = nwbuf::get(name);
    // An ID the bindery does not know may be a directory object's.
    if (result.empty() && isNDS) result = Nwnds::ndsGetObjName(conn, objID);
    return result;
}

// Gives 0 when the client lacks the swap call, which getObjID then shows as "0".
std::uint32_t longSwap(std::uint32_t value) {
    auto swap = cells::NWLongSwap.get();
    return swap ? swap(value) : 0;
}

// Gives the bindery ID of the upper-cased name and type; 0 means not found, which is what
// getObjType tests for.
std::uint32_t getObjNumber(std::uint32_t conn, const std::string& name, std::uint16_t type) {
    auto objectID = cells::NWGetObjectID.get();
    if (!objectID) return 0;
    conn = errors.conn(conn);
    NWOBJ_ID id = 0;
    const NWCCODE code = objectID(conn, ObjectName(UpperCase(name)), type, &id);
    // A bindery miss is asked of the directory, which then has the last word on lasterror.
    if (code != 0 && isNDS) {
        // The bindery miss is not kept; the directory is asked with the name as given, neither
        // upper-cased nor typed.
        errors.quiet(code);
        return Nwnds::ndsGetObjNumber(conn, name);
    }
    // Any other failure gives 0, with its code kept.
    if (!errors.record(code)) return 0;
    return id;
}

// Returns the ID as hex text without leading zeros.
std::string getObjID(std::uint32_t conn, const std::string& name, std::uint16_t type) {
    // The directory's answer stands when it found the object; a miss there (empty or "0") asks the bindery.
    if (isNDS) {
        std::string id = Nwnds::ndsGetObjID(conn, name);
        if (!id.empty() && id != "0") return id;
    }
    auto objectID = cells::NWGetObjectID.get();
    if (!objectID) return "0";
    conn = errors.conn(conn);
    NWOBJ_ID id = 0;
    if (!errors.quiet(objectID(conn, ObjectName(UpperCase(name)), type, &id))) return "0";
    // The ID is byte-swapped before printing: an ID of 0x2A010000 swaps to 0x0000012A, prints as
    // "0000012A" and is returned as "12A".
    std::string text = IntToHex(longSwap(id), 8);
    const auto first = text.find_first_not_of('0');
    // An all-zero text leaves find_first_not_of at npos, so "0" is returned rather than an empty
    // string.
    return first == std::string::npos ? "0" : text.substr(first);
}

// Tries each type in typeProbes in order and returns the first one getObjNumber finds, making up
// to 14 lookups before an unknown name gives 0; with the directory in use, a bindery miss is
// answered without the type, so a name the directory knows is reported under the first probe,
// OT_USER.
std::uint16_t getObjType(std::uint32_t conn, const std::string& name) {
    conn = errors.conn(conn);
    for (std::uint16_t code : typeProbes)
        if (getObjNumber(conn, name, code) != 0) return code;
    return 0;
}

// Needs three answers in order: internet address, connection record and connection information;
// any failure returns false before info is written, so info keeps its old contents.
bool getConnectInfo(std::uint32_t conn, std::uint16_t connNumber, TNWConnectInfo& info) {
    auto inetAddr = cells::NWGetInetAddr.get();
    auto information = cells::NWGetConnectionInformation.get();
    if (!inetAddr || !information) return false;
    conn = errors.conn(conn);

    nuint8 address[nwrec::INET_ADDR_SIZE] = {};
    if (!errors.record(inetAddr(conn, connNumber, address))) return false;

    // Zeroed first: the older client's status record carries no tree name.
    unsigned char connRecord[nwrec::CONN_INFO_SIZE] = {};
    if (!getAllConnectInfo(conn, connRecord)) return false;

    NameBuffer name = {};
    NWOBJ_TYPE type = 0;
    NWOBJ_ID id = 0;
    nuint8 loginTime[nwrec::LOGIN_TIME_SIZE] = {};
    if (!errors.record(information(conn, connNumber, name, &type, &id, loginTime))) return false;

    info.connHandle = conn;
    info.loginTime = loginDateTime(loginTime);
    // Underscores in the tree name are shown as spaces.
    info.treeName = Nwtools::strTran(
        nwbuf::get(connRecord + nwrec::CONN_INFO_TREE_NAME, nwrec::CONN_INFO_TREE_NAME_SIZE), "_", " ");
    // Only the first 10 address bytes are shown, as 20 hex digits.
    info.netAddress = hexBytes(address, 10);
    info.connNumber = connNumber;
    info.objectName = nwbuf::get(name);
    info.objectType = type;
    info.serverName = nwbuf::get(connRecord + nwrec::CONN_INFO_SERVER_NAME, nwrec::OBJECT_NAME_SIZE);
    // An empty server name is replaced by the tree name.
    if (info.serverName.empty()) info.serverName = info.treeName;
    return true;
}

// Fills info in the CONN_INFO layout: the newer client writes the whole record, while the older
// status call supplies only the connection number and server name, copied to the same offsets;
// other bytes stay as the caller left them, which is why getConnectInfo zeroes its buffer.
bool getAllConnectInfo(std::uint32_t conn, void* info) {
    errors.expectEntryPoint();
    if (auto allInfo = cells::NWCCGetAllConnInfo.get()) {
        // Only the code is kept here; errors.settled() below decides the result.
        errors.record(allInfo(conn, 1, info));
    } else if (auto status = cells::NWGetConnectionStatus.get()) {
        unsigned char statusRecord[nwrec::CONN_STATUS_SIZE] = {};
        if (errors.record(status(conn, statusRecord, sizeof statusRecord))) {
            nwbuf::writeAt(info, nwrec::CONN_INFO_CONN_NUMBER,
                           nwbuf::readAt<std::uint32_t>(statusRecord, nwrec::CONN_STATUS_CONN_NUMBER));
            nwbuf::put(static_cast<char*>(info) + nwrec::CONN_INFO_SERVER_NAME, nwrec::OBJECT_NAME_SIZE,
                       nwbuf::get(statusRecord + nwrec::CONN_STATUS_SERVER_NAME, nwrec::OBJECT_NAME_SIZE));
        }
    }
    if (!errors.settled()) return false;
    return true;
}

// connRef goes to the client as given, without errors.conn.
bool getAllConnectRefInfo(std::uint32_t connRef, void* info) {
    auto refInfo = cells::NWCCGetAllConnRefInfo.get();
    return refInfo && errors.record(refInfo(connRef, 1, info));
}

// The byte counters are 6-byte values, shown at most as 4294967295 by counter48; the request count
// is read as 32 bits.
bool getConnUsageStats(std::uint32_t conn, std::uint16_t connNumber, TNWConnUsage& stats) {
    auto usage = cells::NWGetConnectionUsageStats.get();
    if (!usage) return false;
    unsigned char buffer[nwrec::USAGE_STATS_SIZE] = {};
    if (!errors.record(usage(conn, connNumber, buffer))) return false;
    stats.bytesRead = counter48(buffer + nwrec::USAGE_BYTES_READ);
    stats.bytesWritten = counter48(buffer + nwrec::USAGE_BYTES_WRITTEN);
    stats.requestPackets = nwbuf::readAt<std::uint32_t>(buffer, nwrec::USAGE_REQUESTS);
    return true;
}

// Lists each connected server's name with a number as its object: the newer client's connection
// references are scanned when that scan exists, and only otherwise is the older connection list
// used, with the connection handle as the object.
TStringList getConnectedServerList() {
    TStringList list;
    if (auto scan = cells::NWCCScanConnRefs.get()) {
        auto refInfo = cells::NWCCGetAllConnRefInfo.get();
        if (!refInfo) return list;
        nuint32 iterator = 0;
        for (;;) {
            nuint32 ref = 0;
            // The scan ends only with a code, so a complete list still leaves its end code in lasterror.
            if (!errors.record(scan(&iterator, &ref))) break;
            unsigned char connRecord[nwrec::CONN_INFO_SIZE] = {};
            // A reference whose record cannot be read is skipped, though its code still goes
            // through errors.record.
            if (!errors.record(refInfo(ref, 1, connRecord))) continue;
            list.addObject(nwbuf::get(connRecord + nwrec::CONN_INFO_SERVER_NAME, nwrec::OBJECT_NAME_SIZE),
                           nwbuf::readAt<std::uint32_t>(connRecord, nwrec::CONN_INFO_CONN_NUMBER));
        }
        return list;
    }
    auto connList = cells::NWGetConnectionList.fresh();
    if (!connList) return list;
    // The older list is given room for at most 49 handles.
    constexpr nuint16 maxHandles = 49;
    std::array<nuint16, maxHandles> handles{};
    nuint16 count = 0;
    if (!errors.quiet(connList(0, handles.data(), maxHandles, &count))) return list;
    // Clamped so a reported count above that room never reads past handles.
    count = std::min(count, maxHandles);
    for (nuint16 i = 0; i < count; ++i) list.addObject(getServerName(handles[i]), handles[i]);
    return list;
}

// Lists the file servers as the primary server's bindery knows them.
TStringList sList() { return getBinderyList(getPrimaryServerID(), nwtypes::OT_FILE_SERVER); }

TDateTime getServerDate(std::uint32_t conn) {
    // Starts as the local date and is replaced only when the server's clock bytes are read and
    // form a valid date.
    TDateTime result = Date();
    nuint8 clock[nwrec::DATE_TIME_SIZE] = {};
    TDateTime date = 0;
    if (readServerClock(conn, clock) && TryEncodeDate(clock[0] + 1900, clock[1], clock[2], date)) result = date;
    return result;
}

TDateTime getServerTime(std::uint32_t conn) {
    // Likewise stays the local time unless the server's hour, minute and second make a valid time.
    TDateTime result = Time();
    nuint8 clock[nwrec::DATE_TIME_SIZE] = {};
    TDateTime time = 0;
    if (readServerClock(conn, clock) && TryEncodeTime(clock[3], clock[4], clock[5], 0, time)) result = time;
    return result;
}

std::uint16_t maxConns() {
    auto maximum = cells::NWGetMaximumConnections.get();
    if (!maximum) return 0;
    nuint16 value = 0;
    // A failure is not kept and leaves value at 0.
    errors.quiet(maximum(&value));
    return value;
}

// Makes name the preferred server, through the newer client call or else by making its connection
// handle primary; on success, conn, detail::primaryConnID and isNDS follow that server's handle.
bool setPreferredServer(const std::string& name, std::uint32_t& conn) {
    ObjectName server(name);
    if (auto prefName = cells::NWCCSetPrefServerName.get()) {
        errors.quiet(prefName(server));
    } else {
        auto connHandle = cells::NWGetConnectionHandle.get();
        auto setPrimary = cells::NWSetPrimaryConnectionID.get();
        if (!connHandle || !setPrimary) return false;
        NWCONN_HANDLE handle = 0;
        // setPrimary is called only once the handle was found.
        if (errors.quiet(connHandle(server, 0, &handle, nullptr))) errors.quiet(setPrimary(handle));
    }
    if (!errors.settled()) return false;
    conn = NWServer::getServerHandle(name);
    // isNDS is updated only for a non-zero handle, while primaryConnID takes the handle even when
    // it is 0.
    if (conn != 0) isNDS = Nwnds::ndsisDSServer(conn);
    detail::primaryConnID = conn;
    return true;
}

bool isLoggedIn(std::uint32_t conn, const std::string& name) {
    auto connNumbers = cells::NWGetObjectConnectionNumbers.get();
    if (!connNumbers) return false;
    conn = errors.conn(conn);
    nuint16 count = 0;
    NWCONN_NUM numbers[nwrec::MAX_BROADCAST_CONNS] = {};
    // Room for one number is enough, since the question is only whether the user has any
    // connection.
    return errors.quiet(connNumbers(conn, ObjectName(name), nwtypes::OT_USER, &count, numbers, 1)) && count > 0;
}

std::uint8_t setShellErrorMode(std::uint8_t mode) {
    auto errorMode = cells::NWSetNetWareErrorMode.get();
    if (!errorMode) return 0;
    nuint8 previous = 0;
    // The previous mode comes back on success, 0 on failure.
    return errors.record(errorMode(mode, &previous)) ? previous : 0;
}

}  // namespace kavel
