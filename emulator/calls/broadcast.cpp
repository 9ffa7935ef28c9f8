// Broadcast messages: each connection of a server has a reception mode and room for one waiting message.
#include <string>

#include "calls/api.h"
#include "calls/common.h"

namespace emu::impl {

namespace {

// Delivery results per target connection.
constexpr nuint8 DELIVERED = 0x00;
constexpr nuint8 REFUSED = 0xFC;  // reception off or server-only, or a message still waiting
constexpr nuint8 NOT_LOGGED_IN = 0xFD;

// The state is marked changed only when the mode really differs, so setting the current mode again
// records nothing.
NWCCODE setMode(NWCONN_HANDLE conn, BroadcastMode mode) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (l->conn.broadcastMode != mode) {
        l->conn.broadcastMode = mode;
        changed();
    }
    return nwerr::SUCCESSFUL;
}

// A message as the 128-byte buffers carry it: at most 127 characters, never read beyond them.
std::optional<std::string> messageText(const char* message) { return inText(message, nwrec::MESSAGE_SIZE - 1); }

}  // namespace

NWCCODE NWSetBroadcastMode(NWCONN_HANDLE conn, nuint16 mode) {
    // Modes are numbered up to Stored, and any larger number is refused before the connection is
    // looked up.
    if (mode > static_cast<nuint16>(BroadcastMode::Stored)) return nwerr::INVALID_PARAMETER;
    return setMode(conn, static_cast<BroadcastMode>(mode));
}

NWCCODE NWEnableBroadcasts(NWCONN_HANDLE conn) { return setMode(conn, BroadcastMode::On); }

NWCCODE NWDisableBroadcasts(NWCONN_HANDLE conn) { return setMode(conn, BroadcastMode::Off); }

NWCCODE NWGetBroadCastMessage(NWCONN_HANDLE conn, char* message) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!message) return nwerr::INVALID_PARAMETER;
    // With no message waiting, an empty text is written to the caller's buffer.
    nwbuf::put(message, nwrec::MESSAGE_SIZE, l->conn.message.value_or(std::string{}));
    // A read message is cleared, which frees the connection's single slot so the next sender can
    // deliver again.
    if (l->conn.message) {
        l->conn.message.reset();
        changed();
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWBroadcastToConsole(NWCONN_HANDLE conn, const char* message) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = messageText(message);
    if (!text) return nwerr::INVALID_PARAMETER;
    ConsoleMessage m;
    m.time = l->server.now();
    m.fromConnection = l->conn.number;
    // The sender's name is added only when the connection's object is found in the bindery.
    // Otherwise the entry carries just the connection number.
    if (const BinderyObject* who = l->server.bindery.find(l->conn.object)) m.from = who->name;
    m.text = *text;
    l->server.console.push_back(std::move(m));
    changed();
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSendBroadcastMessage(NWCONN_HANDLE conn, const char* message, nuint16 numConns, const NWCONN_NUM* connList,
                               nuint8* resultList) {
    const auto l = link(net(), conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = messageText(message);
    // An empty target list is allowed with null arrays. When there are targets, both arrays must
    // be given and hold numConns entries.
    if (!text || numConns > nwrec::MAX_BROADCAST_CONNS || (numConns > 0 && (!connList || !resultList)))
        return nwerr::INVALID_PARAMETER;
    if (noting()) {
        std::string targets = "targets=[";
        for (nuint16 i = 0; i < numConns; ++i) {
            if (i) targets += ',';
            targets += std::to_string(connList[i]);
        }
        note(targets + "]");
    }
    bool stored = false;
    for (nuint16 i = 0; i < numConns; ++i) {
        Connection* target = l->server.connection(connList[i]);
        // A missing connection and one with no object logged in both count as not logged in.
        if (!target || target->object == 0) {
            resultList[i] = NOT_LOGGED_IN;
        } else if (target->broadcastMode == BroadcastMode::ServerOnly || target->broadcastMode == BroadcastMode::Off ||
                   target->message) {
            // A waiting message is never overwritten; the target must read it before another can
            // be delivered.
            resultList[i] = REFUSED;
        } else {
            target->message = *text;
            resultList[i] = DELIVERED;
            stored = true;
        }
    }
    // One change is recorded for the whole batch, and none at all if every target was refused or
    // absent.
    if (stored) changed();
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
