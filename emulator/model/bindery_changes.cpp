// The bindery as the bindery-writing calls change it: objects removed, renamed and secured, properties
// removed, secured and written segment by segment, and LOGIN_CONTROL kept up by logins and password changes.
#include <algorithm>
#include <cstring>

#include <kavel/client/bindery_records.h>
#include <kavel/client/nwerrors.h>

#include "model/bindery.h"
#include "model/connections.h"
#include "model/trustees.h"

namespace emu::bindery {

namespace {

constexpr std::size_t SEGMENT = Property::SEGMENT_SIZE;

std::uint16_t highFirst16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] << 8 | b[1]); }

// A date of LOGIN_CONTROL (year - 1900, month, day; year 0: none) as seconds, for comparing with today.
std::optional<std::int64_t> dayOf(const std::uint8_t* b) {
    if (b[0] == 0) return std::nullopt;
    const DateTime d{1900 + b[0], b[1], b[2], 0, 0, 0};
    if (!d.valid()) return std::nullopt;
    return d.toSeconds();
}

void putDay(std::uint8_t* b, const DateTime& d) {
    b[0] = static_cast<std::uint8_t>(std::clamp(d.year - 1900, 0, 255));
    b[1] = static_cast<std::uint8_t>(d.month);
    b[2] = static_cast<std::uint8_t>(d.day);
}

std::int64_t startOfDay(const DateTime& t) { return DateTime{t.year, t.month, t.day, 0, 0, 0}.toSeconds(); }

// LOGIN_CONTROL's first segment, or none when the object has none worth reading.
std::optional<std::vector<std::uint8_t>> loginControl(Db& db, std::string_view server, ObjectId object) {
    std::vector<std::uint8_t> value = itemValue(db, server, object, "LOGIN_CONTROL");
    if (value.size() < nwrec::LC_BAD_LOGIN_COUNT + 2) return std::nullopt;
    value.resize(std::max(value.size(), SEGMENT), 0);
    return value;
}

void keepLoginControl(Db& db, std::string_view server, ObjectId object, const std::vector<std::uint8_t>& value) {
    db.run(Sql("UPDATE properties SET value = ? WHERE server = ? AND object = ? AND name = 'LOGIN_CONTROL'"), value,
           server, object);
}

// The station is one of those NODE_CONTROL lists (network and node, 10 bytes each; a node of all 0xFF takes any
// station of that network), or the object lists none.
bool stationAllowed(Db& db, std::string_view server, ObjectId object, const StationAddress& station) {
    const std::vector<std::uint8_t> list = itemValue(db, server, object, "NODE_CONTROL");
    bool any = false;
    for (std::size_t at = 0; at + 10 <= list.size(); at += 10) {
        const std::uint8_t* e = list.data() + at;
        if (std::all_of(e, e + 10, [](std::uint8_t b) { return b == 0; })) break;
        any = true;
        const std::uint32_t network = static_cast<std::uint32_t>(e[0]) << 24 | e[1] << 16 | e[2] << 8 | e[3];
        const bool anyNode = std::all_of(e + 4, e + 10, [](std::uint8_t b) { return b == 0xFF; });
        if (network == station.network && (anyNode || std::equal(e + 4, e + 10, station.node.begin()))) return true;
    }
    return !any;
}

}  // namespace

ObjectId unusedId(Db& db, std::string_view server) {
    // Above every ID in use, so that a deleted object's ID is not handed out again while something may still
    // remember it; the ID 0xFFFFFFFF starts scans and is never an object's.
    const std::int64_t highest = db.scalar(Sql("SELECT max(id) FROM objects WHERE server = ?"), 0, server);
    if (highest < 0xFFFFFFFE) return static_cast<ObjectId>(highest + 1);
    for (ObjectId id = 1; id < 0xFFFFFFFF; ++id)
        if (!find(db, server, id)) return id;
    return 0;
}

void remove(Db& db, std::string_view server, ObjectId id) {
    trustees::forget(db, server, id);
    // Its place in other objects' sets becomes an empty slot, so the other members keep theirs.
    db.run(Sql("UPDATE set_slots SET member = 0 WHERE server = ? AND member = ?"), server, id);
    db.run(Sql("DELETE FROM objects WHERE server = ? AND id = ?"), server, id);
}

void rename(Db& db, std::string_view server, ObjectId id, std::string_view name) {
    db.run(Sql("UPDATE objects SET name = ? WHERE server = ? AND id = ?"), name, server, id);
}

void setSecurity(Db& db, std::string_view server, ObjectId id, std::uint8_t security) {
    db.run(Sql("UPDATE objects SET security = ? WHERE server = ? AND id = ?"), security, server, id);
}

void removeProperty(Db& db, std::string_view server, ObjectId object, std::string_view name) {
    db.run(Sql("DELETE FROM properties WHERE server = ? AND object = ? AND name = ?"), server, object, name);
}

void setPropertySecurity(Db& db, std::string_view server, ObjectId object, std::string_view name,
                         std::uint8_t security) {
    db.run(Sql("UPDATE properties SET security = ? WHERE server = ? AND object = ? AND name = ?"), security, server,
           object, name);
}

void writeSegment(Db& db, std::string_view server, ObjectId object, std::string_view name, std::size_t segment,
                  const std::uint8_t* bytes, bool more) {
    std::vector<std::uint8_t> value = itemValue(db, server, object, name);
    const std::size_t end = segment * SEGMENT;
    if (more)
        value.resize(std::max(value.size(), end), 0);
    else
        value.resize(end, 0);
    std::memcpy(value.data() + end - SEGMENT, bytes, SEGMENT);
    db.run(Sql("UPDATE properties SET value = ? WHERE server = ? AND object = ? AND name = ?"), value, server, object,
           name);
}

std::optional<Property> nextProperty(Db& db, std::string_view server, ObjectId object,
                                     const std::optional<std::string>& after, std::string_view pattern) {
    Statement q = db.query(
        Sql("SELECT name FROM properties WHERE server = ? AND object = ? AND name > ? ORDER BY name"), server, object,
        after.value_or(std::string()));
    while (q.next()) {
        const std::string name = q.text(0);
        if (matchPattern(pattern, name)) return property(db, server, object, name);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> itemValue(Db& db, std::string_view server, ObjectId object, std::string_view name) {
    const auto p = property(db, server, object, name);
    if (!p || p->isSet()) return {};
    return p->value;
}

std::uint32_t admitLogin(Db& db, const Server& server, ObjectId object, const StationAddress& station,
                         std::uint16_t connection) {
    auto control = loginControl(db, server.name, object);
    if (!stationAllowed(db, server.name, object, station)) return nwerr::LOGIN_STATION_RESTRICTED;
    if (!control) return nwerr::SUCCESSFUL;
    std::vector<std::uint8_t>& c = *control;
    const DateTime now = server.now();
    const std::int64_t today = startOfDay(now);

    if (c[nwrec::LC_ACCOUNT_DISABLED] == 1) return nwerr::ACCOUNT_DISABLED;
    if (const auto expires = dayOf(&c[nwrec::LC_ACCOUNT_EXPIRES]); expires && today >= *expires)
        return nwerr::ACCOUNT_DISABLED;
    // The connection logging in again does not count against its own limit.
    const std::uint16_t most = highFirst16(&c[nwrec::LC_MAX_CONNECTIONS]);
    if (most != 0) {
        const auto others = connections::of(db, server.name, object, std::size_t{most} + 1);
        const auto held = std::count_if(others.begin(), others.end(), [&](std::uint16_t n) { return n != connection; });
        if (held >= most) return nwerr::MAXIMUM_LOGINS_EXCEEDED;
    }
    // One bit per half hour of the week from Sunday midnight, lowest bit first.
    const int slot = now.weekday() * 48 + now.hour * 2 + now.minute / 30;
    if (((c[nwrec::LC_TIME_MAP + slot / 8] >> (slot % 8)) & 1) == 0) return nwerr::LOGIN_TIME_RESTRICTED;

    std::uint32_t code = nwerr::SUCCESSFUL;
    if (const auto expires = dayOf(&c[nwrec::LC_PASSWORD_EXPIRES]); expires && today >= *expires) {
        if (c[nwrec::LC_GRACE_LOGINS] == 0) return nwerr::PASSWORD_EXPIRED_NO_GRACE;
        --c[nwrec::LC_GRACE_LOGINS];
        code = nwerr::PASSWORD_EXPIRED;
    }
    std::uint8_t* last = &c[nwrec::LC_LAST_LOGIN];
    putDay(last, now);
    last[3] = static_cast<std::uint8_t>(now.hour);
    last[4] = static_cast<std::uint8_t>(now.minute);
    last[5] = static_cast<std::uint8_t>(now.second);
    keepLoginControl(db, server.name, object, c);
    return code;
}

void noteBadLogin(Db& db, std::string_view server, ObjectId object) {
    auto control = loginControl(db, server, object);
    if (!control) return;
    std::uint8_t* count = &(*control)[nwrec::LC_BAD_LOGIN_COUNT];
    const std::uint16_t n = highFirst16(count);
    if (n == 0xFFFF) return;
    count[0] = static_cast<std::uint8_t>((n + 1) >> 8);
    count[1] = static_cast<std::uint8_t>(n + 1);
    keepLoginControl(db, server, object, *control);
}

void notePasswordChanged(Db& db, const Server& server, ObjectId object) {
    auto control = loginControl(db, server.name, object);
    if (!control) return;
    std::vector<std::uint8_t>& c = *control;
    const std::uint16_t days = highFirst16(&c[nwrec::LC_PASSWORD_INTERVAL]);
    if (days != 0) {
        const DateTime due = DateTime::fromSeconds(startOfDay(server.now()) + std::int64_t{days} * 86400);
        putDay(&c[nwrec::LC_PASSWORD_EXPIRES], due);
    }
    c[nwrec::LC_GRACE_LOGINS] = c[nwrec::LC_GRACE_RESET];
    keepLoginControl(db, server.name, object, c);
}

}  // namespace emu::bindery
