// The directory functions that read and change a tree: reads and listings in replies of the model's size,
// modifications, names and IDs, login and passwords, directory servers and their connections, trees.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "calls/api.h"
#include "calls/common.h"
#include "model/nds.h"

namespace emu::impl {

namespace {

using nds::Client;
using nds::Dn;

constexpr std::size_t kNameOut = ndsrec::DN_BUFFER_SIZE;
constexpr const char* kPasswordAttr = "[Password]";  // kept with the object, never read back
constexpr const char* kEntryIdAttr = "[Entry ID]";    // likewise

// The workstation's login and preferred tree live in the client.
nds::Identity& identity() { return Client::get().identity; }
std::string& preferredTree() { return Client::get().preferredTree; }

// ---- the trees of the network

// The tree the workstation works in: the one it is logged in to, its preferred one, the primary
// connection's, any connected server's, the network's first.
NdsTree* currentTree(Network& n) {
    if (!identity().user.empty())
        if (NdsTree* t = n.tree(identity().tree)) return t;
    if (!preferredTree().empty())
        if (NdsTree* t = n.tree(preferredTree())) return t;
    if (Server* s = n.serverOf(n.workstation.primary); s && !s->tree.empty())
        if (NdsTree* t = n.tree(s->tree)) return t;
    for (auto& [handle, c] : n.workstation.connections)
        if (Server* s = n.server(c.server); s && !s->tree.empty())
            if (NdsTree* t = n.tree(s->tree)) return t;
    return n.trees.empty() ? nullptr : &n.trees.front();
}

struct Found {
    NdsObject* object = nullptr;
    Dn dn;  // as stored, typed
};

// The object a resolved name names: types, where the name gives them, must agree with the stored ones.
std::optional<Found> find(NdsTree& tree, const Dn& name) {
    const std::string wanted = nds::key(name);
    for (auto& [k, object] : tree.objects) {
        const auto dn = nds::parseStored(object.dn);
        if (dn && nds::key(*dn) == wanted && nds::typesAgree(name, *dn)) return Found{&object, *dn};
    }
    return std::nullopt;
}

std::vector<Found> children(NdsTree& tree, const Dn& parent) {
    std::vector<Found> out;
    const std::string wanted = nds::key(parent);
    for (auto& [k, object] : tree.objects) {
        const auto dn = nds::parseStored(object.dn);
        if (dn && nds::key(nds::parent(*dn)) == wanted) out.push_back({&object, *dn});
    }
    std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return nds::key(a.dn) < nds::key(b.dn); });
    return out;
}

// The name given in a context, resolved and found.
NWDSCCODE lookup(NWDSContextHandle context, const char* name, NdsTree*& tree, Found& found) {
    nds::Context* c = Client::get().context(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!name) return ndserr::NULL_POINTER;
    Dn dn;
    if (const NWDSCCODE code = nds::resolve(std::string(name, ::strnlen(name, kNameOut)), c->nameContext, dn))
        return code;
    tree = currentTree(net());
    if (!tree) return ndserr::NO_REFERRALS;
    auto f = find(*tree, dn);
    if (!f) return ndserr::NO_SUCH_ENTRY;
    found = *f;
    return 0;
}

bool typelessIn(NWDSContextHandle context) {
    const nds::Context* c = Client::get().context(context);
    return c && (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0;
}

// A name handed back to the program: relative to the context's name context, in its form.
std::string nameFor(NWDSContextHandle context, const Dn& dn) {
    const nds::Context* c = Client::get().context(context);
    return nds::abbreviate(dn, c ? c->nameContext : Dn{}, typelessIn(context));
}

// The values of an attribute in the client's terms; the class is the object's own.
std::vector<nds::Value> valuesOf(const NdsObject& object, const std::string& attribute, nuint32 syntax) {
    std::vector<nds::Value> out;
    if (equalsIgnoreCase(attribute, "Object Class")) {
        out.push_back(nds::Value{object.objectClass, 0, {}});
        return out;
    }
    for (const auto& [name, texts] : object.attributes) {
        if (!equalsIgnoreCase(name, attribute)) continue;
        for (const std::string& text : texts)
            if (auto v = nds::parseValue(syntax, text)) out.push_back(*v);
    }
    return out;
}

std::string storedText(nuint32 syntax, const nds::Value& v) {
    if (syntax == 7) return v.number ? "true" : "false";
    if (syntax == 8 || syntax == 22 || syntax == 24 || syntax == 27) return std::to_string(static_cast<std::int32_t>(v.number));
    if (syntax == 15) return (v.number ? std::to_string(v.number) + "|" : std::string()) + v.text + ":" + v.path;
    return v.text;
}

std::vector<std::string>* storedValues(NdsObject& object, const std::string& attribute, bool create) {
    for (auto& [name, texts] : object.attributes)
        if (equalsIgnoreCase(name, attribute)) return &texts;
    return create ? &object.attributes[attribute] : nullptr;
}

bool passwordMatches(const NdsObject& object, std::string_view given) {
    const auto it = object.attributes.find(kPasswordAttr);
    const std::string stored = it == object.attributes.end() || it->second.empty() ? std::string() : it->second.front();
    return upper(given) == upper(stored);
}

// Object IDs a server gives directory objects: the entry ID the description gives, else one derived from
// the name and the server, stable across calls.
std::uint32_t objectId(const Server& server, const NdsObject& object, const Dn& dn) {
    if (const auto it = object.attributes.find(kEntryIdAttr); it != object.attributes.end() && !it->second.empty())
        return static_cast<std::uint32_t>(std::stoul(it->second.front(), nullptr, 0));
    std::uint32_t h = 2166136261u;
    for (char c : nds::key(dn) + "@" + server.name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h & 0x00FFFFFFu) | 0x0A000000u;
}

// The workstation's connection to a directory server of the tree.
Server* treeServer(Network& n, NWCONN_HANDLE conn, const NdsTree& tree) {
    Server* s = n.serverOf(conn);
    if (!s || !link(n, conn) || !equalsIgnoreCase(s->tree, tree.name)) return nullptr;
    return s;
}

std::size_t replySize() { return std::max<std::size_t>(Client::get().replySize(), 1); }

// Continues the iteration behind *handle, or starts one; INVALID_ITERATION for a handle that is not the
// client's or belongs to another object.
NWDSCCODE startAt(nint32* handle, const std::string& key, std::size_t& first) {
    first = 0;
    if (!handle || *handle == ndsrec::NO_MORE_ITERATIONS) return 0;
    nds::Iteration* it = Client::get().iteration(*handle);
    if (!it || it->key != key) return ndserr::INVALID_ITERATION;
    first = it->next;
    Client::get().endIteration(*handle);
    return 0;
}

void finishAt(nint32* handle, const std::string& key, std::size_t next, bool more) {
    if (!handle) return;
    *handle = more ? Client::get().startIteration({key, next}) : ndsrec::NO_MORE_ITERATIONS;
}

}  // namespace

// ---- reading and listing

NWDSCCODE NWDSRead(NWDSContextHandle context, const char* objectName, nuint32 infoType, nuint8 allAttrs,
                   pBuf_T attrNames, nint32* iterationHandle, pBuf_T objectInfo) {
    if (!objectInfo || !Client::get().owns(objectInfo)) return ndserr::INVALID_HANDLE;
    if (!allAttrs) {
        if (!attrNames || !Client::get().owns(attrNames)) return ndserr::INVALID_HANDLE;
        if (attrNames->holds != Buf_T::Holds::REQUEST || attrNames->verb != ndsrec::DSV_READ) return ndserr::BAD_VERB;
    }
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;

    // Every value the read asks for, in the order asked, then cut into replies.
    std::vector<std::string> wanted;
    if (allAttrs) {
        wanted.push_back("Object Class");
        for (const auto& [name, texts] : found.object->attributes)
            if (name.empty() || name.front() != '[') wanted.push_back(name);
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
        if (!name.empty() && name.front() == '[') continue;
        const nuint32 syntax = nds::syntaxOf(name);
        for (const nds::Value& v : valuesOf(*found.object, name, syntax)) pieces.push_back({name, syntax, v});
    }
    if (pieces.empty()) return ndserr::NO_SUCH_ATTRIBUTE;

    const std::string key = nds::key(found.dn);
    std::size_t next = 0;
    if (const NWDSCCODE code = startAt(iterationHandle, key, next)) return code;
    objectInfo->clearReply();
    objectInfo->holds = Buf_T::Holds::READ_REPLY;
    const std::size_t limit = std::min<std::size_t>(replySize(), objectInfo->size);
    while (next < pieces.size()) {
        const Piece& p = pieces[next];
        const bool newAttr = objectInfo->attributes.empty() || objectInfo->attributes.back().name != p.attribute;
        const std::size_t cost = nds::clientSize(p.syntax, p.value) + 4 + (newAttr ? p.attribute.size() + 9 : 0);
        // Each reply carries at least one value, so a read always moves on.
        if (objectInfo->used + cost > limit && next > 0 && !objectInfo->attributes.empty()) break;
        objectInfo->used += static_cast<nuint32>(cost);
        if (newAttr) objectInfo->attributes.push_back({p.attribute, p.syntax, {}});
        if (infoType == ndsrec::DS_ATTRIBUTE_VALUES) objectInfo->attributes.back().values.push_back(p.value);
        ++next;
    }
    finishAt(iterationHandle, key, next, next < pieces.size());
    return 0;
}

NWDSCCODE NWDSList(NWDSContextHandle context, const char* objectName, nint32* iterationHandle,
                   pBuf_T subordinates) {
    if (!subordinates || !Client::get().owns(subordinates)) return ndserr::INVALID_HANDLE;
    nds::Context* c = Client::get().context(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    Dn dn;
    if (const NWDSCCODE code = nds::resolve(std::string(objectName, ::strnlen(objectName, kNameOut)),
                                            c->nameContext, dn))
        return code;
    NdsTree* tree = currentTree(net());
    if (!tree) return ndserr::NO_REFERRALS;
    if (!dn.empty()) {
        auto f = find(*tree, dn);
        if (!f) return ndserr::NO_SUCH_ENTRY;
        dn = f->dn;
    }
    const std::vector<Found> below = children(*tree, dn);
    const std::string key = "list:" + nds::key(dn);
    std::size_t next = 0;
    if (const NWDSCCODE code = startAt(iterationHandle, key, next)) return code;
    subordinates->clearReply();
    subordinates->holds = Buf_T::Holds::LIST_REPLY;
    const std::size_t limit = std::min<std::size_t>(replySize(), subordinates->size);
    const bool typeless = (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0;
    while (next < below.size()) {
        const Found& f = below[next];
        const std::string name = nds::format(Dn{f.dn.front()}, typeless);
        const std::size_t cost = name.size() + 1 + ndsrec::OBJECT_INFO_SIZE;
        if (subordinates->used + cost > limit && !subordinates->entries.empty()) break;
        subordinates->used += static_cast<nuint32>(cost);
        subordinates->entries.push_back(
            {name, f.object->objectClass, static_cast<nuint32>(children(*tree, f.dn).size()), 0});
        ++next;
    }
    finishAt(iterationHandle, key, next, next < below.size());
    return 0;
}

// ---- changing

NWDSCCODE NWDSModifyObject(NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8,
                           pBuf_T changes) {
    if (!changes || !Client::get().owns(changes)) return ndserr::INVALID_HANDLE;
    if (changes->holds != Buf_T::Holds::REQUEST || changes->verb != ndsrec::DSV_MODIFY_ENTRY) return ndserr::BAD_VERB;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    // Checked whole before anything changes: a modification happens entirely or not at all.
    NdsObject changed = *found.object;
    for (const Buf_T::Item& item : changes->items) {
        const nuint32 syntax = nds::syntaxOf(item.attribute);
        if (item.attribute.front() == '[' || equalsIgnoreCase(item.attribute, "Object Class")) return ndserr::NO_ACCESS;
        std::vector<std::string>* values = storedValues(changed, item.attribute, true);
        switch (item.change) {
            case 0: case 2: case 4:  // add the attribute, or values
                for (const nds::Value& v : item.values) {
                    const std::string text = storedText(syntax, v);
                    if (std::find(values->begin(), values->end(), text) != values->end()) return ndserr::DUPLICATE_VALUE;
                    values->push_back(text);
                }
                break;
            case 3: case 7:  // remove values
                for (const nds::Value& v : item.values) {
                    const auto it = std::find(values->begin(), values->end(), storedText(syntax, v));
                    if (it == values->end()) return ndserr::NO_SUCH_VALUE;
                    values->erase(it);
                }
                break;
            case 5:  // overwrite
                values->clear();
                for (const nds::Value& v : item.values) values->push_back(storedText(syntax, v));
                break;
            case 1: case 6:  // remove or clear the attribute
                if (values->empty() && item.change == 1) return ndserr::NO_SUCH_ATTRIBUTE;
                values->clear();
                break;
            default: return ndserr::INVALID_REQUEST;
        }
    }
    for (auto it = changed.attributes.begin(); it != changed.attributes.end();)
        it = it->second.empty() ? changed.attributes.erase(it) : std::next(it);
    *found.object = std::move(changed);
    if (iterationHandle) *iterationHandle = ndsrec::NO_MORE_ITERATIONS;
    detail::changed();
    return 0;
}

NWDSCCODE NWDSAddObject(NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8,
                        pBuf_T objectInfo) {
    if (!objectInfo || !Client::get().owns(objectInfo)) return ndserr::INVALID_HANDLE;
    if (objectInfo->holds != Buf_T::Holds::REQUEST || objectInfo->verb != ndsrec::DSV_ADD_ENTRY)
        return ndserr::BAD_VERB;
    nds::Context* c = Client::get().context(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    Dn dn;
    if (const NWDSCCODE code = nds::resolve(std::string(objectName, ::strnlen(objectName, kNameOut)),
                                            c->nameContext, dn))
        return code;
    NdsTree* tree = currentTree(net());
    if (!tree) return ndserr::NO_REFERRALS;
    if (dn.empty()) return ndserr::INVALID_DS_NAME;
    if (find(*tree, dn)) return ndserr::ENTRY_ALREADY_EXISTS;
    Dn parentDn = nds::parent(dn);
    if (!parentDn.empty()) {
        auto p = find(*tree, parentDn);
        if (!p) return ndserr::NO_SUCH_ENTRY;
        parentDn = p->dn;
    }
    NdsObject object;
    for (const Buf_T::Item& item : objectInfo->items) {
        const nuint32 syntax = nds::syntaxOf(item.attribute);
        if (equalsIgnoreCase(item.attribute, "Object Class")) {
            if (!item.values.empty()) object.objectClass = item.values.front().text;
            continue;
        }
        for (const nds::Value& v : item.values) object.attributes[item.attribute].push_back(storedText(syntax, v));
    }
    if (object.objectClass.empty()) return ndserr::NO_SUCH_CLASS;
    nds::Rdn leaf = dn.front();
    if (leaf.type.empty()) {
        Dn typed = dn;
        nds::defaultTypes(typed);
        leaf.type = typed.front().type;
    }
    Dn stored{leaf};
    stored.insert(stored.end(), parentDn.begin(), parentDn.end());
    object.dn = nds::format(stored, false);
    tree->add(std::move(object));
    if (iterationHandle) *iterationHandle = ndsrec::NO_MORE_ITERATIONS;
    detail::changed();
    return 0;
}

NWDSCCODE NWDSRemoveObject(NWDSContextHandle context, const char* objectName) {
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    if (!children(*tree, found.dn).empty()) return ndserr::ENTRY_IS_NOT_LEAF;
    tree->objects.erase(upper(found.object->dn));
    detail::changed();
    return 0;
}

NWDSCCODE NWDSGenerateObjectKeyPair(NWDSContextHandle context, const char* objectName, const char* objectPassword,
                                    nuint32) {
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    if (!objectPassword) return ndserr::NULL_POINTER;
    found.object->attributes[kPasswordAttr] = {upper(std::string(objectPassword, ::strnlen(objectPassword, 128)))};
    detail::changed();
    return 0;
}

NWDSCCODE NWDSOpenStream(NWDSContextHandle context, const char* objectName, const char*, nuint32, NWFILE_HANDLE*) {
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    return static_cast<NWDSCCODE>(nwerr::REQUEST_NOT_SUPPORTED);
}

// ---- names and IDs

NWDSCCODE NWDSGetPartitionRoot(NWDSContextHandle context, const char* objectName, char* partitionRoot) {
    if (!partitionRoot) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    // Containers holding a replica list are partition roots; [Root] is the last one.
    Dn at = found.dn;
    for (; !at.empty(); at = nds::parent(at)) {
        auto f = find(*tree, at);
        if (f && storedValues(*f->object, "Replica", false)) break;
    }
    nwbuf::put(partitionRoot, kNameOut, nds::format(at, typelessIn(context)));
    return 0;
}

NWDSCCODE NWDSWhoAmI(NWDSContextHandle context, char* objectName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    if (identity().user.empty()) return ndserr::NOT_LOGGED_IN;
    nwbuf::put(objectName, kNameOut, nameFor(context, identity().user));
    return 0;
}

NWDSCCODE NWDSGetServerDN(NWDSContextHandle context, NWCONN_HANDLE conn, char* serverDN) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!serverDN) return ndserr::NULL_POINTER;
    Network& n = net();
    Server* s = n.serverOf(conn);
    if (!s || !link(n, conn)) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    NdsTree* tree = n.tree(s->tree);
    if (!tree) return ndserr::NO_SUCH_ENTRY;
    for (auto& [k, object] : tree->objects) {
        const auto dn = nds::parseStored(object.dn);
        if (dn && equalsIgnoreCase(object.objectClass, "NCP Server") && equalsIgnoreCase(dn->front().value, s->name)) {
            nwbuf::put(serverDN, kNameOut, nds::format(*dn, typelessIn(context)));
            return 0;
        }
    }
    return ndserr::NO_SUCH_ENTRY;
}

NWDSCCODE NWDSGetBinderyContext(NWDSContextHandle context, NWCONN_HANDLE conn, char* binderyContext) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!binderyContext) return ndserr::NULL_POINTER;
    Network& n = net();
    Server* s = n.serverOf(conn);
    if (!s || !link(n, conn)) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    if (s->tree.empty()) return static_cast<NWDSCCODE>(nwerr::REQUEST_NOT_SUPPORTED);
    const auto it = s->parameters.find("Bindery Context");
    nwbuf::put(binderyContext, kNameOut, it == s->parameters.end() ? std::string() : it->second);
    return 0;
}

NWDSCCODE NWDSMapNameToID(NWDSContextHandle context, NWCONN_HANDLE conn, const char* objectName, nuint32* objectID) {
    if (!objectID) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    Server* s = treeServer(net(), conn, *tree);
    if (!s) return ndserr::INVALID_CONN_HANDLE;
    *objectID = wireId(objectId(*s, *found.object, found.dn));
    return 0;
}

NWDSCCODE NWDSAuditGetObjectID(NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn,
                               nuint32* objectID) {
    if (!conn) return ndserr::NULL_POINTER;
    return NWDSMapNameToID(context, *conn, objectName, objectID);
}

NWDSCCODE NWDSMapIDToName(NWDSContextHandle context, NWCONN_HANDLE conn, nuint32 objectID, char* objectName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!objectName) return ndserr::NULL_POINTER;
    Network& n = net();
    Server* s = n.serverOf(conn);
    NdsTree* tree = s ? n.tree(s->tree) : nullptr;
    if (!tree || !link(n, conn)) return ndserr::INVALID_CONN_HANDLE;
    const ObjectId wanted = machineId(objectID);
    for (auto& [k, object] : tree->objects) {
        const auto dn = nds::parseStored(object.dn);
        if (dn && objectId(*s, object, *dn) == wanted) {
            nwbuf::put(objectName, kNameOut, nameFor(context, *dn));
            return 0;
        }
    }
    return ndserr::NO_SUCH_ENTRY;
}

// ---- login and passwords

NWDSCCODE NWDSLogin(NWDSContextHandle context, nuint32, const char* objectName, const char* password, nuint32) {
    if (!password) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    if (!equalsIgnoreCase(found.object->objectClass, "User")) return ndserr::NO_SUCH_ENTRY;
    if (!passwordMatches(*found.object, std::string(password, ::strnlen(password, 128))))
        return ndserr::FAILED_AUTHENTICATION;
    if (const auto* disabled = storedValues(*found.object, "Login Disabled", false);
        disabled && !disabled->empty() && equalsIgnoreCase(disabled->front(), "true"))
        return ndserr::FAILED_AUTHENTICATION;
    identity() = nds::Identity{tree->name, found.dn, {}};
    // The connections already open to the tree's servers are authenticated with the login.
    Network& n = net();
    for (auto& [handle, c] : n.workstation.connections)
        if (treeServer(n, handle, *tree)) identity().authenticated.insert(handle);
    found.object->attributes["Login Time"] = {DateTime::hostNow().text()};
    detail::changed();
    return 0;
}

NWDSCCODE NWDSLogout(NWDSContextHandle context) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (identity().user.empty()) return ndserr::NOT_LOGGED_IN;
    identity() = nds::Identity{};
    return 0;
}

NWDSCCODE NWDSVerifyObjectPassword(NWDSContextHandle context, nuint32, const char* objectName, const char* password) {
    if (!password) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    return passwordMatches(*found.object, std::string(password, ::strnlen(password, 128)))
               ? 0
               : ndserr::FAILED_AUTHENTICATION;
}

NWDSCCODE NWDSChangeObjectPassword(NWDSContextHandle context, nuint32, const char* objectName,
                                   const char* oldPassword, const char* newPassword) {
    if (!oldPassword || !newPassword) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    if (!passwordMatches(*found.object, std::string(oldPassword, ::strnlen(oldPassword, 128))))
        return ndserr::FAILED_AUTHENTICATION;
    found.object->attributes[kPasswordAttr] = {upper(std::string(newPassword, ::strnlen(newPassword, 128)))};
    detail::changed();
    return 0;
}

// ---- servers and connections

NWDSCCODE NWDSOpenConnToNDSServer(NWDSContextHandle context, const char* serverName, NWCONN_HANDLE* conn) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!serverName || !conn) return ndserr::NULL_POINTER;
    Network& n = net();
    Server* s = n.server(std::string(serverName, ::strnlen(serverName, kNameOut)));
    if (!s || s->tree.empty()) return static_cast<NWDSCCODE>(nwerr::UNKNOWN_FILE_SERVER);
    if (ClientConnection* c = n.workstation.connectionTo(s->name)) {
        *conn = c->handle;
        return 0;
    }
    ClientConnection* c = n.attach(*s);
    if (!c) return static_cast<NWDSCCODE>(nwerr::NO_FREE_CONNECTION_SLOTS);
    *conn = c->handle;
    detail::changed();
    return 0;
}

NWDSCCODE NWDSAuthenticateConn(NWDSContextHandle context, NWCONN_HANDLE conn) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    return NWDSAuthenticate(conn, 0, nullptr);
}

NWDSCCODE NWDSAuthenticate(NWCONN_HANDLE conn, nuint32, void*) {
    Network& n = net();
    if (!link(n, conn)) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    if (identity().user.empty()) return ndserr::NOT_LOGGED_IN;
    NdsTree* tree = n.tree(identity().tree);
    if (!tree || !treeServer(n, conn, *tree)) return ndserr::INVALID_CONN_HANDLE;
    identity().authenticated.insert(conn);
    return 0;
}

NWDSCCODE NWDSResolveName(NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn,
                          nuint32* objectID) {
    if (!conn || !objectID) return ndserr::NULL_POINTER;
    NdsTree* tree = nullptr;
    Found found;
    if (const NWDSCCODE code = lookup(context, objectName, tree, found)) return code;
    Network& n = net();
    for (auto& [handle, c] : n.workstation.connections) {
        if (Server* s = treeServer(n, handle, *tree)) {
            *conn = handle;
            *objectID = wireId(objectId(*s, *found.object, found.dn));
            return 0;
        }
    }
    return ndserr::NO_REFERRALS;
}

NWDSCCODE NWDSCanDSAuthenticate(NWDSContextHandle context) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    return identity().user.empty() ? ndserr::NOT_LOGGED_IN : 1;
}

nuint16 NWIsDSServer(NWCONN_HANDLE conn, char* treeName) {
    Network& n = net();
    Server* s = n.serverOf(conn);
    if (!s || !link(n, conn) || s->tree.empty()) return 0;
    // The client pads tree names with underscores to their full length.
    std::string padded = s->tree;
    if (padded.size() < ndsrec::TREE_NAME_PADDED) padded.resize(ndsrec::TREE_NAME_PADDED, '_');
    if (treeName) nwbuf::put(treeName, ndsrec::TREE_NAME_SIZE, padded);
    return 1;
}

NWDSCCODE NWGetPreferredDSServer(NWCONN_HANDLE* conn) {
    if (!conn) return ndserr::NULL_POINTER;
    Network& n = net();
    NdsTree* tree = currentTree(n);
    if (tree)
        for (auto& [handle, c] : n.workstation.connections)
            if (treeServer(n, handle, *tree)) {
                *conn = handle;
                return 0;
            }
    return ndserr::NO_CONNECTION;
}

NWDSCCODE NWSetPreferredDSTree(nuint16 length, const char* treeName) {
    if (!treeName) return ndserr::NULL_POINTER;
    const std::string name(treeName, ::strnlen(treeName, std::min<std::size_t>(length, ndsrec::TREE_NAME_SIZE)));
    if (!net().tree(name)) return static_cast<NWDSCCODE>(nwerr::UNKNOWN_FILE_SERVER);
    preferredTree() = upper(name);
    return 0;
}

NWDSCCODE NWDSGetDSVerInfo(NWCONN_HANDLE conn, nuint32* dsVersion, nuint32*, char*, nuint32*, char*) {
    Network& n = net();
    Server* s = n.serverOf(conn);
    if (!s || !link(n, conn)) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    if (s->tree.empty()) return static_cast<NWDSCCODE>(nwerr::REQUEST_NOT_SUPPORTED);
    const auto it = s->parameters.find("DS Build");
    if (dsVersion) *dsVersion = it == s->parameters.end() ? 0u : static_cast<nuint32>(std::stoul("0" + it->second));
    return 0;
}

NWDSCCODE NWDSScanForAvailableTrees(NWDSContextHandle context, NWCONN_HANDLE, const char* scanFilter,
                                    nint32* scanIndex, char* treeName) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!scanIndex || !treeName) return ndserr::NULL_POINTER;
    const std::string filter = scanFilter ? std::string(scanFilter, ::strnlen(scanFilter, 48)) : "*";
    // Each directory server answers with its tree, in server order: two servers of a tree name it twice.
    Network& n = net();
    nint32 index = 0;
    for (const auto& [name, s] : n.servers) {
        if (s.tree.empty()) continue;
        if (index++ <= *scanIndex) continue;
        if (!matchPattern(upper(filter), upper(s.tree))) continue;
        *scanIndex = index - 1;
        nwbuf::put(treeName, ndsrec::TREE_SCAN_NAME_SIZE, s.tree);
        return 0;
    }
    return static_cast<NWDSCCODE>(nwerr::NO_MORE_ENTRIES);
}

NWDSCCODE NWCCCloseConn(NWCONN_HANDLE conn) {
    Network& n = net();
    const auto l = link(n, conn);
    if (!l) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    l->server.connections.erase(l->conn.number);
    if (n.workstation.primary == conn) n.workstation.primary = 0;
    n.workstation.connections.erase(conn);
    identity().authenticated.erase(conn);
    detail::changed();
    return 0;
}

NWDSCCODE NWCCLicenseConn(NWCONN_HANDLE conn) {
    ClientConnection* c = net().workstation.connection(conn);
    if (!c) return static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
    c->licensed = true;
    detail::changed();
    return 0;
}

NWDSCCODE NWDSUnlockConnection(NWCONN_HANDLE conn) {
    return link(net(), conn) ? 0 : static_cast<NWDSCCODE>(nwerr::INVALID_CONNECTION);
}
NWDSCCODE NWDSLockConnection(NWCONN_HANDLE conn) { return NWDSUnlockConnection(conn); }
NWDSCCODE NWDSSetMonitoredConnection(NWCONN_HANDLE conn) { return NWDSUnlockConnection(conn); }

}  // namespace emu::impl
