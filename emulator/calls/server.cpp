// Facts about a server: version and connection counts, statistics records, serial number, clock, login
// status, a connection's user record; and the two pure conversions of the calls library.
#include <span>

#include "calls/api.h"
#include "calls/common.h"
#include "model/records.h"

namespace emu::impl {

namespace {

// Zeroes the record, then writes each layout field from the counter of the same name in the server
// map that the member pointer picks, or 0 when the name is absent. Sizes 1 and 2 keep only the low
// bytes and any other size takes 32 bits, so a counter of 70000 in a 2-byte field comes out as
// 4464.
NWCCODE fillRecord(NWCONN_HANDLE conn, void* record, std::size_t size, std::span<const records::Field> layout,
                   const Counters Server::*counters) {
    const auto l = link(net(), conn);
    // The handle is checked before the record pointer, so a bad handle with a null record reports
    // INVALID_CONNECTION.
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!record) return nwerr::INVALID_PARAMETER;
    auto* rec = static_cast<std::uint8_t*>(record);
    std::memset(rec, 0, size);
    const Counters& values = l->server.*counters;
    for (const records::Field& f : layout) {
        const auto it = values.find(f.name);
        const std::uint32_t v = it == values.end() ? 0 : it->second;
        if (f.size == 1)
            rec[f.offset] = static_cast<std::uint8_t>(v);
        else if (f.size == 2)
            nwbuf::writeAt<std::uint16_t>(rec, f.offset, static_cast<std::uint16_t>(v));
        else
            nwbuf::writeAt<std::uint32_t>(rec, f.offset, v);
    }
    return nwerr::SUCCESSFUL;
}

}  // namespace

// Every output pointer is optional and a null one is skipped; only a bad connection fails the
// call.
NWCCODE NWGetFileServerInformation(NWCONN_HANDLE conn, char* serverName, nuint8* majorVersion, nuint8* minorVersion,
                                   nuint8* revision, nuint16* maxConns, nuint16* maxConnsUsed, nuint16* connsInUse,
                                   nuint16* numVolumes, nuint8* SFTLevel, nuint8* TTSLevel) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const Server& s = l->server;
    if (serverName) nwbuf::put(serverName, nwrec::OBJECT_NAME_SIZE, s.name);
    if (majorVersion) *majorVersion = s.major;
    if (minorVersion) *minorVersion = s.minor;
    if (revision) *revision = s.revision;
    if (maxConns) *maxConns = s.maxConnections;
    // The stored peak can trail the live count, so the larger is reported: a peak of 5 with 7 in
    // use gives 7.
    if (maxConnsUsed) *maxConnsUsed = std::max(s.peakConnections, s.connectionsInUse());
    if (connsInUse) *connsInUse = s.connectionsInUse();
    if (numVolumes) *numVolumes = static_cast<nuint16>(s.volumes.size());
    if (SFTLevel) *SFTLevel = s.sftLevel;
    if (TTSLevel) *TTSLevel = s.ttsLevel;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerInfo(NWCONN_HANDLE conn, void* info) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Servers below major version 4 refuse before anything is written, so info is left as the
    // caller gave it; a version 3 server answers REQUEST_NOT_SUPPORTED.
    if (l->server.major < 4) return nwerr::REQUEST_NOT_SUPPORTED;
    return fillRecord(conn, info, records::SERVER_INFO_SIZE, records::SERVER_INFO, &Server::serverStats);
}

NWCCODE NWGetCacheInfo(NWCONN_HANDLE conn, void* info) {
    return fillRecord(conn, info, records::CACHE_INFO_SIZE, records::CACHE_INFO, &Server::cacheStats);
}

NWCCODE NWGetFileSystemStats(NWCONN_HANDLE conn, void* stats) {
    return fillRecord(conn, stats, records::FILE_SYSTEM_STATS_SIZE, records::FILE_SYSTEM_STATS,
                      &Server::fileSystemStats);
}

NWCCODE NWGetDiskCacheStats(NWCONN_HANDLE conn, void* stats) {
    return fillRecord(conn, stats, records::DISK_CACHE_STATS_SIZE, records::DISK_CACHE_STATS, &Server::diskCacheStats);
}

NWCCODE NWGetNetworkSerialNumber(NWCONN_HANDLE conn, nuint32* serialNumber, nuint16* appNumber) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // The serial number goes through wireId, the same conversion NWGetUserInfo applies to object
    // IDs.
    if (serialNumber) *serialNumber = wireId(l->server.serialNumber);
    if (appNumber) *appNumber = l->server.applicationNumber;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerDateAndTime(NWCONN_HANDLE conn, nuint8* dateTime) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!dateTime) return nwerr::INVALID_PARAMETER;
    // The buffer must hold what putDateTime writes, which in NWGetUserInfo reaches offset 6 of the
    // login time.
    putDateTime(dateTime, l->server.now());
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetFileServerDateAndTime(NWCONN_HANDLE conn, nuint8 year, nuint8 month, nuint8 day, nuint8 hour,
                                   nuint8 minute, nuint8 second) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Rights are checked before the date, so a caller without console rights gets
    // NOT_BINDERY_ADMIN even for an impossible date.
    if (!hasConsoleRights(l->server, l->conn.object)) return nwerr::NOT_BINDERY_ADMIN;
    // The year is counted from 1900, so 98 gives 1998 and 105 gives 2005; a nuint8 reaches at most
    // 2155.
    const DateTime t{1900 + year, month, day, hour, minute, second};
    if (!t.valid()) return nwerr::INVALID_DATE_TIME;
    l->server.setClock(t);
    changed();
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerLoginStatus(NWCONN_HANDLE conn, nuint8* loginEnabled) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!loginEnabled) return nwerr::INVALID_PARAMETER;
    *loginEnabled = l->server.loginsEnabled ? 1 : 0;
    return nwerr::SUCCESSFUL;
}

// Connection numbers run from 1 to maxConnections; an in-range slot with no connection succeeds
// with an all-zero record and an empty name.
NWCCODE NWGetUserInfo(NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* userName, void* userInfo) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!userInfo) return nwerr::INVALID_PARAMETER;
    Server& s = l->server;
    if (connNumber == 0 || connNumber > s.maxConnections) return nwerr::BAD_STATION_NUMBER;
    auto* rec = static_cast<std::uint8_t*>(userInfo);
    std::memset(rec, 0, nwrec::USER_INFO_SIZE);
    const Connection* c = s.connection(connNumber);
    // A slot whose connection has no object, or whose object the bindery lacks, gives an empty
    // name and an object type of 0.
    const BinderyObject* who = c ? s.bindery.find(c->object) : nullptr;
    if (userName) nwbuf::put(userName, nwrec::USER_NAME_SIZE, who ? who->name : std::string{});
    if (!c) return nwerr::SUCCESSFUL;
    using namespace records::userinfo;
    nwbuf::writeAt<std::uint32_t>(rec, CONN_NUMBER, c->number);
    nwbuf::writeAt<std::uint32_t>(rec, OBJECT_ID, wireId(c->object));
    nwbuf::writeAt<std::uint16_t>(rec, OBJECT_TYPE, who ? wireType(who->type) : 0);
    std::copy(c->station.node.begin(), c->station.node.end(), rec + NODE);
    // The network number goes out most significant byte first: 0x0A0B0C0D is written as 0A 0B 0C
    // 0D.
    for (int i = 0; i < 4; ++i) rec[NETWORK + i] = static_cast<std::uint8_t>(c->station.network >> (24 - 8 * i));
    rec[STATUS] = c->object ? 1 : 0;
    // Only a logged-in connection gets a login time; otherwise those bytes stay zero from the
    // memset.
    if (c->object) {
        putDateTime(rec + LOGIN_TIME, c->loginTime);
        rec[LOGIN_TIME + 6] = 0;  // this record carries milliseconds where the others carry the weekday
    }
    nwbuf::writeAt<std::int32_t>(rec, PROJECTED, c->projected);
    nwbuf::writeAt<std::uint32_t>(rec, ELAPSED, ticksBetween(c->loginTime, s.now()));
    rec[BROADCAST_MODE] = static_cast<std::uint8_t>(c->broadcastMode);
    nwbuf::writeAt<std::uint16_t>(rec, OPEN_FILES, c->openFiles);
    nwbuf::writeAt<std::uint16_t>(rec, LOCKS, c->locks);
    putCounter6(rec + BYTES_READ, c->bytesRead);
    putCounter6(rec + BYTES_WRITTEN, c->bytesWritten);
    nwbuf::writeAt<std::uint32_t>(rec, REQUESTS, c->requests);
    return nwerr::SUCCESSFUL;
}

// Null outputs are skipped and the call always succeeds. 0x2A215C8F unpacks to year 1980 + 21 =
// 2001, month 1, day 1, and 11 hours, 36 minutes and 15 * 2 = 30 seconds.
NWCCODE NWUnpackDateTime(nuint32 dateTime, NW_DATE* date, NW_TIME* time) {
    // DOS packing, date in the high word and time in the low word; whatever the bits say is passed on.
    const auto d = static_cast<std::uint16_t>(dateTime >> 16);
    const auto t = static_cast<std::uint16_t>(dateTime);
    if (date) {
        date->year = static_cast<nuint16>(1980 + (d >> 9));
        date->month = static_cast<nuint8>((d >> 5) & 0x0F);
        date->day = static_cast<nuint8>(d & 0x1F);
    }
    if (time) {
        time->hours = static_cast<nuint16>(t >> 11);
        time->minutes = static_cast<nuint8>((t >> 5) & 0x3F);
        // Seconds are stored halved, so only even values from 0 to 62 come out.
        time->seconds = static_cast<nuint8>((t & 0x1F) * 2);
    }
    return nwerr::SUCCESSFUL;
}

// Reverses the four bytes: 0x12345678 becomes 0x78563412, and swapping twice gives the value back.
nuint32 NWLongSwap(nuint32 value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

}  // namespace emu::impl
