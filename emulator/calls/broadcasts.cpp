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

NWCCODE setMode(NWCONN_HANDLE conn, BroadcastMode mode) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (l->conn.broadcastMode != mode) connections::setBroadcastMode(db(), l->server.name, l->conn.number, mode);
    return nwerr::SUCCESSFUL;
}

}  // namespace

NWCCODE NWSetBroadcastMode(NWCONN_HANDLE conn, nuint16 mode) {
    if (mode > static_cast<nuint16>(BroadcastMode::Stored)) return nwerr::INVALID_PARAMETER;
    return setMode(conn, static_cast<BroadcastMode>(mode));
}

NWCCODE NWEnableBroadcasts(NWCONN_HANDLE conn) { return setMode(conn, BroadcastMode::On); }

NWCCODE NWDisableBroadcasts(NWCONN_HANDLE conn) { return setMode(conn, BroadcastMode::Off); }

NWCCODE NWGetBroadCastMessage(NWCONN_HANDLE conn, char* message) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!message) return nwerr::INVALID_PARAMETER;
    // Read and taken in the one transaction of this call: a message is handed to exactly one reader.
    nwbuf::put(message, nwrec::MESSAGE_SIZE, l->conn.message.value_or(std::string{}));
    if (l->conn.message) connections::setMessage(db(), l->server.name, l->conn.number, std::nullopt);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSendBroadcastMessage(NWCONN_HANDLE conn, const char* message, nuint16 numConns, const NWCONN_NUM* connList,
                               nuint8* resultList) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = messageText(message);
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
    for (nuint16 i = 0; i < numConns; ++i) {
        const auto target = connections::get(db(), l->server.name, connList[i]);
        if (!target || target->object == 0) {
            resultList[i] = NOT_LOGGED_IN;
        } else if (target->broadcastMode == BroadcastMode::ServerOnly || target->broadcastMode == BroadcastMode::Off ||
                   target->message) {
            resultList[i] = REFUSED;
        } else {
            connections::setMessage(db(), l->server.name, target->number, *text);
            resultList[i] = DELIVERED;
        }
    }
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
