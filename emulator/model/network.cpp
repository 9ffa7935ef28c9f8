/*
 * Implements the model's helpers. These cover ASCII case folding, calendar conversion of DateTime
 * through the civil functions, and item values and member slots of bindery properties. Bindery
 * keeps three indexes (by ID, by name and type, by type) that add, remove and rename update
 * together, which is why names and types must change only through rename. Server clocks are an
 * offset added to the host's local time. Connection numbers and workstation handles are the lowest
 * free keys of ordered maps. Network::attach creates both ends of a connection at once: the
 * server's entry and the workstation's handle.
 */
#include "model/network.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

#include <kavel/client/civil.h>

namespace emu {

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// ---- dates

namespace {

// Rounds toward negative infinity where / truncates toward zero. For -1 / 86400, a / b is 0, the
// remainder is non-zero and the signs differ, so the result is -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int daysInMonth(int year, int month) { return civil::daysInMonth(year, month); }

std::int64_t DateTime::toSeconds() const {
    return civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

// Floor division keeps rest in [0, 86400) for instants before 1970. For s = -1, days is -1 and
// rest is 86399, which gives 23:59:59 on the day before day 0.
DateTime DateTime::fromSeconds(std::int64_t s) {
    DateTime t;
    const std::int64_t days = floorDiv(s, 86400);
    const std::int64_t rest = s - days * 86400;
    const civil::Date date = civil::civilFromDays(days);
    t.year = static_cast<int>(date.year);
    t.month = static_cast<int>(date.month);
    t.day = static_cast<int>(date.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// localtime_r fills tm reentrantly. tm counts years from 1900 and months from 0, hence the
// additions.
DateTime DateTime::hostNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int DateTime::weekday() const {
    const std::int64_t days = civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // days % 7 lies in [-6, 6] for negative days; adding 11 keeps it non-negative before the last
    // modulo. Day 0 gives 11 % 7 = 4, and day -1 gives 10 % 7 = 3.
    return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool DateTime::valid() const {
    // The year range matches the four digits that text() writes and parse() reads. The day is
    // checked against its own month, so day 30 of month 2 fails.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::string DateTime::text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS, exactly.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // A field is accepted only if from_chars consumes every character of it. So "1 " in the month
    // field fails. "-1" does parse, but valid() then rejects it.
    auto number = [&](std::size_t pos, std::size_t len, int& out) {
        const char* first = text.data() + pos;
        const auto [ptr, ec] = std::from_chars(first, first + len, out);
        return ec == std::errc{} && ptr == first + len;
    };
    DateTime t;
    if (!number(0, 4, t.year) || !number(5, 2, t.month) || !number(8, 2, t.day) || !number(11, 2, t.hour) ||
        !number(14, 2, t.minute) || !number(17, 2, t.second) || !t.valid())
        return std::nullopt;
    return t;
}

// ---- properties and objects

std::size_t Property::segmentCount() const {
    // Ceiling division: 129 bytes need 2 segments of 128, 33 slots need 2 segments of 32, and an
    // empty value has 0 segments.
    const std::size_t n = isSet() ? slots.size() : bytes.size();
    const std::size_t per = isSet() ? SLOTS_PER_SEGMENT : SEGMENT_SIZE;
    return (n + per - 1) / per;
}

void Property::setText(std::string_view text) {
    // The terminating zero lets text() find the end; an empty text stores a single zero byte.
    bytes.assign(text.begin(), text.end());
    bytes.push_back(0);
}

std::string Property::text() const {
    // Without a zero byte, the whole vector is the text.
    const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), zero);
}

bool Property::contains(ObjectId member) const {
    // 0 marks an empty slot, so it is never a member.
    return member != 0 && std::find(slots.begin(), slots.end(), member) != slots.end();
}

bool Property::addMember(ObjectId member) {
    if (member == 0 || contains(member)) return false;
    // Refilling a hole left by removeMember keeps the slots dense before the vector grows.
    const auto empty = std::find(slots.begin(), slots.end(), ObjectId{0});
    if (empty != slots.end())
        *empty = member;
    else
        slots.push_back(member);
    return true;
}

// The slot is zeroed, not erased, so every other member stays in its slot and segment.
bool Property::removeMember(ObjectId member) {
    const auto it = member == 0 ? slots.end() : std::find(slots.begin(), slots.end(), member);
    if (it == slots.end()) return false;
    *it = 0;
    return true;
}

std::vector<ObjectId> Property::members() const {
    std::vector<ObjectId> out;
    for (ObjectId id : slots)
        if (id != 0) out.push_back(id);
    return out;
}

Property* BinderyObject::property(std::string_view name) {
    // The map key is compared exactly; no case is folded here.
    const auto it = properties.find(std::string(name));
    return it == properties.end() ? nullptr : &it->second;
}

const Property* BinderyObject::property(std::string_view name) const {
    const auto it = properties.find(std::string(name));
    return it == properties.end() ? nullptr : &it->second;
}

// ---- bindery

bool matchPattern(std::string_view pattern, std::string_view name) {
    // Iterative wildcard match with one backtracking point: linear in practice, never exponential.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    // On a mismatch after a *, the star absorbs one more name character and matching resumes just
    // after it. For "A*B" against "AXB": A matches, * records p = 1 and n = 1, B fails against X,
    // backtracking sets p = 2 and n = 2, and B matches.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars have been skipped, so "A*" matches "A". An empty pattern matches only an
    // empty name.
    return p == pattern.size();
}

BinderyObject* Bindery::find(ObjectId id) {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

const BinderyObject* Bindery::find(ObjectId id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

BinderyObject* Bindery::find(std::string_view name, std::uint16_t type) {
    // Calls the const overload; the result points into this object's own map, which is not const
    // here.
    return const_cast<BinderyObject*>(std::as_const(*this).find(name, type));
}

const BinderyObject* Bindery::find(std::string_view name, std::uint16_t type) const {
    const std::string key(name);
    if (type != objtype::WILD) {
        const auto it = byName_.find(std::make_pair(key, type));
        return it == byName_.end() ? nullptr : find(it->second);
    }
    const BinderyObject* best = nullptr;
    // byName_ is ordered by (name, type), so the lower bound with type 0 is the first entry of
    // that name. The loop visits every type of that name, keeping the lowest ID.
    for (auto it = byName_.lower_bound(std::make_pair(key, std::uint16_t{0}));
         it != byName_.end() && it->first.first == key; ++it)
        if (!best || it->second < best->id) best = find(it->second);
    return best;
}

const BinderyObject* Bindery::next(std::optional<ObjectId> after, std::string_view pattern, std::uint16_t type) const {
    const bool wild = pattern.find_first_of("*?") != std::string_view::npos;
    // A pattern without * or ? is matched exactly, so the name index finds every candidate. Each
    // is filtered by type and by lying strictly above after.
    if (!wild) {
        // One name: the candidates come from the name index, never from a walk.
        const BinderyObject* best = nullptr;
        const std::string key(pattern);
        for (auto it = byName_.lower_bound(std::make_pair(key, std::uint16_t{0}));
             it != byName_.end() && it->first.first == key; ++it) {
            if (type != objtype::WILD && it->first.second != type) continue;
            if (after && it->second <= *after) continue;
            if (!best || it->second < best->id) best = find(it->second);
        }
        return best;
    }
    if (type != objtype::WILD) {
        const auto ids = byType_.find(type);
        if (ids == byType_.end()) return nullptr;
        // The type's ID set is ordered, so upper_bound starts strictly above after, and the first
        // match is the lowest such ID.
        for (auto it = after ? ids->second.upper_bound(*after) : ids->second.begin(); it != ids->second.end(); ++it) {
            const BinderyObject* o = find(*it);
            if (matchPattern(pattern, o->name)) return o;
        }
        return nullptr;
    }
    // With any type and a wildcard pattern, objects are walked in ID order and each name is
    // tested.
    for (auto it = after ? byId_.upper_bound(*after) : byId_.begin(); it != byId_.end(); ++it)
        if (matchPattern(pattern, it->second.name)) return &it->second;
    return nullptr;
}

BinderyObject& Bindery::add(BinderyObject object) {
    // All three checks run before any index is touched, so a throw leaves the bindery unchanged.
    if (object.id == 0) throw std::invalid_argument("object " + object.name + " has ID 0");
    if (byId_.count(object.id)) throw std::invalid_argument("object ID of " + object.name + " is used twice");
    const auto key = std::make_pair(object.name, object.type);
    if (byName_.count(key)) throw std::invalid_argument("object " + object.name + " exists twice with one type");
    const ObjectId id = object.id;
    byName_.emplace(key, id);
    byType_[object.type].insert(id);
    return byId_.emplace(id, std::move(object)).first->second;
}

bool Bindery::remove(ObjectId id) {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return false;
    // The name and type used as the index key are read from the object before it is erased.
    byName_.erase(std::make_pair(it->second.name, it->second.type));
    byType_[it->second.type].erase(id);
    byId_.erase(it);
    return true;
}

bool Bindery::rename(ObjectId id, const std::string& newName) {
    BinderyObject* o = find(id);
    // Renaming to the current name fails too, since the object's own (name, type) entry is found.
    if (!o || byName_.count(std::make_pair(newName, o->type))) return false;
    byName_.erase(std::make_pair(o->name, o->type));
    o->name = newName;
    byName_.emplace(std::make_pair(newName, o->type), id);
    return true;
}

ObjectId Bindery::unusedId() const {
    // Dynamic IDs are handed out above the highest one, wrapping to the first gap when the top is taken.
    if (byId_.empty()) return 0x00010001;
    // For IDs {1, 2, 5} the top is 5, so 6 is returned.
    const ObjectId top = byId_.rbegin()->first;
    if (top < 0xFFFFFFFE) return top + 1;
    // When the top is too high, the first gap from 1 is used: IDs {1, 2, 5, top} give 3.
    ObjectId candidate = 1;
    for (const auto& [id, object] : byId_) {
        if (id != candidate) break;
        ++candidate;
    }
    return candidate;
}

// ---- servers

DateTime Server::now() const { return DateTime::fromSeconds(DateTime::hostNow().toSeconds() + clockOffset); }

// Stores only the difference, so now() keeps advancing with the host clock. Setting the clock one
// hour ahead stores 3600.
void Server::setClock(const DateTime& t) { clockOffset = t.toSeconds() - DateTime::hostNow().toSeconds(); }

Volume* Server::volume(std::string_view name) {
    // Compares the name exactly; the first volume of that name wins.
    for (Volume& v : volumes)
        if (v.name == name) return &v;
    return nullptr;
}

Volume* Server::volume(std::uint16_t number) {
    for (Volume& v : volumes)
        if (v.number == number) return &v;
    return nullptr;
}

Connection* Server::connection(std::uint16_t number) {
    const auto it = connections.find(number);
    return it == connections.end() ? nullptr : &it->second;
}

std::uint16_t Server::unusedConnectionNumber() const {
    // n is 32-bit so the loop still ends when maxConnections is 0xFFFF. The lowest free number
    // from 1 is returned, and 0 when none is free.
    for (std::uint32_t n = 1; n <= maxConnections; ++n)
        if (!connections.count(static_cast<std::uint16_t>(n))) return static_cast<std::uint16_t>(n);
    return 0;
}

std::vector<std::uint16_t> Server::connectionsOf(ObjectId object) const {
    std::vector<std::uint16_t> out;
    // Object 0 marks connections that are attached but not logged in, so it matches none rather
    // than all of them.
    if (object == 0) return out;
    for (const auto& [number, c] : connections)
        if (c.object == object) out.push_back(number);
    return out;
}

std::uint16_t Server::connectionsInUse() const {
    // Clamped so that a table larger than 16 bits cannot wrap to a small count.
    return static_cast<std::uint16_t>(std::min<std::size_t>(connections.size(), 0xFFFF));
}

// ---- NDS

NdsObject* NdsTree::find(std::string_view dn) {
    // Keys are upper-cased distinguished names, so lookups ignore case.
    const auto it = objects.find(upper(dn));
    return it == objects.end() ? nullptr : &it->second;
}

NdsObject& NdsTree::add(NdsObject object) {
    // DNs that differ only in case share one key, so the second of them is refused.
    const std::string key = upper(object.dn);
    if (objects.count(key)) throw std::invalid_argument("NDS object " + object.dn + " exists twice");
    return objects.emplace(key, std::move(object)).first->second;
}

// ---- workstation

ClientConnection* Workstation::connection(std::uint32_t handle) {
    const auto it = connections.find(handle);
    return it == connections.end() ? nullptr : &it->second;
}

ClientConnection* Workstation::connectionTo(std::string_view server) {
    for (auto& [handle, c] : connections)
        if (equalsIgnoreCase(c.server, server)) return &c;
    return nullptr;
}

std::uint32_t Workstation::unusedHandle() const {
    // Walks the ordered handles from 1 until one is missing: handles {1, 2, 4} give 3, and an
    // empty map gives 1.
    std::uint32_t h = 1;
    for (const auto& [handle, c] : connections) {
        if (handle != h) break;
        ++h;
    }
    return h;
}

// ---- network

Server* Network::server(std::string_view name) {
    // Only the argument is upper-cased, so a server is found only if its map key is stored
    // upper-case.
    const auto it = servers.find(upper(name));
    return it == servers.end() ? nullptr : &it->second;
}

const Server* Network::server(std::string_view name) const {
    const auto it = servers.find(upper(name));
    return it == servers.end() ? nullptr : &it->second;
}

NdsTree* Network::tree(std::string_view name) {
    for (NdsTree& t : trees)
        if (equalsIgnoreCase(t.name, name)) return &t;
    return nullptr;
}

std::vector<Server*> Network::serversOfTree(std::string_view tree) {
    std::vector<Server*> out;
    // An empty name returns nothing instead of every bindery-only server, whose tree is "".
    if (tree.empty()) return out;
    for (auto& [name, s] : servers)
        if (equalsIgnoreCase(s.tree, tree)) out.push_back(&s);
    return out;
}

Server* Network::serverOf(std::uint32_t handle) {
    const ClientConnection* c = workstation.connection(handle);
    return c ? server(c->server) : nullptr;
}

Connection* Network::connectionOf(std::uint32_t handle) {
    // Follows the handle to its server by name and then to the connection number there. Each
    // missing link gives null.
    const ClientConnection* c = workstation.connection(handle);
    Server* s = c ? server(c->server) : nullptr;
    return s ? s->connection(c->number) : nullptr;
}

ClientConnection* Network::attach(Server& s) {
    // The workstation's limit is checked before the server's, so a full workstation takes no
    // number at the server.
    if (workstation.connections.size() >= workstation.maxConnections) return nullptr;
    const std::uint16_t number = s.unusedConnectionNumber();
    if (number == 0) return nullptr;
    Connection c;
    c.number = number;
    // Until login, loginTime holds the attach time on the server's clock.
    c.loginTime = s.now();
    c.station = workstation.address;
    s.connections.emplace(number, c);
    // The peak is raised after the new entry is counted.
    s.peakConnections = std::max(s.peakConnections, s.connectionsInUse());
    ClientConnection cc;
    // The handle is taken from the workstation's table while the connection number came from the
    // server's, so both ends are recorded in the new entry.
    cc.handle = workstation.unusedHandle();
    cc.server = s.name;
    cc.number = number;
    return &workstation.connections.emplace(cc.handle, cc).first->second;
}

std::filesystem::path Network::volumePath(const Server& s, const Volume& v) const {
    // Server and volume names become path components as they stand.
    return dir / "volumes" / s.name / v.name;
}

std::filesystem::path Network::queuePath(const Server& s, const BinderyObject& queue) const {
    return dir / "queues" / s.name / queue.name;
}

}  // namespace emu
