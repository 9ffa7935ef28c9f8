// The connection-control library: connection references (equal to the handles), connection information,
// the preferred server, and opening connections by server or tree name.
#include "calls/api.h"
#include "calls/common.h"
#include "model/records.h"

namespace emu::impl {

// References and handles are the same numbers here, so the primary connection reference is the
// handle that primaryHandle reports for the network.
NWCCODE NWCCGetPrimConnRef(nuint32* connRef) { return primaryHandle(net(), connRef); }

// The reference is handed back unchanged as the handle, and the two middle arguments are not used.
// A reference that link does not resolve gives INVALID_CONNECTION, and nothing is written to conn.
NWCCODE NWCCOpenConnByRef(nuint32 connRef, nuint32, nuint32, NWCONN_HANDLE* conn) {
    if (!conn) return nwerr::INVALID_PARAMETER;
    if (!link(net(), connRef)) return nwerr::INVALID_CONNECTION;
    *conn = connRef;
    return nwerr::SUCCESSFUL;
}

namespace {

// The value goes at the start of the buffer: a 2-byte field when size is 2, a 4-byte field
// otherwise. The caller's length must cover the field, so a 2-byte request with length 1 gives
// BUFFER_TOO_SMALL and writes nothing.
NWCCODE putNumber(void* buffer, nuint32 length, std::uint32_t value, std::size_t size) {
    if (length < size) return nwerr::BUFFER_TOO_SMALL;
    if (size == 2)
        nwbuf::writeAt<std::uint16_t>(buffer, 0, static_cast<std::uint16_t>(value));
    else
        nwbuf::writeAt<std::uint32_t>(buffer, 0, value);
    return nwerr::SUCCESSFUL;
}

NWCCODE putName(void* buffer, nuint32 length, const std::string& text) {
    // A zero length leaves no room even for an empty name, so it is refused before anything is
    // written.
    if (length == 0) return nwerr::BUFFER_TOO_SMALL;
    // The copy is bounded by the smaller of the caller's length and OBJECT_NAME_SIZE, so a larger
    // buffer never receives more than a bindery name's worth.
    nwbuf::put(static_cast<char*>(buffer), std::min<std::size_t>(length, nwrec::OBJECT_NAME_SIZE), text);
    return nwerr::SUCCESSFUL;
}

// Fills the whole version-1 connection-information record in one pass. The record is zeroed first,
// so every field not written below reads as 0.
void fillConnInfo(const Link& l, void* info) {
    auto* rec = static_cast<std::uint8_t*>(info);
    std::memset(rec, 0, nwrec::CONN_INFO_SIZE);
    // The user name comes from the bindery entry of the logged-in object; when the lookup finds
    // nothing, an empty name is written at USER_NAME.
    const BinderyObject* who = l.server.bindery.find(l.conn.object);
    using namespace records::conninfo;
    nwbuf::writeAt<std::uint32_t>(rec, AUTH_STATE, l.conn.object ? 1 : 0);
    nwbuf::writeAt<std::uint32_t>(rec, BROADCAST_STATE, static_cast<std::uint32_t>(l.conn.broadcastMode));
    nwbuf::writeAt<std::uint32_t>(rec, CONN_REF, l.client.handle);
    nwbuf::put(reinterpret_cast<char*>(rec + TREE_NAME), nwrec::CONN_INFO_TREE_NAME_SIZE, l.server.tree);
    nwbuf::writeAt<std::uint32_t>(rec, CONN_NUMBER, l.conn.number);
    nwbuf::writeAt<std::uint32_t>(rec, USER_ID, wireId(l.conn.object));
    nwbuf::put(reinterpret_cast<char*>(rec + SERVER_NAME), nwrec::OBJECT_NAME_SIZE, l.server.name);
    // A server counts as part of a directory tree only when it has a tree name, so an empty tree
    // gives 0 here.
    nwbuf::writeAt<std::uint32_t>(rec, NDS_STATE, l.server.tree.empty() ? 0 : 1);
    // The packet size is a fixed figure and is not taken from the server.
    nwbuf::writeAt<std::uint32_t>(rec, MAX_PACKET_SIZE, 1024);
    nwbuf::writeAt<std::uint32_t>(rec, LICENSE_STATE, l.client.licensed ? 1 : 0);
    rec[SERVER_VERSION] = l.server.major;
    rec[SERVER_VERSION + 1] = l.server.minor;
    rec[SERVER_VERSION + 2] = l.server.revision;
    nwbuf::put(reinterpret_cast<char*>(rec + USER_NAME), nwrec::OBJECT_NAME_SIZE, who ? who->name : std::string{});
}

}  // namespace

// Answers one field per call. The broadcast state is a 2-byte field, the names are bounded copies,
// and the rest are 4-byte fields. An unknown info type gives INVALID_INFO_TYPE only after the
// connection and buffer have passed their checks.
NWCCODE NWCCGetConnInfo(NWCONN_HANDLE conn, nuint32 infoType, nuint32 length, void* buffer) {
    const auto l = link(net(), conn);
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
    const auto l = link(net(), conn);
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

// Walks the workstation's connections in handle order. Each call returns the first handle above
// the iterator and stores it back as the new iterator. With handles 1, 3 and 7, starting at 0
// yields 1, 3 and 7, then NO_MORE_ENTRIES.
NWCCODE NWCCScanConnRefs(nuint32* scanIterator, nuint32* connRef) {
    if (!scanIterator || !connRef) return nwerr::INVALID_PARAMETER;
    if (noting()) note("iterator=" + std::to_string(*scanIterator));
    const auto& conns = net().workstation.connections;
    const auto it = conns.upper_bound(*scanIterator);
    if (it == conns.end()) return nwerr::NO_MORE_ENTRIES;
    *scanIterator = it->first;
    *connRef = it->first;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCCSetPrefServerName(const char* serverName) {
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    if (!name || name->empty()) return nwerr::INVALID_PARAMETER;
    Network& n = net();
    const Server* s = n.server(*name);
    // The server must be known and already attached. Both the preferred name and the primary
    // handle change, and the stored name is the server's own spelling rather than the caller's
    // text.
    if (!s) return nwerr::UNKNOWN_FILE_SERVER;
    const ClientConnection* c = n.workstation.connectionTo(s->name);
    if (!c) return nwerr::NO_CONNECTION_TO_SERVER;
    n.workstation.preferredServer = s->name;
    n.workstation.primary = c->handle;
    // Observers are told only after the change has been made; every failure above leaves the
    // workstation untouched.
    changed();
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCCOpenConnByName(NWCONN_HANDLE, const char* name, nuint32 nameFormat, nuint32 openState, nuint32,
                           NWCONN_HANDLE* conn) {
    const auto given = inText(name, nwrec::OBJECT_NAME_SIZE);
    if (!given || given->empty() || !conn) return nwerr::INVALID_PARAMETER;
    // The open state is checked before any lookup, so a bad state is refused even for an unknown
    // name.
    if (openState != nwrec::OPEN_LICENSED && openState != nwrec::OPEN_UNLICENSED) return nwerr::INVALID_PARAMETER;
    Network& n = net();
    Server* target = nullptr;
    if (nameFormat == nwrec::NAME_FORMAT_BIND) {
        target = n.server(*given);
    } else if (nameFormat == nwrec::NAME_FORMAT_NDS_TREE) {
        // Any server of the tree will do; one this workstation is attached to already is preferred.
        for (Server* s : n.serversOfTree(*given)) {
            if (n.workstation.connectionTo(s->name)) {
                target = s;
                break;
            }
            // The first server of the tree is kept as a fallback until an attached one turns up.
            // With A not attached and B attached, A is taken first and then replaced by B.
            if (!target) target = s;
        }
    } else {
        return nwerr::INVALID_PARAMETER;
    }
    // An unknown server name, or a tree with no servers, gives UNKNOWN_FILE_SERVER.
    if (!target) return nwerr::UNKNOWN_FILE_SERVER;
    // An existing connection is returned as it is; its licensed state is not changed to match
    // openState, and changed is not called.
    if (const ClientConnection* c = n.workstation.connectionTo(target->name)) {
        *conn = c->handle;
        return nwerr::SUCCESSFUL;
    }
    ClientConnection* c = n.attach(*target);
    // A null result from attach is reported as having no free connection slots.
    if (!c) return nwerr::NO_FREE_CONNECTION_SLOTS;
    // Only a newly made connection takes its licensed state from openState.
    c->licensed = openState == nwrec::OPEN_LICENSED;
    *conn = c->handle;
    changed();
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
