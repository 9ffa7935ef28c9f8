// The directory as the client sees it: names taken apart and put together the way the client does it, the
// contexts and buffers that live in the client's memory, and the directory's schema of syntaxes.
//
// Names: a distinguished name is a list of relative names, the object's own first ("CN=JSMITH.OU=SALES.
// O=ACME"); a name given to the client is resolved against a context's name context: a leading dot makes it
// start at [Root], each trailing dot drops one part of the name context, otherwise the name context is
// appended. Parts may carry their attribute type or not; a name without types gets the client's default
// types (the object CN, the top O, OU between). Objects are found by their key: the typeless upper-case name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/client/nds_records.h>

#include "model/area.h"
#include "model/db.h"

namespace emu {

struct NdsObject {
    std::string dn;                    // distinguished name, typeful: CN=ADMIN.O=KAVEL
    std::string objectClass;
};

}  // namespace emu

// A request or result buffer of the emulated client.
struct Buf_T;

namespace emu::nds {

// The trees, their objects and attribute values as the description gives them.
extern const Area AREA;
// What the directory keeps beside them: each object's typeless name and parent for lookups and listings,
// its entry ID and password (one-way form only), and the workstation's login, preferred tree and reply size.
extern const Area DIRECTORY_AREA;

struct Rdn {
    std::string type;   // "" when the name gave none
    std::string value;
};
using Dn = std::vector<Rdn>;  // the object's own part first; empty for [Root]

// A name resolved against a name context; 0 or the directory's code for a name the client cannot take.
NWDSCCODE resolve(std::string_view name, const Dn& context, Dn& out);
// A stored distinguished name (typed, from [Root]); empty optional when it is not one.
std::optional<Dn> parseStored(std::string_view dn);
// Missing types filled in as the client does it.
void defaultTypes(Dn& dn);
// The name as text, with or without types; "[Root]" for the empty name.
std::string format(const Dn& dn, bool typeless);
// The lookup key of an object: typeless, upper case.
std::string key(const Dn& dn);
// The parent's name: dn without its first part.
Dn parent(const Dn& dn);
// name relative to context: trailing dots for the parts of the context it is not below, a leading dot when it
// shares nothing with it.
std::string abbreviate(const Dn& name, const Dn& context, bool typeless);
// The name with every "TYPE=" removed, dots kept where they were.
std::string removeTypes(std::string_view name);
// True when the typed parts of name agree with the stored name's types (parts without types agree).
bool typesAgree(const Dn& name, const Dn& stored);

// ---- values

// The syntax of a schema attribute; SYN_CI_STRING (3) for names the schema does not list.
nuint32 syntaxOf(std::string_view attribute);

// One attribute value. Text syntaxes keep text; numbers, booleans and times number; a path number (name
// space), text (volume) and path; octet strings their bytes in text.
struct Value {
    std::string text;
    std::uint32_t number = 0;
    std::string path;
    bool operator==(const Value&) const = default;
};
// A value as the description writes it ("true", "42", "SYS:HOME\\JSMITH" for a path on volume SYS with the
// name space before a "|" when not 0); empty optional when the text does not suit the syntax.
std::optional<Value> parseValue(nuint32 syntax, std::string_view text);
// Bytes of the client's form of a value (what NWDSComputeAttrValSize answers).
nuint32 clientSize(nuint32 syntax, const Value& value);
// Writes the client's form into out; false for a syntax the client cannot take there.
bool toClient(nuint32 syntax, const Value& value, void* out);
// Reads the client's form; empty optional when it cannot be read.
std::optional<Value> fromClient(nuint32 syntax, const void* in);

// ---- the directory as the network keeps it

// What the directory functions read and change the network through: the open network's database, inside
// the transaction of the call under way.
using Store = Db;

// An object of a tree, found.
struct Entry {
    std::string tree;
    Dn dn;              // as kept: typed, from [Root]
    std::string objectClass;
    std::string dnKey;  // the row's key: the typed name, upper case
};

// The tree's name as kept, ignoring case in the one asked for; none when there is no such tree.
std::optional<std::string> treeNamed(Store& store, std::string_view name);
// The tree the workstation works in: the one it is logged in to, its preferred one, the primary connection's
// server's, any connected server's, the network's first; none when the network has no tree.
std::optional<std::string> workingTree(Store& store);
// The object a resolved name names; the types a name gives must agree with the kept ones.
std::optional<Entry> find(Store& store, const std::string& tree, const Dn& name);
std::vector<Entry> children(Store& store, const std::string& tree, const Dn& parent);  // in key order
// At most count of them, the first after the one whose key is after ("" from the first): a listing's step.
std::vector<Entry> children(Store& store, const std::string& tree, const Dn& parent, const std::string& after,
                            std::size_t count);
std::size_t childCount(Store& store, const Entry& entry);
std::vector<Entry> entries(Store& store, const std::string& tree);  // in key order
std::vector<std::string> attributeNames(Store& store, const Entry& entry);
// The kept values of an attribute (the name ignoring case), as texts in the attribute's syntax, in order.
std::vector<std::string> texts(Store& store, const Entry& entry, std::string_view attribute);
// Replaces them; no texts removes the attribute.
void setTexts(Store& store, const Entry& entry, std::string_view attribute, const std::vector<std::string>& texts);
void add(Store& store, const std::string& tree, const Dn& dn, const std::string& objectClass);
// An object as the description gives it: dnKey is its upper-case typed name, dn a stored name (parseStored
// accepts it); passwordHash already in one-way form. Throws StoreError for a name the tree already holds.
void addObject(Store& store, const std::string& tree, const std::string& dnKey, const std::string& dn,
               const std::string& objectClass, std::optional<std::uint32_t> entryId,
               const std::optional<std::string>& passwordHash);
void remove(Store& store, const Entry& entry);
// Directory passwords ignore case: the client upper-cases them before they are hashed or compared. An
// object without one takes only "".
bool passwordMatches(Store& store, const Entry& entry, std::string_view password);
void setPassword(Store& store, const Entry& entry, std::string_view password);
std::optional<std::string> passwordHash(Store& store, const Entry& entry);
// The entry ID the description gives an object, if any.
std::optional<std::uint32_t> givenId(Store& store, const Entry& entry);

// The workstation's login to a tree, and the connections authenticated with it.
struct Login {
    std::string tree;
    Dn user;
};
std::optional<Login> login(Store& store);
void setLogin(Store& store, const std::optional<Login>& login);  // forgets every authentication
bool authenticated(Store& store, std::uint32_t handle);
void authenticate(Store& store, std::uint32_t handle);
std::string preferredTree(Store& store);
void setPreferredTree(Store& store, const std::string& tree);
// The most a listing or read reply carries, in bytes (at least one entry goes into every reply).
std::size_t replySize(Store& store);
void setReplySize(Store& store, std::size_t bytes);

// The directory servers and this workstation's connections to them.
struct ServerOf {
    std::string server;
    std::string tree;  // "" for a bindery-only server
};
std::optional<ServerOf> serverOf(Store& store, std::uint32_t handle);  // of a live connection
std::optional<ServerOf> serverNamed(Store& store, std::string_view name);
std::vector<ServerOf> servers(Store& store);                            // in name order
std::vector<std::uint32_t> handles(Store& store);                       // rising
std::optional<std::string> parameter(Store& store, const std::string& server, std::string_view name);
// A connection to server: the lowest handle there is, else a new attach; none when no slot is free.
std::optional<std::uint32_t> connect(Store& store, const std::string& server);
bool license(Store& store, std::uint32_t handle);

// ---- what lives in the client's memory

struct Context {
    nuint32 flags = ndsrec::DCV_DEFAULT;
    Dn nameContext;
};

// A continued listing or read: where the next reply starts.
struct Iteration {
    std::string key;        // object read or listed
    std::size_t next = 0;   // index of the first value of the next reply
    std::string after;      // the key of the last name a listing handed out
};

class Client {
public:
    static Client& get();

    NWDSContextHandle createContext();
    Context* context(NWDSContextHandle handle);
    bool freeContext(NWDSContextHandle handle);
    std::size_t liveContexts() const { return contexts_.size(); }

    Buf_T* allocBuffer(nuint32 size);
    bool owns(const Buf_T* buffer) const { return buffers_.count(buffer) > 0; }
    bool freeBuffer(Buf_T* buffer);
    std::size_t liveBuffers() const { return buffers_.size(); }

    // A new iteration handle for a continuation, the one behind a handle (null when unknown), its end.
    nint32 startIteration(Iteration it);
    Iteration* iteration(nint32 handle);
    void endIteration(nint32 handle);

    // Forgets every context, buffer and iteration: the client restarted.
    void reset();

private:
    Client() = default;
    std::map<NWDSContextHandle, Context> contexts_;
    NWDSContextHandle nextContext_ = 1;
    std::set<const Buf_T*> buffers_;
    std::vector<std::unique_ptr<Buf_T>> owned_;
    std::map<nint32, Iteration> iterations_;
    nint32 nextIteration_ = 1;
};

}  // namespace emu::nds

// A buffer of the emulated client: what the verb it was prepared for lets it hold, and how far a reader
// has walked it.
struct Buf_T {
    nuint32 size = 0;       // capacity in bytes
    nuint32 used = 0;       // bytes taken by what was put in or what a reply carries
    nuint32 verb = 0;       // the verb a request buffer was prepared for; 0 before NWDSInitBuf

    enum class Holds { NOTHING, REQUEST, READ_REPLY, LIST_REPLY, SEARCH_REPLY } holds = Holds::NOTHING;

    // A request: attribute names with the values (or the change kind) put after each.
    struct Item {
        std::string attribute;
        nuint32 change = 0;
        std::vector<emu::nds::Value> values;
    };
    std::vector<Item> items;

    // A read reply: attributes and their values.
    struct Attribute {
        std::string name;
        nuint32 syntax = 0;
        std::vector<emu::nds::Value> values;
    };
    std::vector<Attribute> attributes;

    // A listing reply: subordinate names with their object information; a search reply adds the attributes
    // each object found carries.
    struct Entry {
        std::string name;
        std::string baseClass;
        nuint32 subordinates = 0;
        nuint32 modified = 0;
        std::vector<Attribute> attributes;
    };
    std::vector<Entry> entries;

    // A search filter put into the buffer: its tokens in the order they were added.
    struct Token {
        nuint16 kind = 0;
        std::string value;
        nuint32 syntax = 0;
    };
    std::vector<Token> filter;

    // The reader's position: the count must be read first, then each name before its values.
    bool countRead = false;
    std::size_t nextItem = 0;   // attributes or entries handed out
    std::size_t nextValue = 0;  // values of the current attribute handed out
    std::size_t nextAttribute = 0;  // in a search reply: attributes of the current object handed out

    void clearReply() {
        attributes.clear();
        entries.clear();
        countRead = false;
        nextItem = nextValue = nextAttribute = 0;
        used = 0;
    }
};
