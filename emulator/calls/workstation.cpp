// Start-up and this workstation's side of its connections: the primary connection, the list of handles (which
// are also the connection references), the error mode, the preferred server, and opening connections by
// server or tree name.
#include <algorithm>
#include <vector>

#include "calls/api.h"
#include "calls/common.h"

namespace emu::impl {

// Both arguments are ignored and the call always succeeds. The gate lets this function retry
// opening a network after an earlier failure, so calling it is how a client gets a new attempt.
NWCCODE NWCallsInit(void*, void*) {
    // The gate has opened the network by now; there is nothing else to start.
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetPrimaryConnectionID(NWCONN_HANDLE* conn) { return primaryHandle(conn); }

// A connection reference and a handle are the same number here, so this reads the same primary
// value that NWGetPrimaryConnectionID reads.
NWCCODE NWCCGetPrimConnRef(nuint32* connRef) { return primaryHandle(connRef); }

NWCCODE NWSetPrimaryConnectionID(NWCONN_HANDLE conn) {
    // Only a handle that link() accepts can become primary.
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    // The store is written only when the primary actually changes, so setting the same handle
    // twice makes just one change.
    if (workstation::get(db()).primary != conn) workstation::setPrimary(db(), conn);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionList(nuint32, nuint16* connList, nuint16 maxConns, nuint16* numConns) {
    // numConns is always required. connList may be null only when maxConns is 0.
    if (!numConns || (maxConns > 0 && !connList)) return nwerr::INVALID_PARAMETER;
    // At most maxConns handles are asked for, so the transform below writes no more entries than
    // the caller said connList holds.
    const std::vector<std::uint32_t> handles = workstation::handles(db(), maxConns);
    // Handles are 32-bit but list entries are 16-bit: each handle is narrowed by the cast, keeping
    // only its low 16 bits.
    std::transform(handles.begin(), handles.end(), connList, [](std::uint32_t h) { return static_cast<nuint16>(h); });
    *numConns = static_cast<nuint16>(handles.size());
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetConnectionHandle(const char* serverName, nuint16, NWCONN_HANDLE* conn, nuint16*) {
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    if (!name || !conn) return nwerr::INVALID_PARAMETER;
    if (const auto c = workstation::connectionTo(db(), *name)) {
        *conn = c->handle;
        return nwerr::SUCCESSFUL;
    }
    // A server that is known but has no connection from this workstation gets
    // NO_CONNECTION_TO_SERVER. A name that matches no server gets UNKNOWN_FILE_SERVER.
    return servers::named(db(), *name) ? nwerr::NO_CONNECTION_TO_SERVER : nwerr::UNKNOWN_FILE_SERVER;
}

NWCCODE NWGetMaximumConnections(nuint16* maxConns) {
    if (!maxConns) return nwerr::INVALID_PARAMETER;
    *maxConns = workstation::get(db()).maxConnections;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSetNetWareErrorMode(nuint8 mode, nuint8* prevMode) {
    // Only modes 0, 1 and 2 are accepted.
    if (mode > 2) return nwerr::INVALID_PARAMETER;
    const std::uint8_t previous = workstation::get(db()).errorMode;
    // prevMode is optional. The new mode is written only when it differs from the current one.
    if (prevMode) *prevMode = previous;
    if (previous != mode) workstation::setErrorMode(db(), mode);
    return nwerr::SUCCESSFUL;
}

// Opening by reference creates nothing: the reference already is the handle, so it is only checked
// and handed back.
NWCCODE NWCCOpenConnByRef(nuint32 connRef, nuint32, nuint32, NWCONN_HANDLE* conn) {
    if (!conn) return nwerr::INVALID_PARAMETER;
    if (!link(connRef)) return nwerr::INVALID_CONNECTION;
    *conn = connRef;
    return nwerr::SUCCESSFUL;
}

// The iterator holds the last handle returned. Both outputs get the next handle, so passing the
// iterator back continues the scan until NO_MORE_ENTRIES.
NWCCODE NWCCScanConnRefs(nuint32* scanIterator, nuint32* connRef) {
    if (!scanIterator || !connRef) return nwerr::INVALID_PARAMETER;
    // noting() is checked first so the note text is built only when it would be kept.
    if (noting()) note("iterator=" + std::to_string(*scanIterator));
    const auto next = workstation::handleAfter(db(), *scanIterator);
    if (!next) return nwerr::NO_MORE_ENTRIES;
    *scanIterator = *next;
    *connRef = *next;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCCSetPrefServerName(const char* serverName) {
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    // Unlike NWGetConnectionHandle, an empty name is rejected here.
    if (!name || name->empty()) return nwerr::INVALID_PARAMETER;
    const auto s = servers::named(db(), *name);
    if (!s) return nwerr::UNKNOWN_FILE_SERVER;
    // The lookup uses the server's recorded name rather than the caller's text, and the preference
    // is stored under that recorded name too.
    const auto c = workstation::connectionTo(db(), s->name);
    if (!c) return nwerr::NO_CONNECTION_TO_SERVER;
    workstation::setPreferredServer(db(), s->name);
    // Setting the preferred server also makes its connection the primary one.
    workstation::setPrimary(db(), c->handle);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCCOpenConnByName(NWCONN_HANDLE, const char* name, nuint32 nameFormat, nuint32 openState, nuint32,
                           NWCONN_HANDLE* conn) {
    const auto given = inText(name, nwrec::OBJECT_NAME_SIZE);
    if (!given || given->empty() || !conn) return nwerr::INVALID_PARAMETER;
    // Any open state other than licensed or unlicensed is refused before a name is resolved.
    if (openState != nwrec::OPEN_LICENSED && openState != nwrec::OPEN_UNLICENSED) return nwerr::INVALID_PARAMETER;
    std::optional<Server> target;
    if (nameFormat == nwrec::NAME_FORMAT_BIND) {
        target = servers::named(db(), *given);
    } else if (nameFormat == nwrec::NAME_FORMAT_NDS_TREE) {
        // Any server of the tree will do; one this workstation is attached to already is preferred.
        for (const Server& s : servers::ofTree(db(), *given)) {
            if (workstation::connectionTo(db(), s.name)) {
                target = s;
                break;
            }
            if (!target) target = s;
        }
    } else {
        return nwerr::INVALID_PARAMETER;
    }
    if (!target) return nwerr::UNKNOWN_FILE_SERVER;
    // An existing connection is reused as it is; openState plays no part then.
    if (const auto c = workstation::connectionTo(db(), target->name)) {
        *conn = c->handle;
        return nwerr::SUCCESSFUL;
    }
    // A new connection is licensed only for OPEN_LICENSED, and an empty result means no connection
    // slot was free.
    const auto c = connections::attach(db(), *target, openState == nwrec::OPEN_LICENSED);
    if (!c) return nwerr::NO_FREE_CONNECTION_SLOTS;
    *conn = c->handle;
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
