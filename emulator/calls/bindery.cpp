// The bindery: objects by ID and name, scans, property values in segments, sets, passwords and privileges.
#include "calls/api.h"
#include "calls/common.h"

namespace emu::impl {

namespace {

std::optional<Link> linkFor(NWCONN_HANDLE conn) { return link(net(), conn); }

// An object named by the caller; names longer than a bindery name match nothing.
const BinderyObject* objectNamed(const Server& s, const char* name, NWOBJ_TYPE type) {
    const auto text = inText(name, nwrec::OBJECT_NAME_SIZE);
    if (!text) return nullptr;
    return s.bindery.find(*text, machineType(type));
}

}  // namespace

NWCCODE NWGetObjectName(NWCONN_HANDLE conn, NWOBJ_ID objectID, char* objectName, NWOBJ_TYPE* objectType) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const BinderyObject* o = l->server.bindery.find(machineId(objectID));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, o->name);
    if (objectType) *objectType = wireType(o->type);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetObjectID(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, NWOBJ_ID* objectID) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName || !objectID) return nwerr::INVALID_PARAMETER;
    const BinderyObject* o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    *objectID = wireId(o->id);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWScanObject(NWCONN_HANDLE conn, const char* searchName, NWOBJ_TYPE searchType, NWOBJ_ID* objectID,
                     char* objectName, NWOBJ_TYPE* objectType, nuint8* hasProperties, nuint8* objectFlags,
                     nuint8* objectSecurity) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto pattern = inText(searchName, nwrec::OBJECT_NAME_SIZE);
    if (!pattern || !objectID) return nwerr::INVALID_PARAMETER;
    if (noting()) {
        char iterator[16];
        std::snprintf(iterator, sizeof iterator, "0x%08X", *objectID);
        note(std::string("objectID=") + iterator);
    }
    // The iterator is the ID last handed out; all bits set starts the scan.
    const std::optional<ObjectId> after =
        *objectID == 0xFFFFFFFF ? std::nullopt : std::optional<ObjectId>(machineId(*objectID));
    const BinderyObject* o = l->server.bindery.next(after, *pattern, machineType(searchType));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    *objectID = wireId(o->id);
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, o->name);
    if (objectType) *objectType = wireType(o->type);
    if (hasProperties) *hasProperties = o->properties.empty() ? 0 : 0xFF;
    if (objectFlags) *objectFlags = o->flags;
    if (objectSecurity) *objectSecurity = o->security;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWReadPropertyValue(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                            nuint8 segment, nuint8* value, nuint8* moreSegments, nuint8* propertyFlags) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto propName = inText(propertyName, 16);
    if (!objectName || !propName || !value) return nwerr::INVALID_PARAMETER;
    const BinderyObject* o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const Property* p = o->property(*propName);
    if (!p) return nwerr::NO_SUCH_PROPERTY;
    const std::size_t count = p->segmentCount();
    if (segment == 0 || segment > count) return nwerr::NO_SUCH_SEGMENT;
    std::memset(value, 0, nwrec::PROPERTY_SEGMENT_SIZE);
    const std::size_t index = segment - 1u;
    if (p->isSet()) {
        // Each slot holds an ID as stored: most significant byte first.
        for (std::size_t i = 0; i < nwrec::SET_SLOTS; ++i) {
            const std::size_t slot = index * nwrec::SET_SLOTS + i;
            const ObjectId id = slot < p->slots.size() ? p->slots[slot] : 0;
            nwbuf::writeAt<NWOBJ_ID>(value, 4 * i, wireId(id));
        }
    } else {
        const std::size_t from = index * nwrec::PROPERTY_SEGMENT_SIZE;
        const std::size_t n = std::min(nwrec::PROPERTY_SEGMENT_SIZE, p->bytes.size() - from);
        std::memcpy(value, p->bytes.data() + from, n);
    }
    if (moreSegments) *moreSegments = segment < count ? 0xFF : 0;
    if (propertyFlags) *propertyFlags = p->flags;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWIsObjectInSet(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                        const char* memberName, NWOBJ_TYPE memberType) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto propName = inText(propertyName, 16);
    if (!objectName || !propName || !memberName) return nwerr::INVALID_PARAMETER;
    const BinderyObject* o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const Property* p = o->property(*propName);
    if (!p) return nwerr::NO_SUCH_PROPERTY;
    if (!p->isSet()) return nwerr::PROPERTY_NOT_SET;
    const BinderyObject* m = objectNamed(l->server, memberName, memberType);
    if (!m) return nwerr::NO_SUCH_OBJECT;
    return p->contains(m->id) ? nwerr::SUCCESSFUL : nwerr::NO_SUCH_MEMBER;
}

NWCCODE NWVerifyObjectPassword(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                               const char* password) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto given = inText(password, 256);
    if (!objectName || !given) return nwerr::INVALID_PARAMETER;
    const BinderyObject* o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const std::string expected = o->password.value_or(std::string{});
    return *given == expected ? nwerr::SUCCESSFUL : nwerr::FAILURE;
}

NWCCODE NWCheckConsolePrivileges(NWCONN_HANDLE conn) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    return hasConsoleRights(l->server, l->conn.object) ? nwerr::SUCCESSFUL : nwerr::NOT_BINDERY_ADMIN;
}

NWCCODE NWIsManager(NWCONN_HANDLE conn) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    return isManager(l->server, l->conn.object) ? nwerr::SUCCESSFUL : nwerr::NOT_BINDERY_ADMIN;
}

NWCCODE NWGetObjectConnectionNumbers(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                                     nuint16* numConns, NWCONN_NUM* connList, nuint16 maxConns) {
    const auto l = linkFor(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName || !numConns || (maxConns > 0 && !connList)) return nwerr::INVALID_PARAMETER;
    const BinderyObject* o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const std::vector<std::uint16_t> numbers = l->server.connectionsOf(o->id);
    const std::size_t n = std::min<std::size_t>(numbers.size(), maxConns);
    std::copy_n(numbers.begin(), n, connList);
    *numConns = static_cast<nuint16>(n);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
