// Facts about a server: its name, version and connection counts, statistics records, serial number, clock,
// login status and console; and the two pure conversions of the calls library.
#include <span>

#include "calls/api.h"
#include "calls/common.h"
#include "model/records.h"

namespace emu::impl {

namespace {

// Zeroes size bytes, then writes the fields the database holds for this server under the given
// record name; each field carries its own offset, size and value. Sizes 1 and 2 keep only the low
// bytes, and any other size takes 32 bits.
NWCCODE fillRecord(NWCONN_HANDLE conn, void* record, std::size_t size, const char* name) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!record) return nwerr::INVALID_PARAMETER;
    auto* rec = static_cast<std::uint8_t*>(record);
    std::memset(rec, 0, size);
    for (const Counter& f : servers::record(db(), l->server.name, name)) {
        // A field running past the record is skipped: offset 30 with size 4 does not fit a 32-byte
        // record.
        if (f.offset + f.size > size) continue;
        if (f.size == 1)
            rec[f.offset] = static_cast<std::uint8_t>(f.value);
        else if (f.size == 2)
            nwbuf::writeAt<std::uint16_t>(rec, f.offset, static_cast<std::uint16_t>(f.value));
        else
            nwbuf::writeAt<std::uint32_t>(rec, f.offset, f.value);
    }
    return nwerr::SUCCESSFUL;
}

}  // namespace

// Unlike the other getters, this one requires the name buffer; a null one returns
// INVALID_PARAMETER.
NWCCODE NWGetFileServerName(NWCONN_HANDLE conn, char* serverName) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!serverName) return nwerr::INVALID_PARAMETER;
    nwbuf::put(serverName, nwrec::OBJECT_NAME_SIZE, l->server.name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerInformation(NWCONN_HANDLE conn, char* serverName, nuint8* majorVersion, nuint8* minorVersion,
                                   nuint8* revision, nuint16* maxConns, nuint16* maxConnsUsed, nuint16* connsInUse,
                                   nuint16* numVolumes, nuint8* SFTLevel, nuint8* TTSLevel) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const Server& s = l->server;
    // The in-use count is read once, so both connection outputs are derived from the same number.
    const std::uint16_t inUse = connections::inUse(db(), s.name);
    if (serverName) nwbuf::put(serverName, nwrec::OBJECT_NAME_SIZE, s.name);
    if (majorVersion) *majorVersion = s.major;
    if (minorVersion) *minorVersion = s.minor;
    if (revision) *revision = s.revision;
    if (maxConns) *maxConns = s.maxConnections;
    // The stored peak can trail the live count, so the larger is reported: a peak of 5 with 7 in
    // use gives 7.
    if (maxConnsUsed) *maxConnsUsed = std::max(s.peakConnections, inUse);
    if (connsInUse) *connsInUse = inUse;
    if (numVolumes) *numVolumes = servers::volumeCount(db(), s.name);
    if (SFTLevel) *SFTLevel = s.sftLevel;
    if (TTSLevel) *TTSLevel = s.ttsLevel;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerInfo(NWCONN_HANDLE conn, void* info) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Servers below major version 4 refuse before fillRecord runs, leaving info untouched.
    if (l->server.major < 4) return nwerr::REQUEST_NOT_SUPPORTED;
    return fillRecord(conn, info, records::SERVER_INFO_SIZE, "server");
}

NWCCODE NWGetCacheInfo(NWCONN_HANDLE conn, void* info) {
    return fillRecord(conn, info, records::CACHE_INFO_SIZE, "cache");
}

NWCCODE NWGetFileSystemStats(NWCONN_HANDLE conn, void* stats) {
    return fillRecord(conn, stats, records::FILE_SYSTEM_STATS_SIZE, "fileSystem");
}

NWCCODE NWGetDiskCacheStats(NWCONN_HANDLE conn, void* stats) {
    return fillRecord(conn, stats, records::DISK_CACHE_STATS_SIZE, "diskCache");
}

NWCCODE NWGetNetworkSerialNumber(NWCONN_HANDLE conn, nuint32* serialNumber, nuint16* appNumber) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (serialNumber) *serialNumber = wireId(l->server.serialNumber);
    if (appNumber) *appNumber = l->server.applicationNumber;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerDateAndTime(NWCONN_HANDLE conn, nuint8* dateTime) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!dateTime) return nwerr::INVALID_PARAMETER;
    putDateTime(dateTime, l->server.now());
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetFileServerDateAndTime(NWCONN_HANDLE conn, nuint8 year, nuint8 month, nuint8 day, nuint8 hour,
                                   nuint8 minute, nuint8 second) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Console rights are checked before the date, so an unprivileged caller gets NOT_BINDERY_ADMIN
    // even for an impossible date.
    if (!access::hasConsoleRights(db(), l->server, l->conn.object)) return nwerr::NOT_BINDERY_ADMIN;
    // The year is counted from 1900: 98 gives 1998 and 105 gives 2005.
    const DateTime t{1900 + year, month, day, hour, minute, second};
    if (!t.valid()) return nwerr::INVALID_DATE_TIME;
    // The new clock is stored in the database under the server's name; an invalid date returns
    // first and stores nothing.
    servers::setClock(db(), l->server.name, t);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerLoginStatus(NWCONN_HANDLE conn, nuint8* loginEnabled) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!loginEnabled) return nwerr::INVALID_PARAMETER;
    *loginEnabled = l->server.loginsEnabled ? 1 : 0;
    return nwerr::SUCCESSFUL;
}

// Appends a message to the server's console log, stamped with the server clock and the sender's
// connection number. The connection is checked first, then the text; text that messageText turns
// down yields INVALID_PARAMETER.
NWCCODE NWBroadcastToConsole(NWCONN_HANDLE conn, const char* message) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = messageText(message);
    if (!text) return nwerr::INVALID_PARAMETER;
    ConsoleMessage m;
    m.time = l->server.now();
    m.fromConnection = l->conn.number;
    // The sender's name is filled only when the connection's object is in the bindery; otherwise
    // from stays as m was constructed.
    if (const auto who = bindery::find(db(), l->server.name, l->conn.object)) m.from = who->name;
    m.text = *text;
    servers::addConsoleMessage(db(), l->server.name, m);
    return nwerr::SUCCESSFUL;
}

// Null outputs are skipped and the call always succeeds. 0x2A215C8F unpacks to year 2001, month 1,
// day 1, 11:36 and 15 * 2 = 30 seconds.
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
        // Seconds are stored halved, so only even values up to 62 come out.
        time->seconds = static_cast<nuint8>((t & 0x1F) * 2);
    }
    return nwerr::SUCCESSFUL;
}

// Reverses the four bytes: 0x12345678 becomes 0x78563412, and applying it twice restores the
// value.
nuint32 NWLongSwap(nuint32 value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

}  // namespace emu::impl
