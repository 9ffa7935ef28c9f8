// Unit kavel: broadcast messages.
#include <algorithm>

#include <kavel/calls/kavel.h>
#include <kavel/calls/kavel_private.h>
#include <kavel/core/nwtypes.h>
#include <kavel/client/nwbuffer.h>

namespace kavel {

namespace {
// The client's message buffers hold 127 characters and the zero; a longer message is cut.
using Message = nwbuf::Text<nwrec::MESSAGE_SIZE>;
// A result entry the client did not fill must never read as "delivered" (0).
constexpr nuint8 notDelivered = 0xFF;
}  // namespace

// Reads the broadcast state from the connection information; 0 comes back both on failure and for
// a state that is itself 0.
std::uint16_t getBroadcastMode(std::uint32_t conn) {
    auto info = cells::NWCCGetConnInfo.get();
    if (!info) return 0;
    conn = errors.conn(conn);
    nuint16 mode = 0;
    return errors.record(info(conn, nwrec::CONN_INFO_BROADCAST_STATE, sizeof mode, &mode)) ? mode : 0;
}

bool setBroadcastMode(std::uint32_t conn, std::uint16_t mode) {
    auto setMode = cells::NWSetBroadcastMode.get();
    return setMode && errors.record(setMode(conn, mode));
}

bool castOn(std::uint32_t conn) {
    auto enable = cells::NWEnableBroadcasts.get();
    return enable && errors.record(enable(conn));
}

bool castOff(std::uint32_t conn) {
    auto disable = cells::NWDisableBroadcasts.get();
    return disable && errors.record(disable(errors.conn(conn)));
}

// Empty when the client lacks the call or the receive fails.
std::string getBroadcastMessage(std::uint32_t conn) {
    auto receive = cells::NWGetBroadCastMessage.get();
    if (!receive) return {};
    conn = errors.conn(conn);
    char message[nwrec::MESSAGE_SIZE] = {};
    if (!errors.record(receive(conn, message))) return {};
    return nwbuf::get(message);
}

bool broadcastToConsole(std::uint32_t conn, const std::string& message) {
    auto toConsole = cells::NWBroadcastToConsole.get();
    return toConsole && errors.record(toConsole(errors.conn(conn), Message(message)));
}

// Sends to one connection; true only when the call succeeds and its single result entry reads 0.
bool broadcastToConn(std::uint32_t conn, std::uint16_t connNumber, const std::string& message) {
    auto send = cells::NWSendBroadcastMessage.get();
    if (!send) return false;
    conn = errors.conn(conn);
    const NWCONN_NUM target = connNumber;
    nuint8 result = notDelivered;
    return errors.record(send(conn, Message(message), 1, &target, &result)) && result == 0;
}

// Sends the message to every connection the user is logged in on; true when at least one
// connection took it.
bool sendLineMessage(std::uint32_t conn, const std::string& user, const std::string& message) {
    auto connNumbers = cells::NWGetObjectConnectionNumbers.get();
    auto send = cells::NWSendBroadcastMessage.get();
    if (!connNumbers || !send) return false;
    conn = errors.conn(conn);

    constexpr nuint16 maxConns = nwrec::MAX_BROADCAST_CONNS;
    NWCONN_NUM numbers[maxConns] = {};
    nuint16 count = 0;
    const nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(UpperCase(user));
    // A user with no connections gives false without any send.
    if (!errors.quiet(connNumbers(conn, name, nwtypes::OT_USER, &count, numbers, maxConns)) || count == 0)
        return false;
    // Clamped so the send never reads past numbers, even if the client reports more connections
    // than it was given room for.
    count = std::min(count, maxConns);

    nuint8 results[maxConns];
    // Every entry starts as notDelivered, so entries the client does not fill cannot count as
    // delivered.
    std::fill(std::begin(results), std::end(results), notDelivered);
    // A call that failed as a whole delivered nothing, whatever its result list holds.
    if (!errors.quiet(send(conn, Message(message), count, numbers, results))) return false;
    // For two connections, results {0xFF, 0} give true: one delivery is enough.
    return std::any_of(results, results + count, [](nuint8 r) { return r == 0; });
}

}  // namespace kavel
