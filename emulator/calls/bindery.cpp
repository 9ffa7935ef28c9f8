// The bindery: objects by ID and name, scans, property values in segments, sets, passwords and privileges.
#include "calls/api.h"
#include "calls/common.h"

namespace emu::impl {

namespace {

// An object named by the caller; names longer than a bindery name match nothing.
std::optional<BinderyObject> objectNamed(const Server& s, const char* name, NWOBJ_TYPE type) {
    const auto text = inText(name, nwrec::OBJECT_NAME_SIZE);
    if (!text) return std::nullopt;
    // The caller's type is turned into machine form before the search.
    return bindery::find(db(), s.name, *text, machineType(type));
}

}  // namespace

// Looks the object up by ID on the link's server and copies out its name and type. Either output
// pointer may be null, and that output is then skipped.
NWCCODE NWGetObjectName(NWCONN_HANDLE conn, NWOBJ_ID objectID, char* objectName, NWOBJ_TYPE* objectType) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto o = bindery::find(db(), l->server.name, machineId(objectID));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, o->name);
    if (objectType) *objectType = wireType(o->type);
    return nwerr::SUCCESSFUL;
}

// Unlike the name lookup, both the name and the output pointer are required here: a missing one
// gives INVALID_PARAMETER, and an unknown name gives NO_SUCH_OBJECT.
NWCCODE NWGetObjectID(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, NWOBJ_ID* objectID) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName || !objectID) return nwerr::INVALID_PARAMETER;
    const auto o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    *objectID = wireId(o->id);
    return nwerr::SUCCESSFUL;
}

// Each call finds the next object after the ID in *objectID that matches the pattern and type, and
// writes that object's ID back. The caller keeps passing the same variable until NO_SUCH_OBJECT
// comes back. Optional outputs are filled only when given.
NWCCODE NWScanObject(NWCONN_HANDLE conn, const char* searchName, NWOBJ_TYPE searchType, NWOBJ_ID* objectID,
                     char* objectName, NWOBJ_TYPE* objectType, nuint8* hasProperties, nuint8* objectFlags,
                     nuint8* objectSecurity) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto pattern = inText(searchName, nwrec::OBJECT_NAME_SIZE);
    if (!pattern || !objectID) return nwerr::INVALID_PARAMETER;
    // When tracing is on, the incoming iterator is noted in hex; an ID of 42 shows as 0x0000002A.
    if (noting()) {
        char iterator[16];
        std::snprintf(iterator, sizeof iterator, "0x%08X", *objectID);
        note(std::string("objectID=") + iterator);
    }
    // The iterator is the ID last handed out; all bits set starts the scan.
    const std::optional<ObjectId> after =
        *objectID == 0xFFFFFFFF ? std::nullopt : std::optional<ObjectId>(machineId(*objectID));
    const auto o = bindery::next(db(), l->server.name, after, *pattern, machineType(searchType));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    *objectID = wireId(o->id);
    if (objectName) nwbuf::put(objectName, nwrec::OBJECT_NAME_SIZE, o->name);
    if (objectType) *objectType = wireType(o->type);
    // Has-properties is reported as 0xFF for yes and 0 for no.
    if (hasProperties) *hasProperties = o->hasProperties ? 0xFF : 0;
    if (objectFlags) *objectFlags = o->flags;
    if (objectSecurity) *objectSecurity = o->security;
    return nwerr::SUCCESSFUL;
}

// Returns one segment of a property, counting from 1. The checks run in order: link, parameters,
// object, property, read privilege, then segment range; the first one that fails decides the code.
NWCCODE NWReadPropertyValue(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                            nuint8 segment, nuint8* value, nuint8* moreSegments, nuint8* propertyFlags) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto propName = inText(propertyName, 16);
    if (!objectName || !propName || !value) return nwerr::INVALID_PARAMETER;
    const auto o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const auto p = bindery::property(db(), l->server.name, o->id, *propName);
    if (!p) return nwerr::NO_SUCH_PROPERTY;
    // The property's read nibble guards its value as the scan guards its name.
    if (!access::allows(db(), l->server.name, access::readLevel(p->security), l->conn.object, o->id))
        return nwerr::NO_PROPERTY_READ_PRIVILEGE;
    const std::size_t count = p->segmentCount();
    // Segment 0 and anything past the count are refused; a property with 3 segments accepts 1 to
    // 3.
    if (segment == 0 || segment > count) return nwerr::NO_SUCH_SEGMENT;
    // The whole output segment is zeroed first, so a short last segment is padded with zeros.
    std::memset(value, 0, nwrec::PROPERTY_SEGMENT_SIZE);
    const std::size_t index = segment - 1u;
    if (p->isSet()) {
        // Each slot holds an ID as stored: most significant byte first.
        const std::vector<ObjectId> ids =
            bindery::slots(db(), l->server.name, o->id, p->name, index * nwrec::SET_SLOTS, nwrec::SET_SLOTS);
        for (std::size_t i = 0; i < nwrec::SET_SLOTS; ++i) nwbuf::writeAt<NWOBJ_ID>(value, 4 * i, wireId(ids[i]));
    } else {
        const std::size_t from = index * nwrec::PROPERTY_SEGMENT_SIZE;
        // The last segment copies only what remains: with S-byte segments and a value of 2S+10
        // bytes, segment 3 copies 10 bytes.
        const std::size_t n = std::min(nwrec::PROPERTY_SEGMENT_SIZE, p->value.size() - from);
        std::memcpy(value, p->value.data() + from, n);
    }
    // This is 0xFF while later segments exist, so reading the last segment gives 0.
    if (moreSegments) *moreSegments = segment < count ? 0xFF : 0;
    if (propertyFlags) *propertyFlags = p->flags;
    return nwerr::SUCCESSFUL;
}

// Tests a set property for a member. The property must exist and be a set, and the member must be
// a known object of the given type. SUCCESSFUL means the member is present; NO_SUCH_MEMBER means
// it is not.
NWCCODE NWIsObjectInSet(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                        const char* memberName, NWOBJ_TYPE memberType) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto propName = inText(propertyName, 16);
    if (!objectName || !propName || !memberName) return nwerr::INVALID_PARAMETER;
    const auto o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const auto p = bindery::property(db(), l->server.name, o->id, *propName);
    if (!p) return nwerr::NO_SUCH_PROPERTY;
    if (!p->isSet()) return nwerr::PROPERTY_NOT_SET;
    const auto m = objectNamed(l->server, memberName, memberType);
    if (!m) return nwerr::NO_SUCH_OBJECT;
    return bindery::inSet(db(), l->server.name, o->id, p->name, m->id) ? nwerr::SUCCESSFUL : nwerr::NO_SUCH_MEMBER;
}

// A wrong password gives the general FAILURE code rather than a code of its own.
NWCCODE NWVerifyObjectPassword(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                               const char* password) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto given = inText(password, 256);
    if (!objectName || !given) return nwerr::INVALID_PARAMETER;
    const auto o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    return bindery::verifyPassword(db(), l->server.name, o->id, *given) ? nwerr::SUCCESSFUL : nwerr::FAILURE;
}

// Both privilege calls answer through the return code alone: SUCCESSFUL for yes and
// NOT_BINDERY_ADMIN for no.
NWCCODE NWCheckConsolePrivileges(NWCONN_HANDLE conn) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    return access::hasConsoleRights(db(), l->server, l->conn.object) ? nwerr::SUCCESSFUL : nwerr::NOT_BINDERY_ADMIN;
}

NWCCODE NWIsManager(NWCONN_HANDLE conn) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    return access::isManager(db(), l->server.name, l->conn.object) ? nwerr::SUCCESSFUL : nwerr::NOT_BINDERY_ADMIN;
}

// Returns at most maxConns connection numbers that the model holds for the object; connList may be
// null only when maxConns is 0.
NWCCODE NWGetObjectConnectionNumbers(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                                     nuint16* numConns, NWCONN_NUM* connList, nuint16 maxConns) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName || !numConns || (maxConns > 0 && !connList)) return nwerr::INVALID_PARAMETER;
    const auto o = objectNamed(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const std::vector<std::uint16_t> numbers = connections::of(db(), l->server.name, o->id, maxConns);
    // Only numbers.size() entries are written, and numConns reports that count.
    std::copy(numbers.begin(), numbers.end(), connList);
    *numConns = static_cast<nuint16>(numbers.size());
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
