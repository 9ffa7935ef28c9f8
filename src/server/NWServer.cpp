/*
 * Wraps the client's file-server calls: server, cache and file-system statistics, the network
 * serial number, connection handles by server name, tree name or path, the server's date and time
 * and its login status, per-connection user statistics, and conversions of packed dates and tick
 * counts to text or TDateTime. Each client function is reached through a cell and tested before
 * use. When the client lacks what an operation needs, it returns its failure value and records no
 * code. Completion codes go through errors into lasterror. getServerSerial depends on
 * getServerHandle, and the three raw-record operations share passThrough.
 */
#include <kavel/server/NWServer.h>

#include <cstring>
#include <iterator>

#include <kavel/client/binding.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/result.h>
#include <kavel/tools/Nwtools.h>

namespace NWServer {

using namespace kavel::rtl;

// The code the unit's last recorded call left; it is written through errors, and
// TNWServer::getLastError shows it.
std::int32_t lasterror = 0;

namespace {

// Where every operation of the unit leaves its codes, with 0 standing for the primary connection.
constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// Each cell's get() gives the client's function or null, and every operation tests that before
// calling.
KAVEL_CELL(NWGetFileServerInfo);
KAVEL_CELL(NWGetFileServerInformation);
KAVEL_CELL(NWGetCacheInfo);
KAVEL_CELL(NWGetFileSystemStats);
KAVEL_CELL(NWGetDiskCacheStats);
KAVEL_CELL(NWGetNetworkSerialNumber);
// Used only by getServerSerial, to put the serial's bytes back in the order the caller gets.
KAVEL_CELL(NWLongSwap);
KAVEL_CELL(NWCCOpenConnByName);
KAVEL_CELL(NWGetConnectionHandle);
KAVEL_CELL(NWParseNetWarePath);
KAVEL_CELL(NWSetFileServerDateAndTime);
KAVEL_CELL(NWGetFileServerLoginStatus);
KAVEL_CELL(NWGetUserInfo);
KAVEL_CELL(NWGetObjectConnectionNumbers);
KAVEL_CELL(NWUnpackDateTime);

// Pass-through records go to the caller only once the client has filled them completely.
template <std::size_t Size, typename F>
bool passThrough(kavel::bind::Cell<F>& cell, std::uint32_t conn, void* buffer) {
    // A null buffer is refused before the client is consulted. The record is zeroed and copied out
    // only on success, so on failure the caller's buffer is untouched; the buffer must hold Size
    // bytes.
    if (buffer == nullptr) return false;
    auto* fn = cell.get();
    if (!fn) return false;
    unsigned char record[Size] = {};
    if (!errors.record(fn(errors.conn(conn), record))) return false;
    std::memcpy(buffer, record, Size);
    return true;
}

// nwDateTimeToTDateTime starts from this value and keeps it for any part it cannot decode.
constexpr TDateTime kNetWareEpoch = 29221.0;  // 1 January 1980, where DOS-packed dates begin

}  // namespace

std::string TNWServer::getLastError() const { return errors.text(); }

void TNWServer::resetLastError() { errors.reset(); }

bool getServerInformation(std::uint32_t conn, void* buffer) {
    return passThrough<nwrec::SERVER_INFO_EXT_SIZE>(NWGetFileServerInfo, conn, buffer);
}

bool getServerStats(std::uint32_t conn, TNWServerInfo& info) {
    auto* extended = NWGetFileServerInfo.get();
    auto* basic = NWGetFileServerInformation.get();
    if (!extended || !basic) return false;
    conn = errors.conn(conn);

    char name[nwrec::OBJECT_NAME_SIZE] = {};
    nuint8 major = 0, minor = 0, revision = 0, sft = 0, tts = 0;
    nuint16 maxConns = 0, peak = 0, inUse = 0, volumes = 0;
    // Without the basic record there is no name or version, so its failure fails the whole
    // operation.
    if (!errors.quiet(basic(conn, name, &major, &minor, &revision, &maxConns, &peak, &inUse, &volumes, &sft,
                            &tts)))
        return false;

    // Only NetWare 4 and later know the extended record. It starts zeroed, so a read that fails before
    // filling it gives 0s rather than leftovers of the stack.
    bool result = true;
    unsigned char record[nwrec::SERVER_INFO_EXT_SIZE] = {};
    // A failed extended read still fills info from the basic call but returns false; below version
    // 4 the extended fields read as 0 and the result stays true.
    if (major >= 4) result = errors.quiet(extended(conn, record));

    info.ServerName = nwbuf::get(name);
    info.ExtServerTime = nwbuf::readAt<std::uint32_t>(record, nwrec::SERVER_INFO_EXT_TIME);
    // The reserved fields are always written as 0.
    info.Reserved1 = 0;
    info.ExtStatusByte = nwbuf::readAt<std::uint8_t>(record, nwrec::SERVER_INFO_EXT_STATUS);
    info.Reserved2 = 0;
    info.Reserved3 = 0;
    info.ExtValue140 = nwbuf::readAt<std::uint32_t>(record, nwrec::SERVER_INFO_EXT_140);
    info.ExtValue144 = nwbuf::readAt<std::uint32_t>(record, nwrec::SERVER_INFO_EXT_144);
    // Only major and minor make the text: 4 and 11 give "4.11", and the revision is not shown.
    info.Version = std::to_string(major) + "." + std::to_string(minor);
    info.MaxConnections = maxConns;
    info.ConnectionsInUse = inUse;
    info.PeakConnections = peak;
    info.VolumeCount = volumes;
    info.SFTLevel = sft;
    info.TTSLevel = tts;
    return result;
}

bool getCacheInfo(std::uint32_t conn, TNWCacheInfo& info) {
    auto* fn = NWGetCacheInfo.get();
    if (!fn) return false;
    unsigned char record[nwrec::CACHE_INFO_SIZE] = {};
    if (!errors.record(fn(errors.conn(conn), record))) return false;
    // Each value is read at the offset of the same index in CACHE_INFO_OFFSETS, so that table must
    // have an entry for every element of info.values.
    for (std::size_t i = 0; i < std::size(info.values); ++i)
        info.values[i] = nwbuf::readAt<std::uint32_t>(record, nwrec::CACHE_INFO_OFFSETS[i]);
    return true;
}

bool getFileSysStats(std::uint32_t conn, void* buffer) {
    return passThrough<nwrec::FILE_SYSTEM_STATS_SIZE>(NWGetFileSystemStats, conn, buffer);
}

bool getDiskCacheStats(std::uint32_t conn, void* buffer) {
    return passThrough<nwrec::DISK_CACHE_STATS_SIZE>(NWGetDiskCacheStats, conn, buffer);
}

std::uint32_t getServerSerial(const std::string& serverName) {
    auto* serialOf = NWGetNetworkSerialNumber.get();
    auto* swap = NWLongSwap.get();
    if (!serialOf || !swap) return 0;
    // Without a connection there is no server to ask; getServerHandle has left the reason in lasterror.
    const std::uint32_t conn = getServerHandle(serverName);
    if (conn == 0) return 0;
    nuint32 serial = 0;
    nuint16 application = 0;
    if (!errors.record(serialOf(conn, &serial, &application))) return 0;
    // The application number the client also returns is discarded.
    return swap(serial);
}

std::uint32_t getServerHandle(const std::string& serverName) {
    // Server names are upper-cased before the lookup, whichever of the two ways is used.
    nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(UpperCase(serverName));
    auto* byName = NWCCOpenConnByName.get();
    auto* byHandle = NWGetConnectionHandle.get();
    // Either way suffices; only when the client has neither is the answer 0 with no code.
    if (!byName && !byHandle) return 0;

    NWCONN_HANDLE conn = 0;
    NWCCODE code = nwerr::SUCCESSFUL;
    if (byName) code = byName(0, name, nwrec::NAME_FORMAT_BIND, nwrec::OPEN_LICENSED, 0, &conn);
    // The fallback runs when opening by name is missing, fails, or reports success with handle 0;
    // conn is reset first so nothing from the first attempt survives into the second.
    if ((!byName || code != 0 || conn == 0) && byHandle) {
        conn = 0;
        code = byHandle(name, 0, &conn, nullptr);
    }
    // Only the code of the last attempt made is recorded.
    if (!errors.record(code)) return 0;
    return conn;
}

std::uint32_t getServerHandleFromPath(const std::string& path) {
    auto* fn = NWParseNetWarePath.get();
    if (!fn) return 0;
    nwbuf::Text<nwrec::PATH_SIZE> text(UpperCase(path));
    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    if (!errors.quiet(fn(text, &conn, &dirHandle, relative))) return 0;
    return conn;
}

std::uint32_t openConnByName(const std::string& serverName, bool treeName, bool stateOne) {
    auto* fn = NWCCOpenConnByName.get();
    if (!fn) return 0;
    // Unlike getServerHandle, the name is passed on as given, without upper-casing.
    nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(serverName);
    NWCONN_HANDLE conn = 0;
    const nuint32 format = treeName ? nwrec::NAME_FORMAT_NDS_TREE : nwrec::NAME_FORMAT_BIND;
    const nuint32 state = stateOne ? nwrec::OPEN_LICENSED : nwrec::OPEN_UNLICENSED;
    if (!errors.record(fn(0, name, format, state, 0, &conn))) return 0;
    return conn;
}

bool setServerDateTime(std::uint32_t conn, TDateTime value) {
    auto* fn = NWSetFileServerDateAndTime.get();
    if (!fn) return false;
    // The server keeps the year as one byte counted from 1900; a year it cannot hold would arrive as another.
    if (!(value >= EncodeDate(1900, 1, 1) && value < EncodeDate(1900 + 256, 1, 1))) {
        errors.report(static_cast<std::int32_t>(nwerr::INVALID_DATE_TIME));
        return false;
    }
    std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // Milliseconds are dropped; the server is sent whole seconds.
    return errors.record(fn(errors.conn(conn), static_cast<nuint8>(year - 1900), static_cast<nuint8>(month),
                        static_cast<nuint8>(day), static_cast<nuint8>(hour), static_cast<nuint8>(minute),
                        static_cast<nuint8>(second)));
}

bool serverLoginOK(std::uint32_t conn) {
    auto* fn = NWGetFileServerLoginStatus.get();
    if (!fn) return false;
    nuint8 enabled = 0;
    if (!errors.record(fn(errors.conn(conn), &enabled))) return false;
    // Any nonzero byte counts as logins being enabled.
    return enabled != 0;
}

bool getUserStats(std::uint32_t conn, std::uint16_t connNumber, TNWUserStats& stats) {
    auto* fn = NWGetUserInfo.get();
    if (!fn) return false;
    char userName[nwrec::USER_NAME_SIZE] = {};
    unsigned char record[nwrec::USER_INFO_SIZE] = {};
    if (!errors.quiet(fn(errors.conn(conn), connNumber, userName, record))) return false;

    const auto byte = [&](std::size_t offset) { return static_cast<int>(record[offset]); };
    const std::size_t t = nwrec::USER_INFO_LOGIN_TIME;
    // A connection that never logged in has no login date; that reads as 0, not as a failure.
    TDateTime loginDate = 0, loginTime = 0;
    // Bytes 95, 5, 17, 8, 30, 0, 0 give 17 May 1995 08:30. An invalid date skips the time as well,
    // leaving 0; a valid date with an invalid time gives the date alone.
    if (TryEncodeDate(1900 + byte(t), byte(t + 1), byte(t + 2), loginDate))
        TryEncodeTime(byte(t + 3), byte(t + 4), byte(t + 5), byte(t + 6), loginTime);
    stats.LoginTime = loginDate + loginTime;

    stats.ByteSumA = 0;
    stats.ByteSumB = 0;
    // Each sum adds six bytes, so it lies between 0 and 1530.
    for (std::size_t i = 0; i < 6; ++i) {
        stats.ByteSumA += byte(nwrec::USER_INFO_BYTES_A + i);
        stats.ByteSumB += byte(nwrec::USER_INFO_BYTES_B + i);
    }
    stats.Value64 = nwbuf::readAt<std::int32_t>(record, nwrec::USER_INFO_VALUE64);
    stats.Word48 = nwbuf::readAt<std::uint16_t>(record, nwrec::USER_INFO_WORD48);
    stats.Word46 = nwbuf::readAt<std::uint16_t>(record, nwrec::USER_INFO_WORD46);
    const std::int32_t projected = nwbuf::readAt<std::int32_t>(record, nwrec::USER_INFO_PROJECTED);
    // Only a positive value sets ProjectedTime; otherwise the field keeps what the caller had in
    // it.
    if (projected > 0) stats.ProjectedTime = Now() + projected * 18.6;
    return true;
}

bool getUserConnList(std::uint32_t conn, const std::string& objectName, std::uint16_t& count,
                     TNWUserConnList& list) {
    // The list is zeroed before anything else, so every failure leaves it empty.
    std::memset(list, 0, sizeof list);
    auto* fn = NWGetObjectConnectionNumbers.get();
    if (!fn) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, objectName);
    nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(objectName);
    // One slot is kept back from the client, so the last entry of the list is never filled and
    // stays 0.
    constexpr nuint16 capacity = nwrec::USER_CONN_LIST_SIZE - 1;
    nuint16 found = 0;
    if (!errors.record(fn(conn, name, type, &found, list, capacity))) return false;
    // The list holds no more than the client was allowed to fill, whatever count it reports.
    count = found < capacity ? found : capacity;
    return true;
}

TDateTime nwDateTimeToTDateTime(std::uint32_t packed) {
    TDateTime result = kNetWareEpoch;
    auto* fn = NWUnpackDateTime.get();
    if (!fn) return result;
    // If the call fails, these defaults are never used and the result stays at the epoch.
    NW_DATE date{1, 1, 1980};
    NW_TIME time{0, 0, 12};
    if (!errors.record(fn(packed, &date, &time))) return result;

    // Dates from 1980 to 2111 with a real day are taken: 30 February fails the lastDay test. A
    // rejected date leaves the epoch, to which a valid time is still added.
    if (date.year >= 1980 && date.year <= 2111 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
        date.day <= Nwtools::lastDay(EncodeDate(date.year, date.month, 1)))
        result = EncodeDate(date.year, date.month, date.day);
    if (time.hours < 24 && time.minutes < 60 && time.seconds < 60)
        result += EncodeTime(time.hours, time.minutes, time.seconds, 0);
    return result;
}

std::string ticksToTimeString(std::int32_t ticks) {
    // The server's tick counter is unsigned; past 2^31 ticks (about 3.7 years of up-time) it arrives negative.
    const long double exact = static_cast<long double>(static_cast<std::uint32_t>(ticks)) * 0.054925499053084394L;
    // Any fraction of a second is truncated.
    const auto seconds = static_cast<std::uint32_t>(exact);
    const auto days = static_cast<std::uint16_t>(seconds / 86400);
    const int hours = static_cast<int>(seconds / 3600 % 24);
    const int minutes = static_cast<int>(seconds / 60 % 60);
    const int secs = static_cast<int>(seconds % 60);
    // Hours, minutes and seconds come out two digits each and the days unpadded: 90061 seconds
    // give "1:01:01:01".
    return std::to_string(days) + ":" + FormatDateTime("hh:mm:ss", EncodeTime(hours, minutes, secs, 0));
}

}  // namespace NWServer
