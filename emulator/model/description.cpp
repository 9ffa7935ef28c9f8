// The description's bindery indexes and lookups, for import and export.
#include "model/description.h"

#include <algorithm>

namespace emu::desc {

// ---- properties and objects

std::size_t Property::segmentCount() const {
    // A set counts slots and an item counts bytes, rounded up to whole segments: one element past
    // a full segment needs a second, and an empty property has none.
    const std::size_t n = isSet() ? slots.size() : bytes.size();
    const std::size_t per = isSet() ? emu::Property::SLOTS_PER_SEGMENT : emu::Property::SEGMENT_SIZE;
    return (n + per - 1) / per;
}

void Property::setText(std::string_view text) {
    // Replaces the whole value; the trailing zero lets text() find the end, so text containing a
    // zero byte is cut short when read back.
    bytes.assign(text.begin(), text.end());
    bytes.push_back(0);
}

std::string Property::text() const {
    const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), zero);
}

bool Property::contains(ObjectId member) const {
    // 0 never counts as a member, so empty slots do not match.
    return member != 0 && std::find(slots.begin(), slots.end(), member) != slots.end();
}

Property* BinderyObject::property(std::string_view name) {
    const auto it = properties.find(std::string(name));
    return it == properties.end() ? nullptr : &it->second;
}

const Property* BinderyObject::property(std::string_view name) const {
    const auto it = properties.find(std::string(name));
    return it == properties.end() ? nullptr : &it->second;
}

// ---- bindery

BinderyObject* Bindery::find(ObjectId id) {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

const BinderyObject* Bindery::find(ObjectId id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &it->second;
}

BinderyObject* Bindery::find(std::string_view name, std::uint16_t type) {
    // Delegates to the const overload so both share one lookup; casting const away holds because
    // *this is not const here.
    return const_cast<BinderyObject*>(std::as_const(*this).find(name, type));
}

const BinderyObject* Bindery::find(std::string_view name, std::uint16_t type) const {
    const std::string key(name);
    if (type != nwobj::WILD) {
        const auto it = byName_.find(std::make_pair(key, type));
        return it == byName_.end() ? nullptr : find(it->second);
    }
    const BinderyObject* best = nullptr;
    // byName_ orders by name, then type, so starting at (name, 0) reaches every type of that name
    // in a row; the loop keeps the lowest id among them.
    for (auto it = byName_.lower_bound(std::make_pair(key, std::uint16_t{0}));
         it != byName_.end() && it->first.first == key; ++it)
        if (!best || it->second < best->id) best = find(it->second);
    return best;
}

const BinderyObject* Bindery::next(std::optional<ObjectId> after, std::string_view pattern, std::uint16_t type) const {
    // A pattern with no * or ? is an exact name, compared byte for byte through the name index.
    const bool wild = pattern.find_first_of("*?") != std::string_view::npos;
    if (!wild) {
        // One name: the candidates come from the name index, never from a walk.
        const BinderyObject* best = nullptr;
        const std::string key(pattern);
        for (auto it = byName_.lower_bound(std::make_pair(key, std::uint16_t{0}));
             it != byName_.end() && it->first.first == key; ++it) {
            if (type != nwobj::WILD && it->first.second != type) continue;
            // Skips ids at or below after, so handing back the last result's id continues the
            // walk.
            if (after && it->second <= *after) continue;
            if (!best || it->second < best->id) best = find(it->second);
        }
        return best;
    }
    if (type != nwobj::WILD) {
        const auto ids = byType_.find(type);
        if (ids == byType_.end()) return nullptr;
        // Each type's ids are a sorted set, so upper_bound skips after itself and the first match
        // is the lowest qualifying id.
        for (auto it = after ? ids->second.upper_bound(*after) : ids->second.begin(); it != ids->second.end(); ++it) {
            const BinderyObject* o = find(*it);
            if (matchPattern(pattern, o->name)) return o;
        }
        return nullptr;
    }
    // Any type: byId_ is ordered by id, so the first match above after is the answer.
    for (auto it = after ? byId_.upper_bound(*after) : byId_.begin(); it != byId_.end(); ++it)
        if (matchPattern(pattern, it->second.name)) return &it->second;
    return nullptr;
}

BinderyObject& Bindery::add(BinderyObject object) {
    // All checks come before any index changes, so a throw leaves the three maps as they were.
    if (object.id == 0) throw std::invalid_argument("object " + object.name + " has ID 0");
    if (byId_.count(object.id)) throw std::invalid_argument("object ID of " + object.name + " is used twice");
    const auto key = std::make_pair(object.name, object.type);
    if (byName_.count(key)) throw std::invalid_argument("object " + object.name + " exists twice with one type");
    // The id is copied before object is moved into byId_; the name-type pair was already copied
    // into key.
    const ObjectId id = object.id;
    byName_.emplace(key, id);
    byType_[object.type].insert(id);
    return byId_.emplace(id, std::move(object)).first->second;
}

// ---- servers

Volume* Server::volume(std::string_view name) {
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

std::uint16_t Server::connectionsInUse() const {
    // Clamped so more than 65535 connections still fit the 16-bit count.
    return static_cast<std::uint16_t>(std::min<std::size_t>(connections.size(), 0xFFFF));
}

// ---- NDS

NdsObject* NdsTree::find(std::string_view dn) {
    // Keys are the upper-cased name, so lookups ignore case; add stores them the same way.
    const auto it = objects.find(upper(dn));
    return it == objects.end() ? nullptr : &it->second;
}

NdsObject& NdsTree::add(NdsObject object) {
    const std::string key = upper(object.dn);
    if (objects.count(key)) throw std::invalid_argument("NDS object " + object.dn + " exists twice");
    return objects.emplace(key, std::move(object)).first->second;
}

// ---- workstation

ClientConnection* Workstation::connection(std::uint32_t handle) {
    const auto it = connections.find(handle);
    return it == connections.end() ? nullptr : &it->second;
}

// ---- network

Server* Network::server(std::string_view name) {
    const auto it = servers.find(upper(name));
    return it == servers.end() ? nullptr : &it->second;
}

const Server* Network::server(std::string_view name) const {
    const auto it = servers.find(upper(name));
    return it == servers.end() ? nullptr : &it->second;
}

NdsTree* Network::tree(std::string_view name) {
    // Linear and case-insensitive; the first tree of that name wins.
    for (NdsTree& t : trees)
        if (equalsIgnoreCase(t.name, name)) return &t;
    return nullptr;
}

}  // namespace emu::desc
