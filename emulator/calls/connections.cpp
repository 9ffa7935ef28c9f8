// Start-up, this workstation's connections, the connection tables of the servers, and NetWare paths.
#include <algorithm>
#include <vector>

#include "calls/api.h"
#include "calls/common.h"
#include "model/records.h"

namespace emu::impl {

NWCCODE NWCallsInit(void*, void*) {
    // The gate has loaded the network by now; there is nothing else to start.
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetPrimaryConnectionID(NWCONN_HANDLE* conn) { return primaryHandle(net(), conn); }

NWCCODE NWGetConnectionNumber(NWCONN_HANDLE conn, NWCONN_NUM* connNumber) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!connNumber) return nwerr::INVALID_PARAMETER;
    *connNumber = l->conn.number;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetFileServerName(NWCONN_HANDLE conn, char* serverName) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!serverName) return nwerr::INVALID_PARAMETER;
    nwbuf::put(serverName, nwrec::OBJECT_NAME_SIZE, l->server.name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionStatus(NWCONN_HANDLE conn, void* status, nuint32 statusSize) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!status) return nwerr::INVALID_PARAMETER;
    if (statusSize < nwrec::CONN_STATUS_SIZE) return nwerr::BUFFER_TOO_SMALL;
    auto* rec = static_cast<std::uint8_t*>(status);
    std::memset(rec, 0, nwrec::CONN_STATUS_SIZE);
    const BinderyObject* who = l->server.bindery.find(l->conn.object);
    nwbuf::writeAt<std::uint32_t>(rec, records::connstatus::CONN_NUMBER, l->conn.number);
    nwbuf::writeAt<std::uint32_t>(rec, records::connstatus::USER_ID, wireId(l->conn.object));
    nwbuf::writeAt<std::uint16_t>(rec, records::connstatus::USER_TYPE, who ? wireType(who->type) : 0);
    rec[records::connstatus::CONN_FLAGS] = static_cast<std::uint8_t>(1 | (l->conn.object ? 2 : 0));
    nwbuf::put(reinterpret_cast<char*>(rec + records::connstatus::SERVER_NAME), nwrec::OBJECT_NAME_SIZE,
               l->server.name);
    nwbuf::put(reinterpret_cast<char*>(rec + records::connstatus::USER_NAME), nwrec::OBJECT_NAME_SIZE,
               who ? who->name : std::string{});
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionList(nuint32, nuint16* connList, nuint16 maxConns, nuint16* numConns) {
    if (!numConns || (maxConns > 0 && !connList)) return nwerr::INVALID_PARAMETER;
    nuint16 count = 0;
    for (const auto& [handle, c] : net().workstation.connections) {
        if (count == maxConns) break;
        connList[count++] = static_cast<nuint16>(handle);
    }
    *numConns = count;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionHandle(const char* serverName, nuint16, NWCONN_HANDLE* conn, nuint16*) {
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    if (!name || !conn) return nwerr::INVALID_PARAMETER;
    Network& n = net();
    if (const ClientConnection* c = n.workstation.connectionTo(*name)) {
        *conn = c->handle;
        return nwerr::SUCCESSFUL;
    }
    return n.server(*name) ? nwerr::NO_CONNECTION_TO_SERVER : nwerr::UNKNOWN_FILE_SERVER;
}

NWCCODE NWSetPrimaryConnectionID(NWCONN_HANDLE conn) {
    Network& n = net();
    if (!link(n, conn)) return nwerr::INVALID_CONNECTION;
    if (n.workstation.primary != conn) {
        n.workstation.primary = conn;
        changed();
    }
    return nwerr::SUCCESSFUL;
}

namespace {

// The connection-table entry a per-number request asks about: BAD_STATION_NUMBER outside 1..maximum, null
// for a number in range that is not in use.
NWCCODE tableEntry(NWCONN_HANDLE conn, NWCONN_NUM number, Server*& server, Connection*& entry) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (number == 0 || number > l->server.maxConnections) return nwerr::BAD_STATION_NUMBER;
    server = &l->server;
    entry = l->server.connection(number);
    return nwerr::SUCCESSFUL;
}

}  // namespace

NWCCODE NWGetConnectionInformation(NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* objectName, NWOBJ_TYPE* objectType,
                                   NWOBJ_ID* objectID, nuint8* loginTime) {
    Server* s = nullptr;
    Connection* c = nullptr;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    const BinderyObject* who = c ? s->bindery.find(c->object) : nullptr;
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, who ? who->name : std::string{});
    if (objectType) *objectType = who ? wireType(who->type) : 0;
    if (objectID) *objectID = c ? wireId(c->object) : 0;
    if (loginTime) {
        std::memset(loginTime, 0, nwrec::LOGIN_TIME_SIZE);
        if (c && c->object) putDateTime(loginTime, c->loginTime);
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionUsageStats(NWCONN_HANDLE conn, NWCONN_NUM connNumber, void* stats) {
    Server* s = nullptr;
    Connection* c = nullptr;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    if (!stats) return nwerr::INVALID_PARAMETER;
    auto* rec = static_cast<std::uint8_t*>(stats);
    std::memset(rec, 0, nwrec::USAGE_STATS_SIZE);
    if (!c) return nwerr::SUCCESSFUL;
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::USAGE_ELAPSED, ticksBetween(c->loginTime, s->now()));
    putCounter6(rec + nwrec::USAGE_BYTES_READ, c->bytesRead);
    putCounter6(rec + nwrec::USAGE_BYTES_WRITTEN, c->bytesWritten);
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::USAGE_REQUESTS, c->requests);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetInetAddr(NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint8* inetAddr) {
    Server* s = nullptr;
    Connection* c = nullptr;
    if (const NWCCODE rc = tableEntry(conn, connNumber, s, c)) return rc;
    if (!inetAddr) return nwerr::INVALID_PARAMETER;
    std::memset(inetAddr, 0, nwrec::INET_ADDR_SIZE);
    if (!c) return nwerr::SUCCESSFUL;
    const StationAddress& a = c->station;
    for (int i = 0; i < 4; ++i) inetAddr[i] = static_cast<nuint8>(a.network >> (24 - 8 * i));
    std::copy(a.node.begin(), a.node.end(), inetAddr + 4);
    inetAddr[10] = static_cast<nuint8>(a.socket >> 8);
    inetAddr[11] = static_cast<nuint8>(a.socket);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetMaximumConnections(nuint16* maxConns) {
    if (!maxConns) return nwerr::INVALID_PARAMETER;
    *maxConns = net().workstation.maxConnections;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetNetWareErrorMode(nuint8 mode, nuint8* prevMode) {
    if (mode > 2) return nwerr::INVALID_PARAMETER;
    Network& n = net();
    if (prevMode) *prevMode = n.workstation.errorMode;
    if (n.workstation.errorMode != mode) {
        n.workstation.errorMode = mode;
        changed();
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWParseNetWarePath(const char* path, NWCONN_HANDLE* conn, NWDIR_HANDLE* dirHandle, char* newPath) {
    const auto given = inText(path, 4 * nwrec::PATH_SIZE);
    if (!given || !conn || !newPath) return nwerr::INVALID_PARAMETER;
    Network& n = net();
    const std::string text = upper(*given);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return nwerr::INVALID_PATH;
    std::string prefix = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/')) prefix.erase(0, 1);

    NWCONN_HANDLE handle = 0;
    std::string volume;
    const std::size_t sep = prefix.find_first_of("\\/");
    if (sep != std::string::npos) {
        // SERVER/VOLUME:PATH
        const std::string serverName = prefix.substr(0, sep);
        volume = prefix.substr(sep + 1);
        const ClientConnection* c = n.workstation.connectionTo(serverName);
        if (!c) return n.server(serverName) ? nwerr::NO_CONNECTION_TO_SERVER : nwerr::UNKNOWN_FILE_SERVER;
        handle = c->handle;
    } else if (prefix.size() == 1 && prefix[0] >= 'A' && prefix[0] <= 'Z') {
        // A drive letter: the mapping's path, then what follows the colon below it.
        const auto d = n.workstation.drives.find(prefix[0]);
        if (d == n.workstation.drives.end()) return nwerr::INVALID_PATH;
        handle = d->second.handle;
        const std::size_t mapColon = d->second.path.find(':');
        volume = d->second.path.substr(0, mapColon);
        rest = d->second.path.substr(mapColon + 1) + "\\" + rest;
    } else {
        // VOLUME:PATH on the given connection's server, or on the primary one.
        volume = prefix;
        handle = link(n, *conn) ? *conn : n.workstation.primary;
    }
    const auto l = link(n, handle);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (volume.empty() || !l->server.volume(volume)) return nwerr::NO_SUCH_VOLUME;

    // "." and ".." are resolved here so that no path can climb out of its volume.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = rest.find_first_of("\\/", start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") {
            if (parts.empty()) return nwerr::INVALID_PATH;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out = volume + ":";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    if (out.size() >= nwrec::PATH_SIZE) return nwerr::INVALID_PATH;
    if (noting()) note("resolved=\"" + out + "\"");
    *conn = handle;
    if (dirHandle) *dirHandle = 0;
    nwbuf::put(newPath, nwrec::PATH_SIZE, out);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
