// The directory functions that read and change a tree: reads and listings in replies of the model's size,
// modifications, names and IDs, login and passwords, directory servers and their connections, trees.
#include <algorithm>
#include <cstring>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/nds_common.h"
#include "model/nds.h"
#include "model/nds_values.h"

namespace emu::impl {

namespace {

using namespace ndscall;

// Widens a NetWare error code to the directory return type, for the calls below that answer with
// connection or server errors.
NWDSCCODE code(std::uint32_t netwareCode) { return static_cast<NWDSCCODE>(netwareCode); }

// The syntax that marks a stream attribute here: its values are read and written through a file
// rather than the stored texts.
constexpr nuint32 STREAM_SYNTAX = 21;

// The values of an attribute in the client's terms; the class is the object's own.
std::vector<nds::Value> valuesOf(const Entry& entry, const std::string& attribute, nuint32 syntax) {
    std::vector<nds::Value> out;
    // The object class is answered from the entry itself as a single value, never from the stored
    // texts.
    if (equalsIgnoreCase(attribute, "Object Class")) {
        out.push_back(nds::Value{entry.objectClass, 0, {}});
        return out;
    }
    // A stream written through its file answers what the file holds now.
    if (syntax == STREAM_SYNTAX)
        if (const auto content = nds::streamText(detail::network(), entry, attribute)) {
            if (!content->empty()) out.push_back(nds::Value{*content, 0, {}});
            return out;
        }
    for (const std::string& text : nds::texts(store(), entry, attribute))
        if (auto v = nds::parseValue(syntax, text)) out.push_back(*v);
    return out;
}

// Object IDs a server gives directory objects: the entry ID the description gives, else one derived from
// the name and the server, stable across calls.
std::uint32_t objectId(const std::string& server, const Entry& entry) {
    if (const auto given = nds::givenId(store(), entry)) return *given;
    // A 32-bit FNV-1a hash over the entry's key, "@" and the server name, so the same object has
    // different IDs on different servers.
    std::uint32_t h = 2166136261u;
    for (char c : nds::key(entry.dn) + "@" + server) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Keeps the low 24 bits and sets 0x0A in the top byte: h = 0x12345678 gives 0x0A345678, so
    // every derived ID falls in 0x0A000000 to 0x0AFFFFFF.
    return (h & 0x00FFFFFFu) | 0x0A000000u;
}

// The server of a live connection that holds tree; none otherwise.
std::optional<nds::ServerOf> treeServer(NWCONN_HANDLE conn, const std::string& tree) {
    auto s = nds::serverOf(store(), conn);
    // The tree name is compared ignoring case, and a connection whose server has no tree never
    // matches.
    if (!s || !equalsIgnoreCase(s->tree, tree)) return std::nullopt;
    return s;
}

// Continues the iteration behind *handle, or starts one; INVALID_ITERATION for a handle that is not the
// client's or belongs to another object.
NWDSCCODE startAt(nint32* handle, const std::string& key, std::size_t& first) {
    // first starts at 0, so a null handle or NO_MORE_ITERATIONS starts from the beginning.
    first = 0;
    if (!handle || *handle == ndsrec::NO_MORE_ITERATIONS) return 0;
    nds::Iteration* it = Client::get().iteration(*handle);
    // The key ties the iteration to one object, so a handle left by reading another object is
    // refused.
    if (!it || it->key != key) return ndserr::INVALID_ITERATION;
    first = it->next;
    // The iteration is ended once it has been resumed, so each handle can be used once; finishAt
    // hands out a fresh one if more remains.
    Client::get().endIteration(*handle);
    return 0;
}

// A null handle means the caller wants no continuation; otherwise it gets a new iteration at next,
// or NO_MORE_ITERATIONS when nothing is left.
void finishAt(nint32* handle, const std::string& key, std::size_t next, bool more) {
    if (!handle) return;
    *handle = more ? Client::get().startIteration({key, next, {}}) : ndsrec::NO_MORE_ITERATIONS;
}

}  // namespace

// ---- reading and listing

NWDSCCODE NWDSRead(NWDSContextHandle context, const char* objectName, nuint32 infoType, nuint8 allAttrs,
                   pBuf_T attrNames, nint32* iterationHandle, pBuf_T objectInfo) {
    // The reply buffer is checked first; a names buffer is needed only when allAttrs is zero, and
    // it must be a READ request.
    if (!objectInfo || !Client::get().owns(objectInfo)) return ndserr::INVALID_HANDLE;
    if (!allAttrs) {
        if (!attrNames || !Client::get().owns(attrNames)) return ndserr::INVALID_HANDLE;
        if (attrNames->holds != Buf_T::Holds::REQUEST || attrNames->verb != ndsrec::DSV_READ) return ndserr::BAD_VERB;
    }
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;

    // Every value the read asks for, in the order asked, then cut into replies.
    std::vector<std::string> wanted;
    // A read of every attribute lists the object class first, then each attribute the store has
    // for the entry.
    if (allAttrs) {
        wanted.push_back("Object Class");
        for (const std::string& name : nds::attributeNames(store(), found)) wanted.push_back(name);
    } else {
        for (const Buf_T::Item& item : attrNames->items) wanted.push_back(item.attribute);
    }
    struct Piece {
        std::string attribute;
        nuint32 syntax;
        nds::Value value;
    };
    std::vector<Piece> pieces;
    for (const std::string& name : wanted) {
        // Hidden attributes are skipped even when named in the request, so asking only for them
        // ends in NO_SUCH_ATTRIBUTE.
        if (isHidden(name)) continue;
        const nuint32 syntax = nds::syntaxOf(name);
        for (const nds::Value& v : valuesOf(found, name, syntax)) pieces.push_back({name, syntax, v});
    }
    // Refused before the iteration handle is touched, so a failing read leaves the caller's handle
    // as it was.
    if (pieces.empty()) return ndserr::NO_SUCH_ATTRIBUTE;

    const std::string key = "read:" + nds::key(found.dn);
    std::size_t next = 0;
    if (const NWDSCCODE c = startAt(iterationHandle, key, next)) return c;
    // The buffer is marked as a read reply, so NWDSGetAttrCount and NWDSGetAttrName accept it.
    objectInfo->clearReply();
    objectInfo->holds = Buf_T::Holds::READ_REPLY;
    const std::size_t limit = replyLimit(*objectInfo);
    const std::size_t first = next;
    while (next < pieces.size()) {
        const Piece& p = pieces[next];
        // A header is counted whenever the name differs from the last attribute in this reply, so
        // an attribute split across two replies gets its header again in the second.
        const bool newAttr = objectInfo->attributes.empty() || objectInfo->attributes.back().name != p.attribute;
        // Each value costs its client size plus 4, and a new attribute adds its name plus 9: a
        // 10-byte value of a new "CN" costs 10 + 4 + 2 + 9 = 25.
        const std::size_t cost = nds::clientSize(p.syntax, p.value) + 4 + (newAttr ? p.attribute.size() + 9 : 0);
        // Each reply carries at least one value, so a read always moves on.
        if (objectInfo->used + cost > limit && next > first) break;
        objectInfo->used += static_cast<nuint32>(cost);
        if (newAttr) objectInfo->attributes.push_back({p.attribute, p.syntax, {}});
        // Other info types return the names only, though each value's cost still counts toward the
        // limit.
        if (infoType == ndsrec::DS_ATTRIBUTE_VALUES) objectInfo->attributes.back().values.push_back(p.value);
        ++next;
    }
    finishAt(iterationHandle, key, next, next < pieces.size());
    return 0;
}

// ---- changing

NWDSCCODE NWDSModifyObject(NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8,
                           pBuf_T changes) {
    // Only a buffer set up with NWDSInitBuf for MODIFY_ENTRY is accepted, so every item came from
    // NWDSPutChange and its change is 0 to 7.
    if (!changes || !Client::get().owns(changes)) return ndserr::INVALID_HANDLE;
    if (changes->holds != Buf_T::Holds::REQUEST || changes->verb != ndsrec::DSV_MODIFY_ENTRY) return ndserr::BAD_VERB;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // Worked out whole before anything is kept: a modification happens entirely or not at all.
    std::vector<std::pair<std::string, std::vector<std::string>>> after;
    // On first touch an attribute is loaded from the store, or for a stream from its file, and
    // later changes reuse the same list, so the changes in one buffer build on each other.
    auto current = [&](const std::string& attribute) -> std::vector<std::string>& {
        for (auto& [name, values] : after)
            if (equalsIgnoreCase(name, attribute)) return values;
        std::vector<std::string> now = nds::texts(store(), found, attribute);
        if (nds::syntaxOf(attribute) == STREAM_SYNTAX)
            if (const auto content = nds::streamText(detail::network(), found, attribute))
                now = content->empty() ? std::vector<std::string>{} : std::vector{*content};
        after.emplace_back(attribute, std::move(now));
        return after.back().second;
    };
    for (const Buf_T::Item& item : changes->items) {
        // Refused before anything is stored, so the whole modification is dropped.
        if (isHidden(item.attribute) || equalsIgnoreCase(item.attribute, "Object Class")) return ndserr::NO_ACCESS;
        // Taking a value away is allowed whatever the class, so that a value the class no longer allows can go.
        const bool adds = item.change == 0 || item.change == 2 || item.change == 4 || item.change == 5;
        if (adds && !nds::allowedFor(found.objectClass, item.attribute)) return ndserr::ILLEGAL_ATTRIBUTE;
        const nuint32 syntax = nds::syntaxOf(item.attribute);
        std::vector<std::string>& values = current(item.attribute);
        switch (item.change) {
            case 0: case 2: case 4:  // add the attribute, or values
                for (const nds::Value& v : item.values) {
                    const std::string text = storedText(syntax, v);
                    // Duplicates are checked against the working list, which already holds the
                    // values added by earlier items in the same buffer.
                    if (std::find(values.begin(), values.end(), text) != values.end()) return ndserr::DUPLICATE_VALUE;
                    values.push_back(text);
                }
                break;
            case 3: case 7:  // remove values
                for (const nds::Value& v : item.values) {
                    const auto it = std::find(values.begin(), values.end(), storedText(syntax, v));
                    // Each value to remove must be there by its exact stored text, or the whole
                    // modification fails.
                    if (it == values.end()) return ndserr::NO_SUCH_VALUE;
                    values.erase(it);
                }
                break;
            case 5:  // overwrite
                values.clear();
                for (const nds::Value& v : item.values) values.push_back(storedText(syntax, v));
                break;
            // Change 1 and change 6 land here: 1 needs the attribute to hold values, while 6
            // clears it even when empty.
            default:  // remove or clear the attribute
                if (values.empty() && item.change == 1) return ndserr::NO_SUCH_ATTRIBUTE;
                values.clear();
                break;
        }
    }
    // Stream files first: a file that cannot be written leaves the kept values as they were.
    for (const auto& [name, values] : after)
        if (nds::syntaxOf(name) == STREAM_SYNTAX && !nds::keepStream(detail::network(), found, name, values))
            return ndserr::NOT_ENOUGH_MEMORY;
    // Every touched attribute is written back, including those whose lists ended unchanged.
    for (const auto& [name, values] : after) nds::setTexts(store(), found, name, values);
    if (iterationHandle) *iterationHandle = ndsrec::NO_MORE_ITERATIONS;
    return 0;
}

NWDSCCODE NWDSOpenStream(NWDSContextHandle context, const char* objectName, const char* attrName, nuint32 flags,
                         NWFILE_HANDLE* fileHandle) {
    // Null checks come before the lookup, so a null pointer answers NULL_POINTER even for an
    // object that does not exist.
    if (!attrName || !fileHandle) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    const std::string attribute(attrName, ::strnlen(attrName, ndsrec::MAX_ATTR_NAME_CHARS + 1));
    // The same length rule as NWDSPutAttrName: an empty name or one longer than the maximum
    // answers ATTR_NAME_TOO_LONG.
    if (attribute.empty() || attribute.size() > ndsrec::MAX_ATTR_NAME_CHARS) return ndserr::ATTR_NAME_TOO_LONG;
    if (isHidden(attribute) || nds::syntaxOf(attribute) != STREAM_SYNTAX) return ndserr::INVALID_ATTR_SYNTAX;
    // Bit 0 reads, bit 1 writes; a stream opened for neither is no use to anyone.
    if ((flags & 3) == 0 || (flags & ~3u) != 0) return ndserr::INVALID_REQUEST;
    if (!nds::allowedFor(found.objectClass, attribute)) return ndserr::ILLEGAL_ATTRIBUTE;
    FileHandle file = nds::openStream(detail::network(), found, attribute);
    if (!file) return ndserr::NOT_ENOUGH_MEMORY;
    *fileHandle = file.release();
    return 0;
}

// ---- names and IDs

NWDSCCODE NWDSGetPartitionRoot(NWDSContextHandle context, const char* objectName, char* partitionRoot) {
    if (!partitionRoot) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // Containers holding a replica list are partition roots; [Root] is the last one.
    Dn at = found.dn;
    // Walks from the object up through its parents; if no container holds a replica list, at ends
    // empty, and the empty name is written.
    for (; !at.empty(); at = nds::parent(at)) {
        const auto f = nds::find(store(), found.tree, at);
        if (f && !nds::texts(store(), *f, "Replica").empty()) break;
    }
    nwbuf::put(partitionRoot, kNameOut, nds::format(at, typelessIn(context)));
    return 0;
}

NWDSCCODE NWDSWhoAmI(NWDSContextHandle context, char* objectName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    // The name comes from the login kept in the store, and is written as the context formats it.
    const auto login = nds::login(store());
    if (!login) return ndserr::NOT_LOGGED_IN;
    nwbuf::put(objectName, kNameOut, nameFor(context, login->user));
    return 0;
}

NWDSCCODE NWDSGetServerDN(NWDSContextHandle context, NWCONN_HANDLE conn, char* serverDN) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!serverDN) return ndserr::NULL_POINTER;
    const auto s = nds::serverOf(store(), conn);
    if (!s) return code(nwerr::INVALID_CONNECTION);
    for (const Entry& e : nds::entries(store(), s->tree))
        if (equalsIgnoreCase(e.objectClass, "NCP Server") && equalsIgnoreCase(e.dn.front().value, s->server)) {
            nwbuf::put(serverDN, kNameOut, nds::format(e.dn, typelessIn(context)));
            return 0;
        }
    return ndserr::NO_SUCH_ENTRY;
}

NWDSCCODE NWDSGetBinderyContext(NWDSContextHandle context, NWCONN_HANDLE conn, char* binderyContext) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!binderyContext) return ndserr::NULL_POINTER;
    const auto s = nds::serverOf(store(), conn);
    if (!s) return code(nwerr::INVALID_CONNECTION);
    // A server without a tree has no bindery context to give; a server whose parameter is not set
    // answers an empty string.
    if (s->tree.empty()) return code(nwerr::REQUEST_NOT_SUPPORTED);
    nwbuf::put(binderyContext, kNameOut, nds::parameter(store(), s->server, "Bindery Context").value_or(""));
    return 0;
}

NWDSCCODE NWDSMapNameToID(NWDSContextHandle context, NWCONN_HANDLE conn, const char* objectName, nuint32* objectID) {
    if (!objectID) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // The connection must be to a server of the object's tree, because IDs are derived per server.
    const auto s = treeServer(conn, found.tree);
    if (!s) return ndserr::INVALID_CONN_HANDLE;
    *objectID = wireId(objectId(s->server, found));
    return 0;
}

NWDSCCODE NWDSAuditGetObjectID(NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn,
                               nuint32* objectID) {
    if (!conn) return ndserr::NULL_POINTER;
    // Reads the connection through the pointer and answers as NWDSMapNameToID does.
    return NWDSMapNameToID(context, *conn, objectName, objectID);
}

NWDSCCODE NWDSMapIDToName(NWDSContextHandle context, NWCONN_HANDLE conn, nuint32 objectID, char* objectName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    const auto s = nds::serverOf(store(), conn);
    if (!s || s->tree.empty()) return ndserr::INVALID_CONN_HANDLE;
    // Every entry of the tree has its ID derived in turn until one matches, so the search takes as
    // many derivations as there are entries.
    const ObjectId wanted = machineId(objectID);
    for (const Entry& e : nds::entries(store(), s->tree))
        if (objectId(s->server, e) == wanted) {
            nwbuf::put(objectName, kNameOut, nameFor(context, e.dn));
            return 0;
        }
    return ndserr::NO_SUCH_ENTRY;
}

// ---- login and passwords

NWDSCCODE NWDSLogin(NWDSContextHandle context, nuint32, const char* objectName, const char* password, nuint32) {
    if (!password) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // Only User objects can log in; any other class answers as if no entry existed.
    if (!equalsIgnoreCase(found.objectClass, "User")) return ndserr::NO_SUCH_ENTRY;
    if (!nds::passwordMatches(store(), found, secretText(password))) return ndserr::FAILED_AUTHENTICATION;
    const auto disabled = nds::texts(store(), found, "Login Disabled");
    // Only a first value of "true", in any case, disables the login; the password is checked
    // before this.
    if (!disabled.empty() && equalsIgnoreCase(disabled.front(), "true")) return ndserr::FAILED_AUTHENTICATION;
    // A new login replaces any earlier one in the store.
    nds::setLogin(store(), nds::Login{found.tree, found.dn});
    // The connections already open to the tree's servers are authenticated with the login.
    for (std::uint32_t handle : nds::handles(store()))
        if (treeServer(handle, found.tree)) nds::authenticate(store(), handle);
    // The login time is stored as text, replacing any earlier value.
    nds::setTexts(store(), found, "Login Time", {DateTime::hostNow().text()});
    return 0;
}

NWDSCCODE NWDSLogout(NWDSContextHandle context) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!nds::login(store())) return ndserr::NOT_LOGGED_IN;
    // Only the kept login is cleared; the connections are left as they are.
    nds::setLogin(store(), std::nullopt);
    return 0;
}

NWDSCCODE NWDSVerifyObjectPassword(NWDSContextHandle context, nuint32, const char* objectName, const char* password) {
    if (!password) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    return nds::passwordMatches(store(), found, secretText(password)) ? 0 : ndserr::FAILED_AUTHENTICATION;
}

NWDSCCODE NWDSChangeObjectPassword(NWDSContextHandle context, nuint32, const char* objectName,
                                   const char* oldPassword, const char* newPassword) {
    if (!oldPassword || !newPassword) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // The old password must match before the new one is stored; there is no other check on the new
    // password.
    if (!nds::passwordMatches(store(), found, secretText(oldPassword))) return ndserr::FAILED_AUTHENTICATION;
    nds::setPassword(store(), found, secretText(newPassword));
    return 0;
}

// ---- servers and connections

NWDSCCODE NWDSOpenConnToNDSServer(NWDSContextHandle context, const char* serverName, NWCONN_HANDLE* conn) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!serverName || !conn) return ndserr::NULL_POINTER;
    const auto s = nds::serverNamed(store(), nameText(serverName));
    // A server with no tree is treated the same as an unknown server.
    if (!s || s->tree.empty()) return code(nwerr::UNKNOWN_FILE_SERVER);
    const auto handle = nds::connect(store(), s->server);
    // A server that is known but gets no connection answers NO_FREE_CONNECTION_SLOTS.
    if (!handle) return code(nwerr::NO_FREE_CONNECTION_SLOTS);
    *conn = *handle;
    return 0;
}

NWDSCCODE NWDSAuthenticateConn(NWDSContextHandle context, NWCONN_HANDLE conn) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    // The context is only checked for validity; authentication goes through NWDSAuthenticate.
    return NWDSAuthenticate(conn, 0, nullptr);
}

NWDSCCODE NWDSAuthenticate(NWCONN_HANDLE conn, nuint32, void*) {
    // A connection the store does not know is refused before the login is looked at, and a login
    // to another tree leaves the connection unauthenticated.
    if (!nds::serverOf(store(), conn)) return code(nwerr::INVALID_CONNECTION);
    const auto login = nds::login(store());
    if (!login) return ndserr::NOT_LOGGED_IN;
    if (!treeServer(conn, login->tree)) return ndserr::INVALID_CONN_HANDLE;
    nds::authenticate(store(), conn);
    return 0;
}

NWDSCCODE NWDSResolveName(NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn,
                          nuint32* objectID) {
    if (!conn || !objectID) return ndserr::NULL_POINTER;
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // The first open handle to a server of the object's tree gives the connection and the ID; with
    // none open, NO_REFERRALS.
    for (std::uint32_t handle : nds::handles(store()))
        if (const auto s = treeServer(handle, found.tree)) {
            *conn = handle;
            *objectID = wireId(objectId(s->server, found));
            return 0;
        }
    return ndserr::NO_REFERRALS;
}

NWDSCCODE NWDSCanDSAuthenticate(NWDSContextHandle context) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    // When a login exists, the answer is 1, not 0.
    return nds::login(store()) ? 1 : ndserr::NOT_LOGGED_IN;
}

nuint16 NWIsDSServer(NWCONN_HANDLE conn, char* treeName) {
    const auto s = nds::serverOf(store(), conn);
    if (!s || s->tree.empty()) return 0;
    // The client pads tree names with underscores to their full length.
    std::string padded = s->tree;
    // For example, "TREE" becomes "TREE" followed by underscores up to TREE_NAME_PADDED; a longer
    // name is kept as it is, and treeName may be null when only the answer is wanted.
    if (padded.size() < ndsrec::TREE_NAME_PADDED) padded.resize(ndsrec::TREE_NAME_PADDED, '_');
    if (treeName) nwbuf::put(treeName, ndsrec::TREE_NAME_SIZE, padded);
    return 1;
}

NWDSCCODE NWGetPreferredDSServer(NWCONN_HANDLE* conn) {
    if (!conn) return ndserr::NULL_POINTER;
    // Only connections to the working tree's servers count; with no working tree or no such
    // connection, the answer is NO_CONNECTION.
    if (const auto tree = nds::workingTree(store()))
        for (std::uint32_t handle : nds::handles(store()))
            if (treeServer(handle, *tree)) {
                *conn = handle;
                return 0;
            }
    return ndserr::NO_CONNECTION;
}

NWDSCCODE NWSetPreferredDSTree(nuint16 length, const char* treeName) {
    if (!treeName) return ndserr::NULL_POINTER;
    // The name stops at its zero, the given length or TREE_NAME_SIZE, whichever comes first.
    const std::string name(treeName, ::strnlen(treeName, std::min<std::size_t>(length, ndsrec::TREE_NAME_SIZE)));
    const auto tree = nds::treeNamed(store(), name);
    if (!tree) return code(nwerr::UNKNOWN_FILE_SERVER);
    nds::setPreferredTree(store(), *tree);
    return 0;
}

NWDSCCODE NWDSGetDSVerInfo(NWCONN_HANDLE conn, nuint32* dsVersion, nuint32*, char*, nuint32*, char*) {
    const auto s = nds::serverOf(store(), conn);
    if (!s) return code(nwerr::INVALID_CONNECTION);
    if (s->tree.empty()) return code(nwerr::REQUEST_NOT_SUPPORTED);
    const std::string build = nds::parameter(store(), s->server, "DS Build").value_or("0");
    // strtoul turns a build text that does not start with digits into 0, as it does a missing
    // parameter.
    if (dsVersion) *dsVersion = static_cast<nuint32>(std::strtoul(build.c_str(), nullptr, 10));
    return 0;
}

NWDSCCODE NWDSScanForAvailableTrees(NWDSContextHandle context, NWCONN_HANDLE, const char* scanFilter,
                                    nint32* scanIndex, char* treeName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!scanIndex || !treeName) return ndserr::NULL_POINTER;
    // Matching ignores case, the filter is read up to 48 characters, and no filter matches every
    // tree.
    const std::string filter = scanFilter ? upper(std::string(scanFilter, ::strnlen(scanFilter, 48))) : "*";
    // Each directory server answers with its tree, in server order: two servers of a tree name it twice.
    nint32 index = 0;
    for (const nds::ServerOf& s : nds::servers(store())) {
        if (s.tree.empty()) continue;
        // index counts every server with a tree, matching or not. A first call passes -1, the
        // first match sets *scanIndex to its position, and passing that back resumes after it.
        if (index++ <= *scanIndex) continue;
        if (!matchPattern(filter, upper(s.tree))) continue;
        *scanIndex = index - 1;
        nwbuf::put(treeName, ndsrec::TREE_SCAN_NAME_SIZE, s.tree);
        return 0;
    }
    return code(nwerr::NO_MORE_ENTRIES);
}

NWCCODE NWCCLicenseConn(NWCONN_HANDLE conn) {
    // The license answer decides success alone; no context or login is involved.
    return nds::license(store(), conn) ? nwerr::SUCCESSFUL : nwerr::INVALID_CONNECTION;
}

// Locking, unlocking and monitoring do nothing here but check that the store knows the connection.
NWDSCCODE NWDSUnlockConnection(NWCONN_HANDLE conn) {
    return nds::serverOf(store(), conn) ? 0 : code(nwerr::INVALID_CONNECTION);
}
NWDSCCODE NWDSLockConnection(NWCONN_HANDLE conn) { return NWDSUnlockConnection(conn); }
NWDSCCODE NWDSSetMonitoredConnection(NWCONN_HANDLE conn) { return NWDSUnlockConnection(conn); }

}  // namespace emu::impl
