/*
 * Decides whether a new object may be created, from a table of classes with their naming
 * attributes, mandatory attributes and placement. It also converts ACL values between stored text
 * and the client's record, and works out effective rights. effectiveRights gathers each level's
 * ACLs from the top of the tree down to the object, takes the subject's equivalents, and follows
 * every equivalent down that path, with inherited rights filters and assignments of its own
 * applied along the way. subtree and searchTexts supply a search with entries one key-ordered page
 * at a time and with the values that are compared.
 */
#include "model/nds_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/types.h"

namespace emu::nds {

namespace {

// Where a class may sit: ROOT only directly under [Root], TOP_CONTAINER under [Root], Country or
// Locality, and CONTAINER and LEAF under a class that is not LEAF.
enum class Place { ROOT, TOP_CONTAINER, CONTAINER, LEAF };

struct ClassRule {
    std::string_view name;
    std::vector<std::string_view> naming;     // attributes the name's own part may be typed by
    std::vector<std::string_view> mandatory;  // besides the naming attribute
    Place place;
};

// The effective classes of the base schema objects can be created in. Alias takes its naming attribute from
// the object it stands for, so any of the usual ones will do.
const std::vector<ClassRule>& rules() {
    // Built once on the first call and kept for the rest of the program, so ruleOf can return
    // pointers into it.
    static const std::vector<ClassRule> table = {
        {"Country", {"C"}, {}, Place::ROOT},
        {"Organization", {"O"}, {}, Place::TOP_CONTAINER},
        {"Locality", {"L", "S"}, {}, Place::CONTAINER},
        {"Organizational Unit", {"OU"}, {}, Place::CONTAINER},
        {"User", {"CN"}, {"Surname"}, Place::LEAF},
        {"Group", {"CN"}, {}, Place::LEAF},
        {"Organizational Role", {"CN"}, {}, Place::LEAF},
        {"Alias", {"CN", "OU", "O", "L", "C"}, {"Aliased Object Name"}, Place::LEAF},
        {"Queue", {"CN"}, {"Queue Directory"}, Place::LEAF},
        {"Printer", {"CN"}, {}, Place::LEAF},
        {"Print Server", {"CN"}, {}, Place::LEAF},
        {"AFP Server", {"CN"}, {}, Place::LEAF},
        {"NCP Server", {"CN"}, {}, Place::LEAF},
        {"Volume", {"CN"}, {"Host Server"}, Place::LEAF},
        {"Directory Map", {"CN"}, {}, Place::LEAF},
        {"Profile", {"CN"}, {}, Place::LEAF},
        {"Computer", {"CN"}, {}, Place::LEAF},
        {"Bindery Object", {"CN"}, {}, Place::LEAF},
        {"Bindery Queue", {"CN"}, {"Queue Directory"}, Place::LEAF},
        {"List", {"CN"}, {}, Place::LEAF},
        {"External Entity", {"CN"}, {}, Place::LEAF},
        {"Messaging Server", {"CN"}, {}, Place::LEAF},
        {"Message Routing Group", {"CN"}, {}, Place::LEAF},
    };
    return table;
}

// Classes the schema knows only as the ancestors of others: nothing is created in them.
constexpr std::string_view NOT_EFFECTIVE[] = {"Top", "Person", "Organizational Person", "Partition", "Resource",
                                              "Server"};

const ClassRule* ruleOf(std::string_view objectClass) {
    for (const ClassRule& r : rules())
        if (equalsIgnoreCase(r.name, objectClass)) return &r;
    return nullptr;
}

bool contains(const std::vector<std::string_view>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view n) { return equalsIgnoreCase(n, name); });
}

// An attribute counts only when it has at least one text; one listed with an empty list is still
// missing.
bool given(const std::vector<std::pair<std::string, std::vector<std::string>>>& values, std::string_view attr) {
    for (const auto& [name, texts] : values)
        if (equalsIgnoreCase(name, attr) && !texts.empty()) return true;
    return false;
}

// A leading bracket marks the pseudo-attributes and special trustees.
bool isPseudo(std::string_view key) { return !key.empty() && key.front() == '['; }

// The privilege bit the client uses to mark an assignment to a single attribute that flows down;
// it is never kept in the stored privileges.
constexpr nuint32 INHERIT_CONTROL = 0x40;

}  // namespace

// The checks run in a fixed order, which decides the code returned. "Person" gives
// NOT_EFFECTIVE_CLASS, a User named "OU=x" gives OBJECT_CLASS_VIOLATION, a User under a Country
// gives ILLEGAL_CONTAINMENT, and a User without a Surname value gives MISSING_MANDATORY.
NWDSCCODE checkNewObject(const std::string& objectClass, const Dn& dn, const std::optional<Entry>& parent,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& values) {
    const ClassRule* rule = ruleOf(objectClass);
    if (!rule) {
        for (std::string_view n : NOT_EFFECTIVE)
            if (equalsIgnoreCase(n, objectClass)) return ndserr::NOT_EFFECTIVE_CLASS;
        return ndserr::NO_SUCH_CLASS;
    }
    // The object's own part must be typed: an untyped part never matches a naming attribute.
    if (dn.empty() || !contains(rule->naming, dn.front().type)) return ndserr::OBJECT_CLASS_VIOLATION;
    // Countries and organizations sit at the top (an organization also in a country or locality), units and
    // localities in containers, everything else in a container below the top.
    const std::string parentClass = parent ? parent->objectClass : std::string();
    // A parent whose class the table lacks counts as no container, so nothing may be created under
    // it.
    const ClassRule* holder = parent ? ruleOf(parentClass) : nullptr;
    const bool inContainer = holder && holder->place != Place::LEAF;
    bool allowed = false;
    switch (rule->place) {
        case Place::ROOT: allowed = !parent; break;
        case Place::TOP_CONTAINER:
            allowed = !parent || equalsIgnoreCase(parentClass, "Country") || equalsIgnoreCase(parentClass, "Locality");
            break;
        // A Locality may go under a Country, but an Organizational Unit may not. Neither may sit
        // directly under [Root], because inContainer needs a parent.
        case Place::CONTAINER:
            allowed = inContainer &&
                      (equalsIgnoreCase(rule->name, "Locality") || !equalsIgnoreCase(parentClass, "Country"));
            break;
        // A User may go under an Organization or unit, but not under a Country or directly under
        // [Root].
        case Place::LEAF: allowed = inContainer && !equalsIgnoreCase(parentClass, "Country"); break;
    }
    if (!allowed) return ndserr::ILLEGAL_CONTAINMENT;
    for (std::string_view attr : rule->mandatory)
        if (!given(values, attr)) return ndserr::MISSING_MANDATORY;
    return 0;
}

std::string schemaClassName(std::string_view objectClass) {
    const ClassRule* rule = ruleOf(objectClass);
    return rule ? std::string(rule->name) : std::string(objectClass);
}

// Classes the table lacks count as not containers.
bool isContainerClass(std::string_view objectClass) {
    const ClassRule* rule = ruleOf(objectClass);
    return rule && rule->place != Place::LEAF;
}

// Splits at the first, second and last '#', so the trustee lies between the second and last and
// may itself contain '#', while the attribute may not. "31#subtree#CN=Admin.O=Acme#[Entry Rights]"
// parses; fewer than three '#', a scope other than entry or subtree, or an empty trustee or
// attribute gives nullopt.
std::optional<Acl> parseAcl(std::string_view text) {
    const std::size_t first = text.find('#');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = text.find('#', first + 1);
    const std::size_t last = text.rfind('#');
    if (second == std::string_view::npos || last <= second) return std::nullopt;
    Acl acl;
    const std::string number(text.substr(0, first));
    char* end = nullptr;
    const unsigned long long n = std::strtoull(number.c_str(), &end, 0);
    // The number is read with base 0, must use all of its characters, and must fit in 32 bits.
    if (number.empty() || end != number.c_str() + number.size() || n > 0xFFFFFFFFull) return std::nullopt;
    acl.privileges = static_cast<nuint32>(n);
    const std::string_view scope = text.substr(first + 1, second - first - 1);
    if (equalsIgnoreCase(scope, "subtree")) acl.subtree = true;
    else if (!equalsIgnoreCase(scope, "entry")) return std::nullopt;
    acl.trustee = std::string(text.substr(second + 1, last - second - 1));
    acl.attribute = std::string(text.substr(last + 1));
    if (acl.trustee.empty() || acl.attribute.empty()) return std::nullopt;
    return acl;
}

// The inverse of parseAcl, with privileges in decimal and the scope in lower case.
std::string aclText(const Acl& acl) {
    return std::to_string(acl.privileges) + (acl.subtree ? "#subtree#" : "#entry#") + acl.trustee + "#" + acl.attribute;
}

std::string protectedKey(std::string_view attribute) {
    std::string key = upper(attribute);
    // Both spellings of the all-attributes pseudo-attribute are in use.
    if (key == "[ALL ATTRIBUTE RIGHTS]") key = "[ALL ATTRIBUTES RIGHTS]";
    return key;
}

std::vector<Acl> acls(Store& store, const Entry& entry) {
    std::vector<Acl> out;
    for (const std::string& text : texts(store, entry, "ACL"))
        if (auto acl = parseAcl(text)) out.push_back(std::move(*acl));
    return out;
}

// A name is read as absolute and keyed without types, so "CN=Bob.O=Acme" and "Bob.Acme" both give
// "BOB.ACME". Text that does not parse is only upper-cased.
std::string trusteeKey(std::string_view trustee) {
    if (!trustee.empty() && trustee.front() == '[') return upper(trustee);
    Dn dn;
    if (resolve("." + std::string(trustee), {}, dn) != 0) return upper(trustee);
    return key(dn);
}

// The order is the subject, then its containers from the nearest up to the top, then the values of
// its group and security attributes, then [PUBLIC] and [ROOT]. Duplicates and empty keys are
// dropped.
std::vector<std::string> equivalents(Store& store, const Entry& subject) {
    std::vector<std::string> out;
    auto addKey = [&](std::string k) {
        if (!k.empty() && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
    };
    addKey(key(subject.dn));
    for (Dn at = parent(subject.dn); !at.empty(); at = parent(at)) addKey(key(at));
    for (const char* attr : {"Group Membership", "Security Equals"})
        for (const std::string& text : texts(store, subject, attr)) addKey(trusteeKey(text));
    addKey("[PUBLIC]");
    addKey("[ROOT]");
    return out;
}

nuint32 effectiveRights(Store& store, const Entry& subject, const Entry& object, std::string_view attribute) {
    struct Level {
        std::vector<Acl> acls;
        std::vector<std::string> trustees;  // trusteeKey of each
    };
    std::vector<Level> levels;
    // levels[0] is the topmost object alone and the last level is the object itself. A level whose
    // object is not found has no ACLs.
    for (std::size_t depth = 1; depth <= object.dn.size(); ++depth) {
        const Dn at(object.dn.end() - static_cast<std::ptrdiff_t>(depth), object.dn.end());
        Level level;
        if (const auto e = find(store, object.tree, at)) level.acls = acls(store, *e);
        for (const Acl& a : level.acls) level.trustees.push_back(trusteeKey(a.trustee));
        levels.push_back(std::move(level));
    }
    const std::vector<std::string> holders = equivalents(store, subject);
    const std::string mask = upper(ndsrec::INHERITANCE_MASK);

    // One trustee's rights at the object, walked down from the top; none when nothing reached it.
    auto rightsOf = [&](const std::string& key) -> std::optional<nuint32> {
        std::optional<nuint32> total;
        for (const std::string& holder : holders) {
            std::optional<nuint32> r;
            // For each equivalent, rights start as none at the top. At each level, inheritance
            // mask entries for the same protected key are ANDed into what came down, and then the
            // equivalent's own assignments there are ORed together. Above the object only
            // subtree-scoped assignments count, and at the object both scopes count. For example,
            // 31 granted with subtree scope at O=Acme and a mask of 3 at OU=Sales leave 3 for
            // objects below Sales, unless an assignment of their own replaces it.
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const Level& level = levels[i];
                const bool last = i + 1 == levels.size();
                if (r)
                    for (std::size_t k = 0; k < level.acls.size(); ++k)
                        if (level.trustees[k] == mask && protectedKey(level.acls[k].attribute) == key)
                            *r &= level.acls[k].privileges;
                std::optional<nuint32> own;
                for (std::size_t k = 0; k < level.acls.size(); ++k)
                    if (level.trustees[k] == holder && protectedKey(level.acls[k].attribute) == key &&
                        (last || level.acls[k].subtree))
                        own = own.value_or(0) | level.acls[k].privileges;
                // An assignment of its own replaces what came down from above.
                if (own) r = own;
            }
            // The equivalents' results are ORed. nullopt means that no assignment reached the
            // object for any of them, which is different from rights of 0.
            if (r) total = total.value_or(0) | *r;
        }
        return total;
    };

    // Entry rights are worked out first, because Supervisor over the entry widens every other
    // answer.
    const nuint32 entry = rightsOf(protectedKey(ndsrec::ENTRY_RIGHTS)).value_or(0);
    const bool supervisor = (entry & ndsrec::DS_ENTRY_SUPERVISOR) != 0;
    const std::string wanted = protectedKey(attribute);
    if (wanted == protectedKey(ndsrec::ENTRY_RIGHTS))
        return supervisor ? entry | 0x1F : entry;
    if (wanted == protectedKey(ndsrec::SMS_RIGHTS)) {
        const nuint32 sms = rightsOf(wanted).value_or(0);
        return supervisor ? sms | 0x3F : sms;
    }
    // An attribute of its own is protected by its assignments when it has any, else by those to all of them.
    std::optional<nuint32> r;
    // A pseudo-attribute other than the two above skips its own lookup. An attribute falls back to
    // the all-attributes assignments only when none of its own reached the object: an assignment
    // of 0 reaches it and blocks the fallback.
    if (!isPseudo(wanted)) r = rightsOf(wanted);
    if (!r) r = rightsOf(protectedKey(ndsrec::ALL_ATTRIBUTE_RIGHTS));
    nuint32 attr = r.value_or(0);
    // Supervisor brings write, read and compare with it; write then adds self, and read adds
    // compare.
    if (supervisor || (attr & ndsrec::DS_ATTR_SUPERVISOR))
        attr |= ndsrec::DS_ATTR_SUPERVISOR | ndsrec::DS_ATTR_WRITE | ndsrec::DS_ATTR_READ | ndsrec::DS_ATTR_COMPARE;
    if (attr & ndsrec::DS_ATTR_WRITE) attr |= ndsrec::DS_ATTR_SELF;
    if (attr & ndsrec::DS_ATTR_READ) attr |= ndsrec::DS_ATTR_COMPARE;
    return attr;
}

// The record is followed by the attribute and then the trustee, each with a terminator. An
// unreadable value is sized as the record plus two empty strings, although aclToClient refuses to
// write it.
nuint32 aclClientSize(const Value& value) {
    const auto acl = parseAcl(value.text);
    if (!acl) return static_cast<nuint32>(sizeof(Object_ACL_T) + 2);
    return static_cast<nuint32>(sizeof(Object_ACL_T) + acl->attribute.size() + 1 + acl->trustee.size() + 1);
}

bool aclToClient(const Value& value, void* out) {
    const auto acl = parseAcl(value.text);
    if (!acl) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    // The record's pointers point at strings after it in the same buffer, which must hold
    // aclClientSize bytes.
    char* attr = reinterpret_cast<char*>(bytes + sizeof(Object_ACL_T));
    char* trustee = attr + acl->attribute.size() + 1;
    std::memcpy(attr, acl->attribute.c_str(), acl->attribute.size() + 1);
    std::memcpy(trustee, acl->trustee.c_str(), acl->trustee.size() + 1);
    // The client marks an assignment to a single attribute that flows down by its inheritance bit.
    const bool pseudo = isPseudo(protectedKey(acl->attribute));
    // A pseudo-attribute assignment never carries the bit, because aclFromClient makes those flow
    // down in any case.
    const Object_ACL_T record{attr, trustee, acl->privileges | (acl->subtree && !pseudo ? INHERIT_CONTROL : 0)};
    std::memcpy(bytes, &record, sizeof record);
    return true;
}

std::optional<Value> aclFromClient(const void* in) {
    Object_ACL_T record;
    std::memcpy(&record, in, sizeof record);
    if (!record.protectedAttrName || !record.subjectName) return std::nullopt;
    Acl acl;
    // Reading up to one character beyond the limit lets an attribute name that is too long be seen
    // and refused below, while the trustee is only cut at MAX_DN_CHARS.
    acl.attribute = std::string(record.protectedAttrName, ::strnlen(record.protectedAttrName, ndsrec::MAX_ATTR_NAME_CHARS + 1));
    acl.trustee = std::string(record.subjectName, ::strnlen(record.subjectName, ndsrec::MAX_DN_CHARS));
    if (acl.attribute.empty() || acl.attribute.size() > ndsrec::MAX_ATTR_NAME_CHARS || acl.trustee.empty())
        return std::nullopt;
    // Rights to the pseudo-attributes flow down the tree; to one attribute only when the client says so.
    acl.subtree = isPseudo(protectedKey(acl.attribute)) || (record.privileges & INHERIT_CONTROL) != 0;
    // For example, client privileges of 0x40|2 on "Surname" are stored as "2#subtree#…".
    acl.privileges = record.privileges & ~INHERIT_CONTROL;
    Value v;
    v.text = aclText(acl);
    return v;
}

std::vector<Entry> subtree(Store& store, const std::string& tree, const Dn& base, bool withBase,
                           const std::string& after, std::size_t count, std::string& last) {
    std::vector<Entry> out;
    // last starts as after, so a page with no rows returns it unchanged, which tells the caller
    // that the walk is over.
    last = after;
    const std::string baseKey = key(base);
    // The index on the names walks the tree in key order from where the last step ended; the names of the
    // subtree all end in the base's.
    Statement q = store.query(
        Sql("SELECT o.dn_key, o.dn, o.class, e.name_key FROM nds_entries e JOIN nds_objects o "
            "ON o.tree = e.tree AND o.dn_key = e.dn_key WHERE e.tree = ?1 AND e.name_key > ?2 AND "
            "(?3 = '' OR e.name_key = ?3 OR substr(e.name_key, -length(?3) - 1) = '.' || ?3) "
            "ORDER BY e.name_key LIMIT ?4"),
        tree, after, baseKey, static_cast<std::int64_t>(count));
    while (q.next()) {
        last = q.text(3);
        auto dn = parseStored(q.text(1));
        if (!dn || dn->size() < base.size()) continue;
        // A dot kept by a backslash only looks like the end of the base's name.
        const Dn tail(dn->end() - static_cast<std::ptrdiff_t>(base.size()), dn->end());
        // For example, the stored one-part name "A\.B" ends in ".B", so SQL lets it through for
        // base "B", but its one-part tail has the key "A\.B", not "B", so it is dropped.
        if (key(tail) != baseKey) continue;
        if (!withBase && dn->size() == base.size()) continue;
        out.push_back({tree, std::move(*dn), q.text(2), q.text(0)});
    }
    return out;
}

std::vector<std::string> searchTexts(Store& store, const Entry& entry, std::string_view attribute) {
    // Only the entry's class is returned, not any kept texts.
    if (equalsIgnoreCase(attribute, "Object Class")) return {entry.objectClass};
    std::vector<std::string> out;
    // The naming value comes first: asking for "CN" on CN=Bob gives "Bob" before the kept texts,
    // and texts equal to an earlier one apart from case are dropped.
    if (!entry.dn.empty() && equalsIgnoreCase(entry.dn.front().type, attribute)) out.push_back(entry.dn.front().value);
    for (std::string& text : texts(store, entry, attribute))
        if (std::none_of(out.begin(), out.end(), [&](const std::string& t) { return equalsIgnoreCase(t, text); }))
            out.push_back(std::move(text));
    return out;
}

}  // namespace emu::nds
