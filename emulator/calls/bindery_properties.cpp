// Properties created, deleted, secured, scanned and written, and set members added and removed; each guarded
// by the security nibbles of the object or the property.
#include <algorithm>

#include "calls/api.h"
#include "calls/bindery_common.h"

namespace emu::impl {

namespace {

// The object and property are copies taken by findProperty. Changes go through the bindery calls,
// never through these fields.
struct Target {
    BinderyObject object;
    Property property;
};

// The object and one of its properties, or the code saying which is missing.
std::uint32_t findProperty(const Link& l, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                           std::optional<Target>& out) {
    // A null or rejected property name is a parameter error here, whereas NWCreateProperty reports
    // a rejected name as a bad name.
    const auto name = binderyName(propertyName, nwrec::PROPERTY_NAME_SIZE);
    // The checks run parameters, then object, then property, so a missing object is reported even
    // when the property name is also unknown.
    if (!objectName || !name) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l.server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const auto p = bindery::property(db(), l.server.name, o->id, *name);
    if (!p) return nwerr::NO_SUCH_PROPERTY;
    out = Target{*o, *p};
    return nwerr::SUCCESSFUL;
}

// Deleting, rewriting, re-securing and changing set members all use the property's write level
// against its owning object.
bool writable(const Link& l, const Target& t) { return reaches(l, access::writeLevel(t.property.security), t.object.id); }

}  // namespace

NWCCODE NWCreateProperty(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                         nuint8 propertyFlags, nuint8 propertySecurity) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto name = binderyName(propertyName, nwrec::PROPERTY_NAME_SIZE);
    // binderyName has already run, but this null check comes first, so a null name is still a
    // parameter error and not a name error.
    if (!objectName || !propertyName) return nwerr::INVALID_PARAMETER;
    if (!name || name->empty()) return nwerr::INVALID_NAME;
    // Only wildcards are refused in a new property name. The other characters checkName refuses
    // for object names are let through.
    if (name->find_first_of("*?") != std::string::npos) return nwerr::WILDCARD_NOT_ALLOWED;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!validSecurity(propertySecurity)) return nwerr::INVALID_BINDERY_SECURITY;
    // Creation is measured against the object's write level, since the property has no security of
    // its own until it exists.
    if (!reaches(*l, access::writeLevel(o->security), o->id)) return nwerr::NO_PROPERTY_CREATE_PRIVILEGE;
    if (bindery::property(db(), l->server.name, o->id, *name)) return nwerr::PROPERTY_EXISTS;
    Property p;
    p.name = *name;
    // Only the dynamic and set bits are kept. The set bit decides whether later calls treat the
    // property as a set or as an item.
    p.flags = propertyFlags & (nwrec::PROPERTY_DYNAMIC | nwrec::PROPERTY_SET);
    p.security = propertySecurity;
    bindery::addProperty(db(), l->server.name, o->id, p);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDeleteProperty(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    std::optional<Target> t;
    if (const std::uint32_t code = findProperty(*l, objectName, objectType, propertyName, t)) return code;
    if (!writable(*l, *t)) return nwerr::NO_PROPERTY_DELETE_PRIVILEGE;
    bindery::removeProperty(db(), l->server.name, t->object.id, t->property.name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWChangePropertySecurity(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                                 const char* propertyName, nuint8 newSecurity) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    std::optional<Target> t;
    if (const std::uint32_t code = findProperty(*l, objectName, objectType, propertyName, t)) return code;
    if (!validSecurity(newSecurity)) return nwerr::INVALID_BINDERY_SECURITY;
    if (!writable(*l, *t)) return nwerr::NO_PROPERTY_WRITE_PRIVILEGE;
    // Nobody hands out a level above the one they hold.
    const auto highest = static_cast<access::Level>(std::max(newSecurity & 0x0F, newSecurity >> 4));
    // A level above the caller's is refused with the security code rather than a privilege code:
    // the caller may write the property, just not hand out that level.
    if (!reaches(*l, highest, t->object.id)) return nwerr::INVALID_BINDERY_SECURITY;
    bindery::setPropertySecurity(db(), l->server.name, t->object.id, t->property.name, newSecurity);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWScanProperty(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                       const char* searchPropertyName, nuint32* iterHandle, char* propertyName, nuint8* propertyFlags,
                       nuint8* propertySecurity, nuint8* valueAvailable, nuint8* moreFlag) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto pattern = binderyName(searchPropertyName, nwrec::PROPERTY_NAME_SIZE);
    if (!objectName || !pattern || !iterHandle) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!reaches(*l, access::readLevel(o->security), o->id)) return nwerr::NO_OBJECT_READ_PRIVILEGE;
    Db& d = db();
    // The iterator counts the properties handed out; only those the caller may read are shown.
    const std::uint32_t skip = *iterHandle == nwrec::SCAN_PROPERTY_START ? 0 : *iterHandle;
    std::optional<std::string> after;
    std::optional<Property> found;
    std::uint32_t seen = 0;
    for (;;) {
        // Each call walks the matches from the beginning in the bindery's order, continuing after
        // the last name seen.
        auto p = bindery::nextProperty(d, l->server.name, o->id, after, *pattern);
        if (!p) break;
        after = p->name;
        // Unreadable properties are passed over without being counted, so they move neither the
        // handle nor the more flag.
        if (!reaches(*l, access::readLevel(p->security), o->id)) continue;
        // With a handle of 1, the first readable match is skipped and the second returned, and the
        // handle becomes 2 whether or not a third exists.
        if (seen++ < skip) continue;
        // A further readable match after the one found only sets the more flag and is left for the
        // next call.
        if (found) {
            if (moreFlag) *moreFlag = 0xFF;
            break;
        }
        found = std::move(p);
        if (moreFlag) *moreFlag = 0;
    }
    // When nothing is left, the handle is not touched and the error ends the scan.
    if (!found) return nwerr::NO_SUCH_PROPERTY;
    *iterHandle = skip + 1;
    if (propertyName) nwbuf::put(propertyName, nwrec::PROPERTY_NAME_SIZE, found->name);
    if (propertyFlags) *propertyFlags = found->flags;
    if (propertySecurity) *propertySecurity = found->security;
    // A set reports a value when it has any member slot, and an item when its value is not empty.
    if (valueAvailable) *valueAvailable = found->isSet() ? (found->slotCount > 0 ? 0xFF : 0) : (found->value.empty() ? 0 : 0xFF);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWWritePropertyValue(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                             const char* propertyName, nuint8 segmentNumber, const nuint8* segmentData,
                             nuint8 moreSegments) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!segmentData) return nwerr::INVALID_PARAMETER;
    std::optional<Target> t;
    if (const std::uint32_t code = findProperty(*l, objectName, objectType, propertyName, t)) return code;
    // Segments belong to item properties only; sets are changed through NWAddObjectToSet and
    // NWDeleteObjectFromSet.
    if (t->property.isSet()) return nwerr::NOT_ITEM_PROPERTY;
    if (!writable(*l, *t)) return nwerr::NO_PROPERTY_WRITE_PRIVILEGE;
    // Segments count from 1, and a write may replace any existing one or add exactly one past the
    // end: with two segments, 1 to 3 are accepted and 4 is refused.
    if (segmentNumber == 0 || segmentNumber > t->property.segmentCount() + 1) return nwerr::NO_SUCH_SEGMENT;
    bindery::writeSegment(db(), l->server.name, t->object.id, t->property.name, segmentNumber, segmentData,
                          moreSegments != 0);
    return nwerr::SUCCESSFUL;
}

namespace {

// Shared body of the two set calls. Both need an existing set property and an existing member
// object, and they differ only in the store call and its failure code.
NWCCODE changeSet(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                  const char* memberName, NWOBJ_TYPE memberType, bool add) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!memberName) return nwerr::INVALID_PARAMETER;
    std::optional<Target> t;
    if (const std::uint32_t code = findProperty(*l, objectName, objectType, propertyName, t)) return code;
    if (!t->property.isSet()) return nwerr::PROPERTY_NOT_SET;
    // The member is looked up on the same server as the set's owner, and its ID, not its name, is
    // passed to the store.
    const auto m = objectCalled(l->server, memberName, memberType);
    if (!m) return nwerr::NO_SUCH_OBJECT;
    // Write rights are checked after both names are resolved, so a missing member is reported
    // before a missing privilege.
    if (!writable(*l, *t)) return nwerr::NO_PROPERTY_WRITE_PRIVILEGE;
    Db& d = db();
    // A false from addMember is reported as MEMBER_EXISTS, and a false from removeMember as
    // NO_SUCH_MEMBER.
    if (add) return bindery::addMember(d, l->server.name, t->object.id, t->property.name, m->id) ? nwerr::SUCCESSFUL
                                                                                                 : nwerr::MEMBER_EXISTS;
    return bindery::removeMember(d, l->server.name, t->object.id, t->property.name, m->id) ? nwerr::SUCCESSFUL
                                                                                           : nwerr::NO_SUCH_MEMBER;
}

}  // namespace

NWCCODE NWAddObjectToSet(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,
                         const char* memberName, NWOBJ_TYPE memberType) {
    return changeSet(conn, objectName, objectType, propertyName, memberName, memberType, true);
}

NWCCODE NWDeleteObjectFromSet(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                              const char* propertyName, const char* memberName, NWOBJ_TYPE memberType) {
    return changeSet(conn, objectName, objectType, propertyName, memberName, memberType, false);
}

}  // namespace emu::impl
