// Unit NwProp: bindery objects and properties.
#include <kavel/bindery/NwProp.h>

#include <cstring>

#include <kavel/bindery/NwProp_private.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include <kavel/core/nwtypes.h>
#include <kavel/tools/Nwtools.h>

namespace NwProp {

// The completion code of the latest failure. errors is bound to it below, so every operation in
// this unit writes here through errors.record, and TNWProp reads it back through errors.
std::int32_t lasterror = 0;

namespace detail {

// constinit makes the sink ready before any dynamic initialiser runs. errors.conn turns a caller's
// handle into the one passed to the client, using getPrimaryServerID for the primary. record keeps
// a code in lasterror; quiet is used where a failure should not be kept, as in the later segments
// of readSegments.
constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// Object, property and password texts pass through here before reaching the client or getObjType,
// upper cased after Nwtools::allTrim. That way a lookup and the call that follows it see the same
// spelling.
std::string normalised(const std::string& text) { return kavel::rtl::UpperCase(Nwtools::allTrim(text)); }

}  // namespace detail

using namespace detail;
using namespace kavel::rtl;

namespace {

// The kinds of object createObject knows the standard properties of.
constexpr std::uint16_t kUser = nwtypes::OT_USER;
// createObject's switch picks the property set by these values; any other type makes the object
// but returns false.
constexpr std::uint16_t kGroup = nwtypes::OT_USER_GROUP;
constexpr std::uint16_t kPrintQueue = nwtypes::OT_PRINT_QUEUE;
constexpr std::uint16_t kPrintServer = nwtypes::OT_PRINT_SERVER;

// A type lookup below the first real code means the object does not exist.
constexpr std::uint16_t kFirstType = 0x0100;

// One row of a standard property set. flags is 0 or nwrec::PROPERTY_SET and never carries the
// dynamic bit. security is the byte given to the client; 0x31 reads as level 1 and write level 48
// through securityReadLevel and securityWriteLevel.
struct StandardProperty {
    const char* name;
    std::uint8_t flags;
    std::uint8_t security;
};

// The bytes of one property segment up to its first zero.
std::string segmentText(const nuint8 (&segment)[nwrec::PROPERTY_SEGMENT_SIZE]) { return nwbuf::get(segment); }

// Reads a property segment by segment from 1 for as long as the client says more follow, handing each one
// to take. A failing read ends the loop; it is kept in lasterror only when nothing was gathered before it.
template <typename Take>
void readSegments(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                  const std::string& propertyName, const TStringList& gathered, Take take) {
    // A client without this call gives nothing and records nothing.
    auto* readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return;
    conn = errors.conn(conn);
    const ObjectName object(objectName);
    // Unlike most calls here, the object name goes as given and the property name is only upper
    // cased, not trimmed.
    const PropertyName property(UpperCase(propertyName));
    // The segment number travels as one byte, so 255 is the last one that can be asked for.
    for (unsigned segment = 1; segment <= 255; ++segment) {
        // Zeroed on every pass, so a short segment ends in zeros and the bounded readers stop
        // there.
        nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
        nuint8 more = 0, flags = 0;
        const NWCCODE code = readValue(conn, object, objectType, property, static_cast<nuint8>(segment), value,
                                       &more, &flags);
        // gathered is the caller's list, not a count of segments read. A failure after segments
        // that added nothing, as readObjNamesFromSet can, is still recorded.
        if (gathered.empty() ? !errors.record(code) : !errors.quiet(code)) return;
        // An empty segment may still be followed by filled ones.
        if (value[0] != 0) take(value);
        // The client's more flag, not a failure, is the normal end: a property of three segments
        // stops after reading segment 3.
        if (more == 0) return;
    }
}

}  // namespace

std::string TNWProp::getLastError() const { return errors.text(); }

void TNWProp::resetLastError() { errors.reset(); }

// ---- objects

bool createObject(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                  const std::string& fullName, const std::string& password, bool isStatic, std::uint8_t security1,
                  std::uint8_t security2) {
    // Both calls are fetched before anything is made, so an object is never created with no way to
    // add its properties.
    auto* create = cells::NWCreateObject.get();
    auto* createProp = cells::NWCreateProperty.get();
    if (!create || !createProp) return false;
    conn = errors.conn(conn);
    const ObjectName name(objectName);
    const std::uint8_t objectFlags = isStatic ? 0 : nwrec::OBJECT_DYNAMIC;
    // The two security arguments are ORed into the one byte the client takes; 0x01 and 0x30 give
    // 0x31. A failure here goes through quiet, not record.
    if (!errors.quiet(create(conn, name, objectType, objectFlags, static_cast<std::uint8_t>(security1 | security2))))
        return false;

    // Property names here are upper-case literals and need no normalising; the object name is
    // passed as the caller gave it.
    const auto property = [&](const StandardProperty& p) {
        return errors.quiet(createProp(conn, name, objectType, PropertyName(p.name), p.flags, p.security));
    };
    // IDENTIFICATION gets security 0x20, read level 0 and write level 32. The full name is written
    // after it, and that write's result does not change the answer.
    const auto identification = [&] {
        if (!property({"IDENTIFICATION", 0, 0x20})) return false;
        writeItemProperty(conn, objectName, objectType, "IDENTIFICATION", fullName);
        return true;
    };

    // The first standard property decides: once it exists the object counts as made, and the rest of the
    // set is filled in as far as the server allows.
    switch (objectType) {
        case kUser:
            // Only IDENTIFICATION can fail the user. The password, the other sets and the EVERYONE
            // membership are attempted, and their results are ignored.
            if (!identification()) return false;
            changeNWPassword(conn, objectName, password, "");
            property({"GROUPS_I'M_IN", nwrec::PROPERTY_SET, 0x31});
            property({"SECURITY_EQUALS", nwrec::PROPERTY_SET, 0x32});
            property({"LOGIN_CONTROL", 0, 0x32});
            property({"MISC_LOGIN_INFO", 0, 0x32});
            addUserToGroup(conn, "EVERYONE", objectName);
            return true;
        case kGroup:
            if (!identification()) return false;
            property({"GROUP_MEMBERS", nwrec::PROPERTY_SET, 0x31});
            return true;
        case kPrintQueue:
            // A print queue has no IDENTIFICATION, so Q_USERS is the property that decides.
            if (!property({"Q_USERS", nwrec::PROPERTY_SET, 0x31})) return false;
            property({"Q_SERVERS", nwrec::PROPERTY_SET, 0x31});
            property({"Q_OPERATORS", nwrec::PROPERTY_SET, 0x31});
            property({"Q_DIRECTORY", 0, 0x31});
            return true;
        case kPrintServer:
            if (!identification()) return false;
            property({"PS_OPERATORS", nwrec::PROPERTY_SET, 0x30});
            property({"PS_USERS", nwrec::PROPERTY_SET, 0x30});
            property({"LOGIN_CONTROL", 0, 0x32});
            return true;
        // create has already succeeded by this point for such a type; only the return value says
        // false.
        default:
            return false;
    }
}

// The type comes from getObjType and is passed to the client unchecked, unlike
// changeObjectSecurity, which refuses types below kFirstType.
bool deleteObject(std::uint32_t conn, const std::string& objectName) {
    auto* remove = cells::NWDeleteObject.get();
    if (!remove) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    return errors.record(remove(conn, ObjectName(normalised(objectName)), type));
}

// The caller supplies the type, so no lookup is made; both names are normalised.
bool renameObject(std::uint32_t conn, const std::string& oldName, const std::string& newName,
                  std::uint16_t objectType) {
    auto* rename = cells::NWRenameObject.get();
    if (!rename) return false;
    return errors.record(rename(errors.conn(conn), ObjectName(normalised(oldName)), ObjectName(normalised(newName)), objectType));
}

// Both passwords are trimmed and upper cased, so " secret " reaches the client as "SECRET".
// createObject passes "" as the old password.
bool changeNWPassword(std::uint32_t conn, const std::string& objectName, const std::string& newPassword,
                      const std::string& oldPassword) {
    auto* change = cells::NWChangeObjectPassword.get();
    if (!change) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    return errors.record(change(conn, ObjectName(normalised(objectName)), type, Password(normalised(oldPassword)),
                         Password(normalised(newPassword))));
}

bool changeObjectSecurity(std::uint32_t conn, const std::string& objectName, std::uint8_t security1,
                          std::uint8_t security2) {
    auto* change = cells::NWChangeObjectSecurity.get();
    if (!change) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    // An unknown object returns false before any client call, leaving lasterror as it was.
    if (type < kFirstType) return false;
    return errors.record(change(conn, ObjectName(normalised(objectName)), type, static_cast<nuint8>(security1 | security2)));
}

// Each later test overrides the earlier ones. 0x01 gives 1, 0x02 gives 2, 0x03 gives 3, and any
// byte with 0x04 set gives 4, so 0x06 is 4. Bits above 0x07 are ignored.
std::uint8_t securityReadLevel(std::uint8_t security) {
    std::uint8_t level = 0;
    if (security & 0x01) level = 1;
    if (security & 0x02) level = 2;
    if ((security & 0x03) == 0x03) level = 3;
    if (security & 0x04) level = 4;
    return level;
}

// The same ladder on the high nibble, scaled by 16: 0x10 gives 16, 0x30 gives 48, 0x60 gives 64.
// 0x31 gives 48.
std::uint8_t securityWriteLevel(std::uint8_t security) {
    std::uint8_t level = 0;
    if (security & 0x10) level = 16;
    if (security & 0x20) level = 32;
    if ((security & 0x30) == 0x30) level = 48;
    if (security & 0x40) level = 64;
    return level;
}

// One scan step for the exact normalised name and its looked-up type. Only the property count and
// security byte are used; the name, type and flags found are discarded.
bool getObjectInfo(std::uint32_t conn, const std::string& objectName, bool& hasProperties, std::uint8_t& readLevel,
                   std::uint8_t& writeLevel) {
    auto* scan = cells::NWScanObject.get();
    if (!scan) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    NWOBJ_ID id = 0xFFFFFFFF;
    char name[nwrec::OBJECT_NAME_SIZE] = {};
    NWOBJ_TYPE foundType = 0;
    nuint8 properties = 0, flags = 0, security = 0;
    if (!errors.record(scan(conn, ObjectName(normalised(objectName)), type, &id, name, &foundType, &properties, &flags,
                     &security)))
        return false;
    hasProperties = properties != 0;
    writeLevel = securityWriteLevel(security);
    readLevel = securityReadLevel(security);
    return true;
}

bool scanObject(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType, TNWObjectEntry& entry) {
    auto* scan = cells::NWScanObject.get();
    if (!scan) return false;
    conn = errors.conn(conn);
    // A nonzero type is trusted as given, so a wrong one makes the scan fail rather than be
    // corrected.
    if (objectType == 0) objectType = kavel::getObjType(conn, normalised(objectName));
    NWOBJ_ID id = 0xFFFFFFFF;
    char name[nwrec::OBJECT_NAME_SIZE] = {};
    NWOBJ_TYPE type = 0;
    nuint8 properties = 0, flags = 0, security = 0;
    if (!errors.record(scan(conn, ObjectName(normalised(objectName)), objectType, &id, name, &type, &properties, &flags,
                     &security)))
        return false;
    // The brace order must follow TNWObjectEntry's fields: id, name, type, flags, security,
    // hasProperties.
    entry = {id, nwbuf::get(name), type, flags, security, properties != 0};
    return true;
}

// ---- properties

bool createProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                    const std::string& propertyName, std::uint8_t setFlag, bool isStatic, std::uint8_t security1,
                    std::uint8_t security2) {
    auto* create = cells::NWCreateProperty.get();
    if (!create) return false;
    // A static property gets only setFlag. A dynamic set property gets nwrec::PROPERTY_DYNAMIC |
    // nwrec::PROPERTY_SET.
    const std::uint8_t flags = static_cast<std::uint8_t>((isStatic ? 0 : nwrec::PROPERTY_DYNAMIC) | setFlag);
    return errors.record(create(errors.conn(conn), ObjectName(normalised(objectName)), objectType,
                         PropertyName(normalised(propertyName)), flags, static_cast<nuint8>(security1 | security2)));
}

// As in deleteObject, the looked-up type is passed on without a check.
bool deleteProperty(std::uint32_t conn, const std::string& objectName, const std::string& propertyName) {
    auto* remove = cells::NWDeleteProperty.get();
    if (!remove) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    return errors.record(remove(conn, ObjectName(normalised(objectName)), type, PropertyName(normalised(propertyName))));
}

bool changePropertySecurity(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                            std::uint8_t security1, std::uint8_t security2) {
    auto* change = cells::NWChangePropertySecurity.get();
    if (!change) return false;
    conn = errors.conn(conn);
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    if (type < kFirstType) return false;
    return errors.record(change(conn, ObjectName(normalised(objectName)), type, PropertyName(normalised(propertyName)),
                         static_cast<nuint8>(security1 | security2)));
}

namespace {

// Every property of the object matching pattern, with flags << 8 | security | 0x10000 for a value attached.
TStringList scanProperties(std::uint32_t conn, const std::string& objectName, const std::string& pattern) {
    // The client advances iterator from nwrec::SCAN_PROPERTY_START. The loop ends on a failing
    // step, through quiet so the end of a scan is not kept, or when more is 0. No match therefore
    // gives an empty list with lasterror untouched.
    TStringList list;
    auto* scan = cells::NWScanProperty.get();
    if (!scan) return list;
    conn = errors.conn(conn);
    // One lookup serves the whole scan: the object cannot change its type between two steps of it.
    const std::uint16_t type = kavel::getObjType(conn, normalised(objectName));
    const ObjectName object(normalised(objectName));
    const PropertyName search(normalised(pattern));
    nuint32 iterator = nwrec::SCAN_PROPERTY_START;
    for (;;) {
        char name[nwrec::PROPERTY_NAME_SIZE] = {};
        nuint8 flags = 0, security = 0, hasValue = 0, more = 0;
        if (!errors.quiet(scan(conn, object, type, search, &iterator, name, &flags, &security, &hasValue, &more))) break;
        // << binds tighter than |, so flags 0x02 and security 0x31 on a property with a value give
        // 0x10000 | 0x0200 | 0x31 = 0x10231.
        list.addObject(nwbuf::get(name), (hasValue != 0 ? 0x10000u : 0u) | flags << 8 | security);
        if (more == 0) break;
    }
    list.sort();
    return list;
}

}  // namespace

TStringList getPropertyList(std::uint32_t conn, const std::string& objectName, const std::string& pattern) {
    TStringList list = scanProperties(conn, objectName, pattern);
    // Same scan as getPropertyDetails, with the packed numbers cleared so only the names carry
    // meaning.
    for (auto& item : list) item.object = 0;
    return list;
}

TStringList getPropertyDetails(std::uint32_t conn, const std::string& objectName, const std::string& pattern) {
    return scanProperties(conn, objectName, pattern);
}

bool writeItemProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                       const std::string& propertyName, const std::string& value) {
    auto* write = cells::NWWritePropertyValue.get();
    if (!write) return false;
    // One segment: a longer value is cut to what the segment holds with its closing zero.
    nuint8 segment[nwrec::PROPERTY_SEGMENT_SIZE] = {};
    // The value is trimmed but keeps its case; it goes as segment 1 with the more flag 0, as the
    // only segment.
    nwbuf::put(reinterpret_cast<char*>(segment), sizeof segment, Nwtools::allTrim(value));
    return errors.record(write(errors.conn(conn), ObjectName(normalised(objectName)), objectType,
                        PropertyName(normalised(propertyName)), 1, segment, 0));
}

void readItemProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                      const std::string& propertyName, std::string& value) {
    // Cleared first, so a missing call or a failed read both leave it empty.
    value.clear();
    auto* readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return;
    nuint8 segment[nwrec::PROPERTY_SEGMENT_SIZE] = {};
    nuint8 more = 0, flags = 0;
    // The object name is passed as given, and the property name only upper cased, as in
    // readSegments.
    if (!errors.record(readValue(errors.conn(conn), ObjectName(objectName), objectType, PropertyName(UpperCase(propertyName)), 1,
                          segment, &more, &flags)))
        return;
    value = segmentText(segment);
}

TStringList readSetProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                            const std::string& propertyName) {
    TStringList list;
    readSegments(conn, objectName, objectType, propertyName, list,
                 [&](const nuint8(&segment)[nwrec::PROPERTY_SEGMENT_SIZE]) { list.add(segmentText(segment)); });
    return list;
}

TStringList readObjNamesFromSet(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                                const std::string& propertyName) {
    TStringList list;
    // Resolved once here, so getObjName below uses the same handle the segments were read with.
    const std::uint32_t handle = errors.conn(conn);
    readSegments(handle, objectName, objectType, propertyName, list,
                 [&](const nuint8(&segment)[nwrec::PROPERTY_SEGMENT_SIZE]) {
                     for (std::size_t slot = 0; slot < nwrec::SET_SLOTS; ++slot) {
                         // The slot's bytes, most significant first, as a number; swapped, that is the ID
                         // in the client's order.
                         const nuint8* b = segment + 4 * slot;
                         // Bytes 0x12 0x34 0x56 0x78 assemble to 0x12345678 before longSwap.
                         const std::uint32_t value = static_cast<std::uint32_t>(b[0]) << 24 |
                                                     static_cast<std::uint32_t>(b[1]) << 16 |
                                                     static_cast<std::uint32_t>(b[2]) << 8 | b[3];
                         const std::string name = kavel::getObjName(handle, kavel::longSwap(value));
                         // An ID that getObjName cannot name adds no line.
                         if (!name.empty()) list.add(name);
                     }
                 });
    return list;
}

namespace {

// Shared by add and remove; the cell chooses the call. Both types are looked up, and either one
// below kFirstType returns false with no client call and lasterror untouched.
template <typename F>
bool changeSet(kavel::bind::Cell<F>& cell, std::uint32_t conn, const std::string& objectName,
               const std::string& propertyName, const std::string& memberName) {
    auto* change = cell.get();
    if (!change) return false;
    conn = errors.conn(conn);
    const std::uint16_t objectType = kavel::getObjType(conn, normalised(objectName));
    const std::uint16_t memberType = kavel::getObjType(conn, normalised(memberName));
    if (objectType < kFirstType || memberType < kFirstType) return false;
    return errors.record(change(conn, ObjectName(normalised(objectName)), objectType, PropertyName(normalised(propertyName)),
                         ObjectName(normalised(memberName)), memberType));
}

}  // namespace

bool addObjectToSet(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                    const std::string& memberName) {
    return changeSet(cells::NWAddObjectToSet, conn, objectName, propertyName, memberName);
}

bool deleteObjectFromSet(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                         const std::string& memberName) {
    return changeSet(cells::NWDeleteObjectFromSet, conn, objectName, propertyName, memberName);
}

bool addUserToGroup(std::uint32_t conn, const std::string& groupName, const std::string& userName) {
    // && stops at the first failure. A missing group fails the first changeSet by its lookup,
    // before anything is changed. createObject uses this path to put each new user in EVERYONE.
    return addObjectToSet(conn, userName, "GROUPS_I'M_IN", groupName) &&
           addObjectToSet(conn, userName, "SECURITY_EQUALS", groupName) &&
           addObjectToSet(conn, groupName, "GROUP_MEMBERS", userName);
}

bool deleteUserFromGroup(std::uint32_t conn, const std::string& groupName, const std::string& userName) {
    // If the user's GROUPS_I'M_IN does not hold the group, that first removal fails.
    // SECURITY_EQUALS and the group's GROUP_MEMBERS are then left as they were.
    return deleteObjectFromSet(conn, userName, "GROUPS_I'M_IN", groupName) &&
           deleteObjectFromSet(conn, userName, "SECURITY_EQUALS", groupName) &&
           deleteObjectFromSet(conn, groupName, "GROUP_MEMBERS", userName);
}

}  // namespace NwProp
