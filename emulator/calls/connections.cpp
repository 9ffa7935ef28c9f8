// The connection tables of the servers: a connection's number, status, login, address, usage counters and
// user record, and the connection-control library's view of a connection.
#include <algorithm>

#include "calls/api.h"
#include "calls/common.h"
#include "model/records.h"

namespace emu::impl {

namespace {

// The name of the object logged in on a connection, "" when none.
std::string whoIsOn(const Link& l) {
    // The lookup searches the server's bindery by the connection's object; whenever it finds
    // nothing, the empty name is the result.
    const auto who = bindery::find(db(), l.server.name, l.conn.object);
    return who ? who->name : std::string{};
}

// The connection-table entry a per-number request asks about: BAD_STATION_NUMBER outside 1..maximum, none for
// a number in range that is not in use.
NWCCODE tableEntry(NWCONN_HANDLE conn, NWCONN_NUM number, Server& server, std::optional<Connection>& entry) {
    // Callers return any nonzero code at once, so the outputs are meaningful only when this
    // returns SUCCESSFUL.
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // With maxConnections 250, numbers 0 and 251 give BAD_STATION_NUMBER. Number 5, if unused,
    // succeeds with entry left empty.
    if (number == 0 || number > l->server.maxConnections) return nwerr::BAD_STATION_NUMBER;
    // The server is copied into the caller's variable, so later reads such as now() use that copy.
    server = l->server;
    entry = connections::get(db(), l->server.name, number);
    return nwerr::SUCCESSFUL;
}

// The value goes at the start of the buffer: a 2-byte field when size is 2, a 4-byte field
// otherwise. A length shorter than the field gives BUFFER_TOO_SMALL before anything is written.
NWCCODE putNumber(void* buffer, nuint32 length, std::uint32_t value, std::size_t size) {
    if (length < size) return nwerr::BUFFER_TOO_SMALL;
    if (size == 2)
        nwbuf::writeAt<std::uint16_t>(buffer, 0, static_cast<std::uint16_t>(value));
    else
        nwbuf::writeAt<std::uint32_t>(buffer, 0, value);
    return nwerr::SUCCESSFUL;
}

// A zero length is refused. Otherwise the copy is bounded by the smaller of length and
// OBJECT_NAME_SIZE.
NWCCODE putName(void* buffer, nuint32 length, const std::string& text) {
    if (length == 0) return nwerr::BUFFER_TOO_SMALL;
    nwbuf::put(static_cast<char*>(buffer), std::min<std::size_t>(length, nwrec::OBJECT_NAME_SIZE), text);
    return nwerr::SUCCESSFUL;
}

// Fills the whole version-1 connection-information record, zeroed first so unwritten fields read
// as 0. The user name comes from whoIsOn, so it is empty when no bindery object matches.
void fillConnInfo(const Link& l, void* info) {
    auto* rec = static_cast<std::uint8_t*>(info);
    std::memset(rec, 0, nwrec::CONN_INFO_SIZE);
    using namespace records::conninfo;
    nwbuf::writeAt<std::uint32_t>(rec, AUTH_STATE, l.conn.object ? 1 : 0);
    nwbuf::writeAt<std::uint32_t>(rec, BROADCAST_STATE, static_cast<std::uint32_t>(l.conn.broadcastMode));
    nwbuf::writeAt<std::uint32_t>(rec, CONN_REF, l.client.handle);
    nwbuf::put(reinterpret_cast<char*>(rec + TREE_NAME), nwrec::CONN_INFO_TREE_NAME_SIZE, l.server.tree);
    nwbuf::writeAt<std::uint32_t>(rec, CONN_NUMBER, l.conn.number);
    nwbuf::writeAt<std::uint32_t>(rec, USER_ID, wireId(l.conn.object));
    nwbuf::put(reinterpret_cast<char*>(rec + SERVER_NAME), nwrec::OBJECT_NAME_SIZE, l.server.name);
    // The server counts as part of a directory tree only when it has a tree name.
    nwbuf::writeAt<std::uint32_t>(rec, NDS_STATE, l.server.tree.empty() ? 0 : 1);
    // The packet size is a fixed figure and is not taken from the server.
    nwbuf::writeAt<std::uint32_t>(rec, MAX_PACKET_SIZE, 1024);
    nwbuf::writeAt<std::uint32_t>(rec, LICENSE_STATE, l.client.licensed ? 1 : 0);
    rec[SERVER_VERSION] = l.server.major;
    rec[SERVER_VERSION + 1] = l.server.minor;
    rec[SERVER_VERSION + 2] = l.server.revision;
    nwbuf::put(reinterpret_cast<char*>(rec + USER_NAME), nwrec::OBJECT_NAME_SIZE, whoIsOn(l));
}

}  // namespace

// The number is the connection's slot in the server's table, not the handle.
NWCCODE NWGetConnectionNumber(NWCONN_HANDLE conn, NWCONN_NUM* connNumber) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!connNumber) return nwerr::INVALID_PARAMETER;
    *connNumber = l->conn.number;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionStatus(NWCONN_HANDLE conn, void* status, nuint32 statusSize) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!status) return nwerr::INVALID_PARAMETER;
    // The size check comes before the record is zeroed, so a short buffer is never written.
    if (statusSize < nwrec::CONN_STATUS_SIZE) return nwerr::BUFFER_TOO_SMALL;
    auto* rec = static_cast<std::uint8_t*>(status);
    std::memset(rec, 0, nwrec::CONN_STATUS_SIZE);
    const auto who = bindery::find(db(), l->server.name, l->conn.object);
    nwbuf::writeAt<std::uint32_t>(rec, records::connstatus::CONN_NUMBER, l->conn.number);
    nwbuf::writeAt<std::uint32_t>(rec, records::connstatus::USER_ID, wireId(l->conn.object));
    // The user type is 0 when no bindery object matches, as for a connection that is attached but
    // not logged in.
    nwbuf::writeAt<std::uint16_t>(rec, records::connstatus::USER_TYPE, who ? wireType(who->type) : 0);
    // Bit 1 is always set and bit 2 marks a login. A logged-in connection reads 3, an
    // attached-only one 1.
    rec[records::connstatus::CONN_FLAGS] = static_cast<std::uint8_t>(1 | (l->conn.object ? 2 : 0));
    nwbuf::put(reinterpret_cast<char*>(rec + records::connstatus::SERVER_NAME), nwrec::OBJECT_NAME_SIZE,
               l->server.name);
    nwbuf::put(reinterpret_cast<char*>(rec + records::connstatus::USER_NAME), nwrec::OBJECT_NAME_SIZE,
               who ? who->name : std::string{});
    return nwerr::SUCCESSFUL;
}

// Every output pointer is optional. A number in range that is not in use still succeeds, with an
// empty name, type 0, id 0 and a zeroed login time.
NWCCODE NWGetConnectionInformation(NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* objectName, NWOBJ_TYPE* objectType,
                                   NWOBJ_ID* objectID, nuint8* loginTime) {
    Server s;
    std::optional<Connection> c;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    const auto who = c ? bindery::find(db(), s.name, c->object) : std::nullopt;
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, who ? who->name : std::string{});
    if (objectType) *objectType = who ? wireType(who->type) : 0;
    if (objectID) *objectID = c ? wireId(c->object) : 0;
    if (loginTime) {
        std::memset(loginTime, 0, nwrec::LOGIN_TIME_SIZE);
        // The login time is written only for a logged-in entry; the others keep the zeroed bytes.
        if (c && c->object) putDateTime(loginTime, c->loginTime);
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionUsageStats(NWCONN_HANDLE conn, NWCONN_NUM connNumber, void* stats) {
    Server s;
    std::optional<Connection> c;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    // The buffer is checked after the table entry, so a bad handle or number is reported ahead of
    // a null buffer.
    if (!stats) return nwerr::INVALID_PARAMETER;
    auto* rec = static_cast<std::uint8_t*>(stats);
    std::memset(rec, 0, nwrec::USAGE_STATS_SIZE);
    // An unused slot answers with an all-zero record and success.
    if (!c) return nwerr::SUCCESSFUL;
    // Elapsed time runs from the login time to the server's current time, in ticks.
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::USAGE_ELAPSED, ticksBetween(c->loginTime, s.now()));
    putCounter6(rec + nwrec::USAGE_BYTES_READ, c->bytesRead);
    putCounter6(rec + nwrec::USAGE_BYTES_WRITTEN, c->bytesWritten);
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::USAGE_REQUESTS, c->requests);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetInetAddr(NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint8* inetAddr) {
    Server s;
    std::optional<Connection> c;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    if (!inetAddr) return nwerr::INVALID_PARAMETER;
    // The address is zeroed first, so an unused slot answers all zeros with success.
    std::memset(inetAddr, 0, nwrec::INET_ADDR_SIZE);
    if (!c) return nwerr::SUCCESSFUL;
    const StationAddress& a = c->station;
    // The network number goes out most significant byte first: network 0x0A0B0C0D gives bytes 0A
    // 0B 0C 0D.
    for (int i = 0; i < 4; ++i) inetAddr[i] = static_cast<nuint8>(a.network >> (24 - 8 * i));
    // The node bytes follow from offset 4, and the socket takes offsets 10 and 11 high byte first,
    // so socket 0x1234 gives 12 34.
    std::copy(a.node.begin(), a.node.end(), inetAddr + 4);
    inetAddr[10] = static_cast<nuint8>(a.socket >> 8);
    inetAddr[11] = static_cast<nuint8>(a.socket);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetUserInfo(NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* userName, void* userInfo) {
    // A null record is refused before the table entry is looked up. A valid handle then gives
    // INVALID_PARAMETER whatever the number.
    if (!userInfo) {
        // Checked after the connection, as the client does.
        if (!link(conn)) return nwerr::INVALID_CONNECTION;
        return nwerr::INVALID_PARAMETER;
    }
    Server s;
    std::optional<Connection> c;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    auto* rec = static_cast<std::uint8_t*>(userInfo);
    std::memset(rec, 0, nwrec::USER_INFO_SIZE);
    const auto who = c ? bindery::find(db(), s.name, c->object) : std::nullopt;
    // The user name is filled even for an unused slot, where it is empty, before the record fields
    // are decided.
    if (userName) nwbuf::put(userName, nwrec::USER_NAME_SIZE, who ? who->name : std::string{});
    // For an unused slot only the zeroed record and the empty name are returned.
    if (!c) return nwerr::SUCCESSFUL;
    using namespace records::userinfo;
    nwbuf::writeAt<std::uint32_t>(rec, CONN_NUMBER, c->number);
    nwbuf::writeAt<std::uint32_t>(rec, OBJECT_ID, wireId(c->object));
    nwbuf::writeAt<std::uint16_t>(rec, OBJECT_TYPE, who ? wireType(who->type) : 0);
    std::copy(c->station.node.begin(), c->station.node.end(), rec + NODE);
    // The network number is written most significant byte first, as in NWGetInetAddr.
    for (int i = 0; i < 4; ++i) rec[NETWORK + i] = static_cast<std::uint8_t>(c->station.network >> (24 - 8 * i));
    // The status is 1 only while an object is logged in; the login time is likewise written only
    // then.
    rec[STATUS] = c->object ? 1 : 0;
    if (c->object) {
        putDateTime(rec + LOGIN_TIME, c->loginTime);
        rec[LOGIN_TIME + 6] = 0;  // this record carries milliseconds where the others carry the weekday
    }
    // The projected figure is written as a signed 32-bit field.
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

// Answers one field per call. The broadcast state is 2 bytes, the names are bounded copies, and
// the rest are 4 bytes. An unknown type gives INVALID_INFO_TYPE after the handle and buffer
// checks.
NWCCODE NWCCGetConnInfo(NWCONN_HANDLE conn, nuint32 infoType, nuint32 length, void* buffer) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!buffer) return nwerr::INVALID_PARAMETER;
    switch (infoType) {
        case records::infotype::AUTH_STATE: return putNumber(buffer, length, l->conn.object ? 1 : 0, 4);
        case records::infotype::BROADCAST_STATE:
            return putNumber(buffer, length, static_cast<std::uint32_t>(l->conn.broadcastMode), 2);
        case records::infotype::CONN_REF: return putNumber(buffer, length, l->client.handle, 4);
        case records::infotype::TREE_NAME: return putName(buffer, length, l->server.tree);
        case records::infotype::CONN_NUMBER: return putNumber(buffer, length, l->conn.number, 4);
        case records::infotype::USER_ID: return putNumber(buffer, length, wireId(l->conn.object), 4);
        case records::infotype::SERVER_NAME: return putName(buffer, length, l->server.name);
        default: return nwerr::INVALID_INFO_TYPE;
    }
}

NWCCODE NWCCGetAllConnInfo(NWCONN_HANDLE conn, nuint32 infoVersion, void* connInfo) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Only record version 1 is known; any other version is refused before the buffer is touched.
    if (infoVersion != 1 || !connInfo) return nwerr::INVALID_PARAMETER;
    fillConnInfo(*l, connInfo);
    return nwerr::SUCCESSFUL;
}

// References equal handles, so the reference is passed on unchanged as a handle.
NWCCODE NWCCGetAllConnRefInfo(nuint32 connRef, nuint32 infoVersion, void* connInfo) {
    return NWCCGetAllConnInfo(connRef, infoVersion, connInfo);
}

}  // namespace emu::impl
