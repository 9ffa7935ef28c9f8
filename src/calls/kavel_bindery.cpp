// Unit kavel: bindery lists, membership and privileges.
#include <kavel/calls/kavel.h>
#include <kavel/calls/kavel_private.h>
#include <kavel/core/nwtypes.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/nds/Nwnds.h>
#include <kavel/server/NWServer.h>
#include <kavel/tools/Nwtools.h>

namespace kavel {

namespace {

// Reads a set property segment by segment and hands each slot's object name to take, which returns true
// to stop. Every slot is looked up, empty ones too, so a segment that was not full leaves the failed lookup
// in lasterror. The reading ends at the first segment the client refuses, normally the one past the end.
template <typename Take>
void readSet(NWCONN_HANDLE conn, std::string_view object, NWOBJ_TYPE type, const char* property, Take take) {
    // Without the client's read call, take is never called.
    auto readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return;
    const ObjectName objectName(object);
    // Segments are numbered from 1, and 255 is the largest number a nuint8 segment can carry, so
    // the cast below never wraps.
    for (unsigned segment = 1; segment <= 255; ++segment) {
        // Zeroed for each segment, so slots the client leaves unwritten read as ID 0 rather than
        // keeping the previous segment's IDs.
        nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
        nuint8 more = 0, flags = 0;
        // The refusal goes through errors.quiet, so the usual end of the set is not kept as a
        // failure.
        if (!errors.quiet(readValue(conn, objectName, type, property, static_cast<nuint8>(segment), value, &more,
                                    &flags)))
            return;
        for (std::size_t slot = 0; slot < nwrec::SET_SLOTS; ++slot) {
            // Each slot is a 4-byte object ID at offset slot * 4, so slot 3 is read from bytes 12
            // to 15.
            const auto id = nwbuf::readAt<NWOBJ_ID>(value, slot * 4);
            // A true from take ends the whole read, later segments included; a false moves on to
            // the next slot.
            if (take(getObjName(conn, id))) return;
        }
    }
}

}  // namespace

// Walks connection numbers 1 up to the server's MaxConnections and lists each answered number's
// object name, with the connection number as its object; with all false, numbers whose object ID
// is 0 are left out.
TStringList getUserList(std::uint32_t conn, bool all) {
    TStringList list;
    auto information = cells::NWGetConnectionInformation.get();
    if (!information) return list;
    conn = errors.conn(conn);
    NWServer::TNWServerInfo server;
    // If the server statistics cannot be read, the count is 0, the loop does not run and the list
    // comes back empty.
    const std::uint16_t count = NWServer::getServerStats(conn, server) ? server.MaxConnections : 0;
    for (std::uint32_t number = 1; number <= count; ++number) {
        NameBuffer name = {};
        NWOBJ_TYPE type = 0;
        NWOBJ_ID id = 0;
        nuint8 loginTime[nwrec::LOGIN_TIME_SIZE] = {};
        // A number the server does not answer for is skipped, not fatal, and not kept as a failure.
        if (!errors.quiet(information(conn, static_cast<NWCONN_NUM>(number), name, &type, &id, loginTime)) ||
            (!all && id == 0))
            continue;
        const std::string text = nwbuf::get(name);
        // A number that answered with an empty name is listed as "Not Logged In" with object 0, so
        // its connection number is not kept in the list.
        if (text.empty())
            list.addObject("Not Logged In", 0);
        else
            list.addObject(text, number);
    }
    return list;
}

// Lists every bindery object of the given type by name, with its object ID as the list object,
// matching all names through the "*" pattern.
TStringList getBinderyList(std::uint32_t conn, std::uint16_t type) {
    TStringList list;
    auto scan = cells::NWScanObject.get();
    if (!scan) return list;
    conn = errors.conn(conn);
    const ObjectName pattern("*");
    // 0xFFFFFFFF starts the scan; each call writes the found object's ID back into id, and the
    // next call continues after it.
    NWOBJ_ID id = 0xFFFFFFFF;
    for (;;) {
        NameBuffer name = {};
        NWOBJ_TYPE foundType = 0;
        nuint8 hasProperties = 0, flags = 0, security = 0;
        // The scan ends at the first refused call, normally the one past the last object;
        // errors.quiet keeps that end code from being kept as a failure.
        if (!errors.quiet(scan(conn, pattern, type, &id, name, &foundType, &hasProperties, &flags, &security)))
            break;
        list.addObject(nwbuf::get(name), id);
    }
    return list;
}

std::string fullName(std::uint32_t conn, const std::string& name) {
    // The directory's Full Name comes first where the directory is in use; the bindery's IDENTIFICATION
    // answers for objects it has none for.
    if (isNDS) {
        std::string full;
        if (Nwnds::ndsGetStringAttr("", name, Nwnds::dsaFullName, full)) return full;
    }
    // Trimmed and upper-cased, so " jdoe " becomes "JDOE"; this is also the answer whenever the
    // bindery gives no IDENTIFICATION.
    const std::string result = UpperCase(Nwtools::allTrim(name));
    auto readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return result;
    conn = errors.conn(conn);
    // getObjType gives 0 when no probed type knows the name, and the read below is still tried
    // with that 0.
    const NWOBJ_TYPE type = getObjType(conn, result);
    nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
    nuint8 more = 0, flags = 0;
    // Only segment 1 of IDENTIFICATION is read.
    if (!errors.quiet(readValue(conn, ObjectName(result), type, "IDENTIFICATION", 1, value, &more, &flags)))
        return result;
    return nwbuf::get(value);
}

// Lists the group's GROUP_MEMBERS by name; with withSelf false, the caller's own name as whoAmI
// gives it is left out.
TStringList getMemberList(std::uint32_t conn, const std::string& group, bool withSelf) {
    TStringList list;
    if (!cells::NWReadPropertyValue.get()) return list;
    conn = errors.conn(conn);
    // When whoAmI finds nobody it returns an empty string, which no kept member equals, so every
    // member then stays.
    const std::string me = whoAmI(conn);
    readSet(conn, group, nwtypes::OT_USER_GROUP, "GROUP_MEMBERS", [&](const std::string& member) {
        // Empty names, from unused slots or IDs getObjName cannot resolve, are dropped; returning
        // false keeps reading the whole set.
        if (!member.empty() && (withSelf || member != me)) list.add(member);
        return false;
    });
    return list;
}

// True when name and equivalent match ignoring case, or when equivalent is listed in name's
// SECURITY_EQUALS set; false when the client lacks the read call, even for equal names.
bool secureEquiv(std::uint32_t conn, const std::string& name, const std::string& equivalent) {
    if (!cells::NWReadPropertyValue.get()) return false;
    const std::string object = UpperCase(name);
    const std::string wanted = UpperCase(equivalent);
    conn = errors.conn(conn);
    // Equal names answer without a server call: "admin" against "Admin" is true.
    if (object == wanted) return true;
    bool found = false;
    readSet(conn, object, nwtypes::OT_USER, "SECURITY_EQUALS", [&](const std::string& member) {
        // Set for each slot, but returning found stops the read at the first match, so a true is
        // never overwritten.
        found = !member.empty() && member == wanted;
        return found;
    });
    return found;
}

// With the directory in use, its group list answers alone; otherwise the user's bindery
// GROUPS_I'M_IN set is read, dropping empty names.
TStringList getMyGroups(std::uint32_t conn, const std::string& name) {
    if (isNDS) return Nwnds::ndsGetMyGroups("", name);
    TStringList list;
    if (!cells::NWReadPropertyValue.get()) return list;
    conn = errors.conn(conn);
    readSet(conn, name, nwtypes::OT_USER, "GROUPS_I'M_IN", [&](const std::string& group) {
        if (!group.empty()) list.add(group);
        return false;
    });
    return list;
}

// Both names are upper-cased and the member must be a user object; a negative answer goes through
// errors.quiet and is not kept.
bool isMember(std::uint32_t conn, const std::string& name, const std::string& group) {
    auto inSet = cells::NWIsObjectInSet.get();
    if (!inSet) return false;
    conn = errors.conn(conn);
    return errors.quiet(inSet(conn, ObjectName(UpperCase(group)), nwtypes::OT_USER_GROUP, "GROUP_MEMBERS",
                              ObjectName(UpperCase(name)), nwtypes::OT_USER));
}

bool isInList(std::uint32_t conn, const std::string& list) {
    conn = errors.conn(conn);
    // Items are counted as commas plus one, so "ADMIN, STAFF" has 2 items and an empty list still
    // has 1 empty item.
    const std::int32_t items = Nwtools::charCount(list, ',') + 1;
    for (std::int32_t i = 1; i <= items; ++i) {
        // Items are taken by 1-based position, then trimmed and upper-cased before the type probe.
        const std::string item = UpperCase(Nwtools::allTrim(Nwtools::strExtract(list, ',', i)));
        // Only user and group names can match; a name of any other type, or an unknown one (type
        // 0), is passed over, and whoAmI is asked again for each item.
        switch (getObjType(conn, item)) {
            case nwtypes::OT_USER:
                if (item == whoAmI(conn)) return true;
                break;
            case nwtypes::OT_USER_GROUP:
                if (isMember(conn, whoAmI(conn), item)) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Trims and upper-cases both name and password, finds the object's type by probing, and has the
// client verify the password; the outcome's code goes through errors.record.
bool nwPassCheck(std::uint32_t conn, const std::string& name, const std::string& password) {
    auto verify = cells::NWVerifyObjectPassword.get();
    if (!verify) return false;
    conn = errors.conn(conn);
    const std::string object = UpperCase(Nwtools::allTrim(name));
    const NWOBJ_TYPE type = getObjType(conn, object);
    // Passwords reach the client in upper case, as NetWare's own login sends them.
    const nwbuf::Text<nwrec::MESSAGE_SIZE> secret(UpperCase(Nwtools::allTrim(password)));
    return errors.record(verify(conn, ObjectName(object), type, secret));
}

// False both when the client lacks the call and when the call fails; only a call that was made has
// its code passed to errors.record.
bool isConsoleOperator(std::uint32_t conn) {
    auto check = cells::NWCheckConsolePrivileges.get();
    return check && errors.record(check(errors.conn(conn)));
}

bool isNWManager(std::uint32_t conn) {
    auto manager = cells::NWIsManager.get();
    return manager && errors.record(manager(errors.conn(conn)));
}

}  // namespace kavel
