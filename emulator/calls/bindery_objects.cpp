// Bindery objects created, deleted, renamed and secured; passwords changed; the caller's access level and an
// account's balance.
#include <algorithm>
#include <cstring>

#include "calls/api.h"
#include "calls/bindery_common.h"
#include "model/trustees.h"

namespace emu::impl {

namespace {

// Names the bindery refuses: wildcards have their own code, the other characters the name's.
std::uint32_t checkName(const std::string& name) {
    if (name.empty()) return nwerr::INVALID_NAME;
    // The scan stops at the first refused character, so the code depends on which comes first:
    // "A*B,C" gives the wildcard code and "A,B*C" the name code.
    for (const char c : name) {
        if (c == '*' || c == '?') return nwerr::WILDCARD_NOT_ALLOWED;
        // Space and every byte below it, DEL, slash, backslash, colon, comma, semicolon and double
        // quote are refused. The unsigned cast lets bytes above 0x7F pass instead of counting as
        // negative.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || std::strchr("/\\:,;\"", c)) return nwerr::INVALID_NAME;
    }
    return nwerr::SUCCESSFUL;
}

}  // namespace

NWCCODE NWCreateObject(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, nuint8 objectFlags,
                       nuint8 objectSecurity) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto name = binderyName(objectName);
    // A null pointer is a parameter error. A pointer whose text binderyName rejects is a name
    // error.
    if (!name) return objectName ? nwerr::INVALID_NAME : nwerr::INVALID_PARAMETER;
    // checkName returns zero on success, so any nonzero code goes straight back to the caller.
    if (const std::uint32_t bad = checkName(*name)) return bad;
    const std::uint16_t type = machineType(objectType);
    // Neither type 0 nor the wildcard type can be stored as an object's type, and both answer with
    // the wildcard code.
    if (type == 0 || type == nwobj::WILD) return nwerr::WILDCARD_NOT_ALLOWED;
    if (!validSecurity(objectSecurity)) return nwerr::INVALID_BINDERY_SECURITY;
    // All argument checks come before the privilege check, so a caller without rights still hears
    // about a bad name, type or security first.
    if (!administers(*l)) return nwerr::NO_OBJECT_CREATE_PRIVILEGE;
    Db& d = db();
    // The clash check is by name and type together, so the same name under another type is not
    // refused here.
    if (bindery::find(d, l->server.name, *name, type)) return nwerr::OBJECT_EXISTS;
    const ObjectId id = bindery::unusedId(d, l->server.name);
    // unusedId answers 0 when it finds no free ID. That is reported as the server being out of
    // memory, and 0 is never stored as an object's ID.
    if (id == 0) return nwerr::SERVER_OUT_OF_MEMORY;
    BinderyObject o;
    o.id = id;
    o.name = *name;
    o.type = type;
    // Only the dynamic bit of the caller's flags is kept. Any other bit is dropped without an
    // error.
    o.flags = objectFlags & nwrec::OBJECT_DYNAMIC;
    o.security = objectSecurity;
    bindery::add(d, l->server.name, o);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDeleteObject(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    // The server's supervisor object can't be deleted even by a caller who administers the server.
    // Every other object needs that caller.
    if (!administers(*l) || o->id == access::supervisorOf(db(), l->server.name))
        return nwerr::NO_OBJECT_DELETE_PRIVILEGE;
    bindery::remove(db(), l->server.name, o->id);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWRenameObject(NWCONN_HANDLE conn, const char* oldName, const char* newName, NWOBJ_TYPE objectType) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!oldName || !newName) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, oldName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    const auto name = binderyName(newName);
    if (!name) return nwerr::INVALID_NAME;
    if (const std::uint32_t bad = checkName(*name)) return bad;
    // As with deletion, the supervisor object can't be renamed, and every other object needs a
    // caller who administers the server.
    if (!administers(*l) || o->id == access::supervisorOf(db(), l->server.name))
        return nwerr::NO_OBJECT_RENAME_PRIVILEGE;
    // Renaming to the current name succeeds before the clash check, which would otherwise find the
    // object itself and answer OBJECT_EXISTS.
    if (*name == o->name) return nwerr::SUCCESSFUL;
    // The clash is checked under the stored type of the found object, not the type the caller
    // passed.
    if (bindery::find(db(), l->server.name, *name, o->type)) return nwerr::OBJECT_EXISTS;
    bindery::rename(db(), l->server.name, o->id, *name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWChangeObjectPassword(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                               const char* oldPassword, const char* newPassword) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Both passwords are read at most PASSWORD_SIZE bytes, so a buffer without a terminator is
    // never read past that limit.
    const auto oldText = inText(oldPassword, nwrec::PASSWORD_SIZE);
    const auto newText = inText(newPassword, nwrec::PASSWORD_SIZE);
    if (!objectName || !oldText || !newText) return nwerr::INVALID_PARAMETER;
    // A new password must be shorter than PASSWORD_SIZE. A text that reached the read limit is
    // refused rather than cut.
    if (newText->size() >= nwrec::PASSWORD_SIZE) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    Db& d = db();
    // The supervisor and managers set passwords; anyone else must know the old one.
    const bool admin = administers(*l);
    if (!admin) {
        // A wrong old password is recorded as a bad login on the object before the call fails, so
        // repeated guesses are counted like failed logins.
        if (!bindery::verifyPassword(d, l->server.name, o->id, *oldText)) {
            bindery::noteBadLogin(d, l->server.name, o->id);
            return nwerr::FAILURE;
        }
        const std::vector<std::uint8_t> control = bindery::itemValue(d, l->server.name, o->id, "LOGIN_CONTROL");
        // Restrictions apply only when LOGIN_CONTROL is long enough to hold the restriction-flags
        // byte. An empty or shorter value means no restrictions.
        if (control.size() > nwrec::LC_RESTRICTION_FLAGS) {
            const std::uint8_t flags = control[nwrec::LC_RESTRICTION_FLAGS];
            // A single-password restriction forbids any change by the holder, before length or
            // uniqueness is looked at.
            if (flags & nwrec::LC_RESTRICT_SINGLE_PASSWORD) return nwerr::NO_PROPERTY_WRITE_PRIVILEGE;
            // The minimum length is a byte of the same item: with a minimum of 5, a 4-character
            // password is refused.
            if (newText->size() < control[nwrec::LC_MIN_PASSWORD]) return nwerr::PASSWORD_TOO_SHORT;
            if ((flags & nwrec::LC_RESTRICT_UNIQUE_PASSWORD) && *newText == *oldText)
                return nwerr::PASSWORD_NOT_UNIQUE;
        }
    }
    // Administrators reach this point without any check on the old password or on the login
    // restrictions.
    bindery::setPassword(d, l->server.name, o->id, *newText);
    bindery::notePasswordChanged(d, l->server, o->id);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWChangeObjectSecurity(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                               nuint8 newSecurity) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!validSecurity(newSecurity)) return nwerr::INVALID_BINDERY_SECURITY;
    // Security changes need the supervisor object itself. Administering the server, which is
    // enough for the other changes in this file, does not qualify.
    if (!access::isSupervisor(db(), l->server.name, l->conn.object)) return nwerr::NO_PROPERTY_WRITE_PRIVILEGE;
    bindery::setSecurity(db(), l->server.name, o->id, newSecurity);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetBinderyAccessLevel(NWCONN_HANDLE conn, nuint8* accessLevel, NWOBJ_ID* objectID) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!accessLevel) return nwerr::INVALID_PARAMETER;
    const ObjectId who = l->conn.object;
    // Each case writes a fixed level: 0x00 for a connection with no object, 0x33 for the
    // supervisor and 0x11 for anyone else.
    if (who == 0)
        *accessLevel = 0x00;
    else if (access::isSupervisor(db(), l->server.name, who))
        *accessLevel = 0x33;
    else
        *accessLevel = 0x11;
    // The ID is optional and goes out in wire order, most significant byte first. It is 0 for a
    // connection with no object.
    if (objectID) *objectID = wireId(who);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetAccountStatus(NWCONN_HANDLE conn, NWOBJ_TYPE objectType, const char* objectName, std::int32_t* balance,
                           std::int32_t* limit, void* holds) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!objectName || !balance || !limit) return nwerr::INVALID_PARAMETER;
    const auto o = objectCalled(l->server, objectName, objectType);
    if (!o) return nwerr::NO_SUCH_OBJECT;
    Db& d = db();
    const auto account = bindery::property(d, l->server.name, o->id, "ACCOUNT_BALANCE");
    // A set property can't hold a balance, so it gets the same answer as a missing one.
    if (!account || account->isSet()) return nwerr::NO_ACCOUNT_BALANCE;
    // Read rights come from the property's own read level, measured against the object. The
    // object's security is not consulted.
    if (!reaches(*l, access::readLevel(account->security), o->id)) return nwerr::NO_ACCOUNT_PRIVILEGES;
    std::vector<std::uint8_t> v = account->value;
    // Short values are zero-padded to the 8 bytes read below, so a 4-byte value yields that
    // balance and a limit of 0.
    v.resize(std::max<std::size_t>(v.size(), 8), 0);
    // Balance and credit limit, each 32-bit high byte first.
    const auto at = [&](std::size_t i) {
        // High byte first: bytes 00 00 01 2C give 300. FF FF FF FF gives -1 through the
        // unsigned-to-signed cast.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v[i]) << 24 | v[i + 1] << 16 | v[i + 2] << 8 |
                                         v[i + 3]);
    };
    *balance = at(0);
    *limit = at(4);
    if (holds) {
        std::vector<std::uint8_t> h = bindery::itemValue(d, l->server.name, o->id, "ACCOUNT_HOLDS");
        // The holds item is cut or zero-padded to exactly ACCOUNT_HOLDS_SIZE. The caller's buffer
        // must hold that many bytes and always receives all of them.
        h.resize(nwrec::ACCOUNT_HOLDS_SIZE, 0);
        std::memcpy(holds, h.data(), nwrec::ACCOUNT_HOLDS_SIZE);
    }
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
