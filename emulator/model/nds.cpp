/*
 * Keeps the directory in SQLite tables. AREA holds the trees, objects, attributes and ordered
 * values as the description gives them. DIRECTORY_AREA adds nds_entries, with a typeless name key
 * and parent key per object plus its entry ID and one-way password, and single-row session state;
 * its fill step moves older networks' bracketed attributes into it. Lookups join nds_entries to
 * nds_objects on (tree, dn_key) and rebuild an Entry from the stored name. Deletes touch only
 * parent rows and lean on the declared ON DELETE CASCADE chains. Server and connection questions
 * go to the connections, servers and workstation models.
 */
#include "model/nds.h"

#include <cstdlib>

#include "model/connections.h"
#include "model/passwords.h"
#include "model/servers.h"
#include "model/types.h"
#include "model/workstation.h"

namespace emu::nds {

// trees.name compares without case (COLLATE NOCASE), so treeNamed's "=" ignores case and returns
// the kept spelling. seq orders trees for workingTree's last fallback.
const Area AREA = {"nds", R"(
CREATE TABLE trees (
    seq INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE nds_objects (
    tree TEXT NOT NULL REFERENCES trees(name) ON DELETE CASCADE,
    dn_key TEXT NOT NULL, dn TEXT NOT NULL, class TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key)
) WITHOUT ROWID;
CREATE TABLE nds_attributes (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL, attribute TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key, attribute),
    FOREIGN KEY (tree, dn_key) REFERENCES nds_objects(tree, dn_key) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE nds_values (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL, attribute TEXT NOT NULL, seq INTEGER NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (tree, dn_key, attribute, seq),
    FOREIGN KEY (tree, dn_key, attribute) REFERENCES nds_attributes(tree, dn_key, attribute) ON DELETE CASCADE
) WITHOUT ROWID;
)"};

namespace {

// Older networks kept an object's password and entry ID as the bracketed attributes "[Password]" and
// "[Entry ID]"; they move into nds_entries, the password in its one-way form, and leave no plain copy behind.
constexpr const char* LEGACY_PASSWORD = "[Password]";
constexpr const char* LEGACY_ENTRY_ID = "[Entry ID]";

// strtoull with base 0 takes decimal, "0x" hex and leading-zero octal. The whole text must be
// consumed and fit in 32 bits, so "0x10" gives 16, while "12a" and "4294967296" give none.
std::optional<std::uint32_t> numberText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    const unsigned long long n = std::strtoull(s.c_str(), &end, 0);
    if (end != s.c_str() + s.size() || n > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// Each object gets one nds_entries row. name_key is the typeless upper-case key of the parsed
// name, and parent_key is that of the name without its first part; these are what find, children
// and childCount query.
void addKeys(Db& db, const std::string& tree, const std::string& dnKey, const Dn& dn,
             std::optional<std::uint32_t> entryId, const std::optional<std::string>& passwordHash) {
    db.run(Sql("INSERT INTO nds_entries(tree, dn_key, name_key, parent_key, entry_id, password) "
               "VALUES (?, ?, ?, ?, ?, ?)"),
           tree, dnKey, key(dn), key(parent(dn)), entryId, passwordHash);
}

// The rows of a network whose objects were kept before nds_entries existed.
void fillEntries(Db& db) {
    // Creates the one session row, which the CHECK holds to id 1. The session setters only UPDATE
    // id 1, so without this row they would change nothing.
    db.run(Sql("INSERT INTO nds_session(id) VALUES (1)"));
    struct Row {
        std::string tree, dnKey, dn;
    };
    // Collects the objects first, so that the query over nds_objects is finished before the loop
    // below deletes and inserts.
    std::vector<Row> rows;
    for (Statement q = db.query(Sql("SELECT tree, dn_key, dn FROM nds_objects")); q.next();)
        rows.push_back({q.text(0), q.text(1), q.text(2)});
    for (const Row& r : rows) {
        const auto dn = parseStored(r.dn);
        if (!dn) continue;  // a name the directory cannot take stays unreachable, as before
        std::optional<std::uint32_t> id;
        std::optional<std::string> hash;
        // Only the first value (seq 0) of each legacy attribute counts. The password is
        // upper-cased before hashing, as passwordMatches does, and an entry ID that numberText
        // rejects is stored as NULL.
        for (Statement v = db.query(Sql("SELECT attribute, value FROM nds_values WHERE tree = ? AND dn_key = ? "
                                        "AND attribute IN ('[Password]', '[Entry ID]') AND seq = 0"),
                                    r.tree, r.dnKey);
             v.next();) {
            if (v.text(0) == LEGACY_PASSWORD) hash = passwords::hash(upper(v.text(1)));
            else id = numberText(v.text(1));
        }
        // Dropping the attribute rows also drops their nds_values rows through the cascade, so the
        // plain password does not remain.
        db.run(Sql("DELETE FROM nds_attributes WHERE tree = ? AND dn_key = ? AND attribute IN (?, ?)"), r.tree,
               r.dnKey, LEGACY_PASSWORD, LEGACY_ENTRY_ID);
        addKeys(db, r.tree, r.dnKey, *dn, id, hash);
    }
}

// A stored name that parseStored rejects yields an empty Dn, the [Root] name, while dnKey still
// identifies the row.
Entry entryOf(const std::string& tree, const std::string& dnKey, const std::string& dn, const std::string& cls) {
    return {tree, parseStored(dn).value_or(Dn{}), cls, dnKey};
}

// The name an attribute is kept under, which may differ in case from the one asked for.
std::optional<std::string> keptAttribute(Db& db, const Entry& entry, std::string_view attribute) {
    // COLLATE NOCASE finds "surname" kept as "Surname". Callers then use the kept spelling,
    // because the primary keys compare attribute names exactly.
    Statement q = db.query(Sql("SELECT attribute FROM nds_attributes WHERE tree = ? AND dn_key = ? "
                               "AND attribute = ? COLLATE NOCASE"),
                           entry.tree, entry.dnKey, attribute);
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

}  // namespace

// nds_entries_by_name makes a typeless key unique within a tree, so two objects whose names differ
// only in types cannot both be added. An nds_authenticated row goes with its client_connections
// row. reply_size starts at 4096.
const Area DIRECTORY_AREA = {"nds_directory", R"(
CREATE TABLE nds_entries (
    tree TEXT NOT NULL, dn_key TEXT NOT NULL,
    name_key TEXT NOT NULL,
    parent_key TEXT NOT NULL,
    entry_id INTEGER,
    password TEXT,
    PRIMARY KEY (tree, dn_key),
    FOREIGN KEY (tree, dn_key) REFERENCES nds_objects(tree, dn_key) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE UNIQUE INDEX nds_entries_by_name ON nds_entries(tree, name_key);
CREATE INDEX nds_entries_by_parent ON nds_entries(tree, parent_key, name_key);
CREATE TABLE nds_session (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    login_tree TEXT, login_dn TEXT,
    preferred_tree TEXT NOT NULL DEFAULT '',
    reply_size INTEGER NOT NULL DEFAULT 4096
);
CREATE TABLE nds_authenticated (
    handle INTEGER PRIMARY KEY REFERENCES client_connections(handle) ON DELETE CASCADE
);
)",
                                     fillEntries};

std::optional<std::string> treeNamed(Store& db, std::string_view name) {
    Statement q = db.query(Sql("SELECT name FROM trees WHERE name = ?"), name);
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

// Each candidate passes through treeNamed, so a login, preference or server naming a tree the
// network lacks is skipped and the next source is tried. A preferred "acme" with a kept tree
// "ACME" yields "ACME". Servers with an empty tree are bindery-only and are passed over.
std::optional<std::string> workingTree(Store& db) {
    if (const auto l = login(db))
        if (auto t = treeNamed(db, l->tree)) return t;
    if (const std::string preferred = preferredTree(db); !preferred.empty())
        if (auto t = treeNamed(db, preferred)) return t;
    // A primary handle without a live link has no server here and falls through to the other
    // connections.
    if (const auto s = serverOf(db, workstation::get(db).primary); s && !s->tree.empty())
        if (auto t = treeNamed(db, s->tree)) return t;
    for (std::uint32_t handle : handles(db))
        if (const auto s = serverOf(db, handle); s && !s->tree.empty())
            if (auto t = treeNamed(db, s->tree)) return t;
    // The last resort is the tree with the lowest seq; there is none only when the trees table is
    // empty.
    Statement q = db.query(Sql("SELECT name FROM trees ORDER BY seq LIMIT 1"));
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

// Lookup goes by the typeless key alone, so "CN=JSMITH.O=ACME" and "JSMITH.ACME" reach the same
// row. typesAgree then refuses a name whose given types differ from the kept ones, such as
// "OU=JSMITH.O=ACME".
std::optional<Entry> find(Store& db, const std::string& tree, const Dn& name) {
    Statement q = db.query(Sql("SELECT o.dn_key, o.dn, o.class FROM nds_entries e JOIN nds_objects o "
                               "ON o.tree = e.tree AND o.dn_key = e.dn_key WHERE e.tree = ? AND e.name_key = ?"),
                           tree, key(name));
    if (!q.next()) return std::nullopt;
    Entry e = entryOf(tree, q.text(0), q.text(1), q.text(2));
    if (!typesAgree(name, e.dn)) return std::nullopt;
    return e;
}

// Returns direct children only, whose parent_key equals the parent's key, in name_key order.
std::vector<Entry> children(Store& db, const std::string& tree, const Dn& parentDn) {
    std::vector<Entry> out;
    Statement q = db.query(Sql("SELECT o.dn_key, o.dn, o.class FROM nds_entries e JOIN nds_objects o "
                               "ON o.tree = e.tree AND o.dn_key = e.dn_key WHERE e.tree = ? AND e.parent_key = ? "
                               "ORDER BY e.name_key"),
                           tree, key(parentDn));
    while (q.next()) out.push_back(entryOf(tree, q.text(0), q.text(1), q.text(2)));
    return out;
}

// One page of a listing. after is the name_key last handed out, and the strict ">" skips it; ""
// sorts below any non-empty key, so it starts at the first. With keys A, B, C, D, after "A" and
// count 2, the result is B, C.
std::vector<Entry> children(Store& db, const std::string& tree, const Dn& parentDn, const std::string& after,
                            std::size_t count) {
    std::vector<Entry> out;
    Statement q = db.query(Sql("SELECT o.dn_key, o.dn, o.class FROM nds_entries e JOIN nds_objects o "
                               "ON o.tree = e.tree AND o.dn_key = e.dn_key WHERE e.tree = ? AND e.parent_key = ? "
                               "AND e.name_key > ? ORDER BY e.name_key LIMIT ?"),
                           tree, key(parentDn), after, static_cast<std::int64_t>(count));
    while (q.next()) out.push_back(entryOf(tree, q.text(0), q.text(1), q.text(2)));
    return out;
}

// Counts the same rows children would list, without the join to nds_objects.
std::size_t childCount(Store& db, const Entry& entry) {
    return static_cast<std::size_t>(
        db.scalar(Sql("SELECT COUNT(*) FROM nds_entries WHERE tree = ? AND parent_key = ?"), 0, entry.tree,
                  key(entry.dn)));
}

std::vector<Entry> entries(Store& db, const std::string& tree) {
    std::vector<Entry> out;
    Statement q = db.query(Sql("SELECT o.dn_key, o.dn, o.class FROM nds_entries e JOIN nds_objects o "
                               "ON o.tree = e.tree AND o.dn_key = e.dn_key WHERE e.tree = ? ORDER BY e.name_key"),
                           tree);
    while (q.next()) out.push_back(entryOf(tree, q.text(0), q.text(1), q.text(2)));
    return out;
}

std::vector<std::string> attributeNames(Store& db, const Entry& entry) {
    std::vector<std::string> out;
    Statement q = db.query(Sql("SELECT attribute FROM nds_attributes WHERE tree = ? AND dn_key = ? "
                               "ORDER BY attribute"),
                           entry.tree, entry.dnKey);
    while (q.next()) out.push_back(q.text(0));
    return out;
}

// An attribute the entry does not keep gives an empty list. Values come back in seq order, which
// is the order setTexts wrote them.
std::vector<std::string> texts(Store& db, const Entry& entry, std::string_view attribute) {
    std::vector<std::string> out;
    const auto kept = keptAttribute(db, entry, attribute);
    if (!kept) return out;
    Statement q = db.query(Sql("SELECT value FROM nds_values WHERE tree = ? AND dn_key = ? AND attribute = ? "
                               "ORDER BY seq"),
                           entry.tree, entry.dnKey, *kept);
    while (q.next()) out.push_back(q.text(0));
    return out;
}

// Replacing means deleting, then inserting. Deleting the attribute row clears its old values
// through the cascade, and reusing the kept spelling keeps its case unchanged. New values get seq
// 0, 1, 2 and so on, and an empty list leaves the attribute removed.
void setTexts(Store& db, const Entry& entry, std::string_view attribute, const std::vector<std::string>& values) {
    const auto kept = keptAttribute(db, entry, attribute);
    if (kept) db.run(Sql("DELETE FROM nds_attributes WHERE tree = ? AND dn_key = ? AND attribute = ?"), entry.tree,
                     entry.dnKey, *kept);
    if (values.empty()) return;
    const std::string name = kept ? *kept : std::string(attribute);
    db.run(Sql("INSERT INTO nds_attributes(tree, dn_key, attribute) VALUES (?, ?, ?)"), entry.tree, entry.dnKey,
           name);
    for (std::size_t i = 0; i < values.size(); ++i)
        db.run(Sql("INSERT INTO nds_values(tree, dn_key, attribute, seq, value) VALUES (?, ?, ?, ?, ?)"), entry.tree,
               entry.dnKey, name, i, values[i]);
}

// The name is parsed before anything is inserted, so a name the directory cannot take throws with
// nothing written. A duplicate hits the nds_objects primary key or the unique name index during
// the inserts instead.
void addObject(Store& db, const std::string& tree, const std::string& dnKey, const std::string& dn,
               const std::string& objectClass, std::optional<std::uint32_t> entryId,
               const std::optional<std::string>& passwordHash) {
    const auto parsed = parseStored(dn);
    if (!parsed) throw StoreError(SQLITE_CONSTRAINT, dn + ": not a distinguished name the directory can take");
    db.run(Sql("INSERT INTO nds_objects(tree, dn_key, dn, class) VALUES (?, ?, ?, ?)"), tree, dnKey, dn,
           objectClass);
    addKeys(db, tree, dnKey, *parsed, entryId, passwordHash);
}

void add(Store& db, const std::string& tree, const Dn& dn, const std::string& objectClass) {
    // The key is the upper-cased typed text, the same form a description supplies:
    // "CN=jsmith.O=acme" becomes "CN=JSMITH.O=ACME".
    const std::string text = format(dn, false);
    addObject(db, tree, upper(text), text, objectClass, std::nullopt, std::nullopt);
}

// Only the object row is deleted, and the cascades drop its attributes, values and nds_entries
// row. Child objects are not deleted.
void remove(Store& db, const Entry& entry) {
    db.run(Sql("DELETE FROM nds_objects WHERE tree = ? AND dn_key = ?"), entry.tree, entry.dnKey);
}

// Gives none both when the entry has no nds_entries row and when its password is NULL.
std::optional<std::string> passwordHash(Store& db, const Entry& entry) {
    Statement q = db.query(Sql("SELECT password FROM nds_entries WHERE tree = ? AND dn_key = ?"), entry.tree,
                           entry.dnKey);
    if (!q.next()) return std::nullopt;
    return q.optionalText(0);
}

// Without a stored hash, only the empty password matches. Otherwise the upper-cased text is
// verified, so "secret" and "SECRET" match the same hash.
bool passwordMatches(Store& db, const Entry& entry, std::string_view password) {
    const auto stored = passwordHash(db, entry);
    if (!stored) return password.empty();
    return passwords::verify(*stored, upper(password));
}

// Only updates, so an entry without an nds_entries row gets no password.
void setPassword(Store& db, const Entry& entry, std::string_view password) {
    db.run(Sql("UPDATE nds_entries SET password = ? WHERE tree = ? AND dn_key = ?"), passwords::hash(upper(password)),
           entry.tree, entry.dnKey);
}

// A NULL entry_id gives none, so an ID of 0 stays distinct from having no ID.
std::optional<std::uint32_t> givenId(Store& db, const Entry& entry) {
    Statement q = db.query(Sql("SELECT entry_id FROM nds_entries WHERE tree = ? AND dn_key = ?"), entry.tree,
                           entry.dnKey);
    if (!q.next() || q.isNull(0)) return std::nullopt;
    return q.as<std::uint32_t>(0);
}

// Both columns must be set and the stored name must parse; otherwise the workstation counts as not
// logged in.
std::optional<Login> login(Store& db) {
    Statement q = db.query(Sql("SELECT login_tree, login_dn FROM nds_session WHERE id = 1"));
    if (!q.next() || q.isNull(0) || q.isNull(1)) return std::nullopt;
    const auto user = parseStored(q.text(1));
    if (!user) return std::nullopt;
    return Login{q.text(0), *user};
}

// Every change of login, including a new login or a logout, clears all connection authentications;
// they must be set again with authenticate.
void setLogin(Store& db, const std::optional<Login>& l) {
    if (l)
        db.run(Sql("UPDATE nds_session SET login_tree = ?, login_dn = ? WHERE id = 1"), l->tree, format(l->user, false));
    else
        db.run(Sql("UPDATE nds_session SET login_tree = NULL, login_dn = NULL WHERE id = 1"));
    db.run(Sql("DELETE FROM nds_authenticated"));
}

bool authenticated(Store& db, std::uint32_t handle) {
    return db.scalar(Sql("SELECT 1 FROM nds_authenticated WHERE handle = ?"), 0, handle) != 0;
}

void authenticate(Store& db, std::uint32_t handle) {
    // INSERT OR IGNORE makes authenticating an already authenticated handle a no-op.
    db.run(Sql("INSERT OR IGNORE INTO nds_authenticated(handle) VALUES (?)"), handle);
}

std::string preferredTree(Store& db) {
    Statement q = db.query(Sql("SELECT preferred_tree FROM nds_session WHERE id = 1"));
    return q.next() ? q.text(0) : std::string();
}

void setPreferredTree(Store& db, const std::string& tree) {
    db.run(Sql("UPDATE nds_session SET preferred_tree = ? WHERE id = 1"), tree);
}

// Falls back to ndsrec::DEFAULT_MESSAGE_LEN when no session row gives a value.
std::size_t replySize(Store& db) {
    return static_cast<std::size_t>(
        db.scalar(Sql("SELECT reply_size FROM nds_session WHERE id = 1"), ndsrec::DEFAULT_MESSAGE_LEN));
}

void setReplySize(Store& db, std::size_t bytes) {
    db.run(Sql("UPDATE nds_session SET reply_size = ? WHERE id = 1"), static_cast<std::int64_t>(bytes));
}

std::optional<ServerOf> serverOf(Store& db, std::uint32_t handle) {
    const auto l = connections::link(db, handle);
    if (!l) return std::nullopt;
    return ServerOf{l->server.name, l->server.tree};
}

std::optional<ServerOf> serverNamed(Store& db, std::string_view name) {
    const auto s = servers::named(db, name);
    if (!s) return std::nullopt;
    return ServerOf{s->name, s->tree};
}

std::vector<ServerOf> servers(Store& db) {
    std::vector<ServerOf> out;
    for (Statement q = db.query(Sql("SELECT name, tree FROM servers ORDER BY name")); q.next();)
        out.push_back({q.text(0), q.text(1)});
    return out;
}

std::vector<std::uint32_t> handles(Store& db) { return workstation::handles(db, 0xFFFFFFFF); }

std::optional<std::string> parameter(Store& db, const std::string& server, std::string_view name) {
    Statement q = db.query(Sql("SELECT value FROM parameters WHERE server = ? AND name = ?"), server, name);
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

// An existing connection to the server is reused before any attach. A server that servers::named
// does not know gives none.
std::optional<std::uint32_t> connect(Store& db, const std::string& server) {
    if (const auto c = workstation::connectionTo(db, server)) return c->handle;
    const auto s = servers::named(db, server);
    if (!s) return std::nullopt;
    // A new connection is not licensed until the client licenses it.
    const auto c = connections::attach(db, *s, false);
    if (!c) return std::nullopt;
    return c->handle;
}

bool license(Store& db, std::uint32_t handle) {
    db.run(Sql("UPDATE client_connections SET licensed = 1 WHERE handle = ?"), handle);
    // changes() tells whether a connection row had that handle. Setting licensed on an already
    // licensed handle still counts as a change.
    return db.changes() > 0;
}

}  // namespace emu::nds
