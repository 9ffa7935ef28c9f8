// kavel nds list, search, type, create, delete, groups, members, join, leave, equiv and rights: the
// directory's objects as wholes.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kavel/client/nds_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/nds/Nwnds.h>

#include "bindery_support.h"
#include "nds.h"
#include "output.h"
#include "text.h"

using namespace kavel::rtl;

namespace cli::nds {

namespace {

using namespace Nwnds;

// The client's name buffer is OBJECT_NAME_SIZE bytes with one of them kept for the terminator, so
// typed names may use one byte less.
constexpr std::size_t kShortName = ndsrec::OBJECT_NAME_SIZE - 1;

// kindName indexes this table by the kind number itself, so the entries must stay in the numeric
// order of the kind values; inserting or moving one shifts every later name.
const char* const KIND_NAMES[] = {
    "AFP Server",   "Alias",           "Bindery Object",      "Bindery Queue",       "Computer",
    "Country",      "Directory Map",   "External Entity",     "Group",               "List",
    "Locality",     "Message Routing Group", "Messaging Server", "NCP Server",       "Organization",
    "Organizational Role", "Organizational Unit", "Printer",     "Print Server",        "Profile",
    "Queue",        "Server",          "Top",                 "Unknown",             "User",
    "Volume",       "Tree",            "File",                "Directory",           "Queue Job",
};

// A kind past the end of the table prints as "Unknown" instead of reading beyond the array.
std::string kindName(std::uint32_t kind) {
    return kind < std::size(KIND_NAMES) ? KIND_NAMES[kind] : "Unknown";
}

// The kinds an object can be created as, by the class names a user types.
const std::pair<const char*, TNWDSObjType> CREATABLE[] = {
    {"User", dsoUser},
    {"Organization", dsoOrganization},
    {"Organizational Unit", dsoOrganizationalUnit},
    {"OU", dsoOrganizationalUnit},
    {"Organizational Role", dsoOrganizationalRole},
    {"Printer", dsoPrinter},
    {"Print Server", dsoPrintServer},
    {"Queue", dsoQueue},
    {"Alias", dsoAlias},
    {"AFP Server", dsoAFPServer},
};

// A directory name the user typed, in the network's code page, whole in the client's 47 characters.
std::string typedName(const std::string& text, std::string_view what) {
    // The length check runs on the converted text, so the limit counts the bytes sent to the
    // network rather than the characters typed.
    return objectName(cli::text::toNetwork(text, what), what, kShortName);
}

// The name's own part without its type: "JDOE" of "CN=JDOE.OU=SALES".
std::string ownValue(const std::string& name) {
    // A backslash copies the next character literally, so "CN=A\.B.O=C" yields "A.B"; the first
    // unescaped dot ends the part, and everything up to the first '=' is then dropped.
    std::string part;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            part += name[++i];
            continue;
        }
        if (name[i] == '.') break;
        part += name[i];
    }
    const std::size_t eq = part.find('=');
    return eq == std::string::npos ? part : part.substr(eq + 1);
}

// The parts of a full typed name from the object up, each with the rest of the name: "CN=A.O=B" gives
// "CN=A.O=B" and "O=B".
std::vector<std::string> selfAndContainers(const std::string& full) {
    // A new entry starts after each unescaped dot and runs to the end of the name. The loop goes
    // one step past the last character so the final part is pushed too. Example "CN=A.O=B": the
    // dot at 4 pushes the whole name and sets start to 5, and the end pushes "O=B".
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= full.size(); ++i) {
        if (i < full.size() && full[i] == '\\') {
            ++i;
            continue;
        }
        if (i == full.size() || full[i] == '.') {
            out.push_back(full.substr(start));
            start = i + 1;
        }
    }
    return out;
}

// The full typed name of an object that must exist, and its kind; the directory's code otherwise. Names are
// then used from [Root], so that the values the directory keeps are full names.
struct Found {
    std::string name;
    TNWDSObjType kind;
};
// resetErrors comes first so that lasterror reflects only these calls. The leading dot makes the
// kind lookup read the expanded name from the top rather than relative to the context. A
// dsoUnknown kind with lasterror still 0 is accepted as an existing object whose kind is not
// known.
Found require(Session& session, const std::string& name) {
    session.resetErrors();
    const std::string full = Nwnds::ndsExpandName(name);
    if (full.empty()) fail("not a directory name: " + name);
    const TNWDSObjType kind = Nwnds::ndsGetObjType("", "." + full);
    if (kind == dsoUnknown && Nwnds::lasterror != 0) fail("no object " + full);
    return {full, kind};
}

// After this call, names given with a leading dot resolve from the top of the tree. The commands
// that act on full names from require call it before they change anything.
void atRoot() {
    if (!Nwnds::ndsSetContext("[Root]")) fail("cannot work from [Root]");
}

// ---- the commands' options

struct Options {
    Common common;
    std::vector<std::string> args;
    bool yes = false;
    bool dryRun = false;
    bool explain = false;
    std::string fullName, surname, givenName, queueDirectory, aliasedObject;
};
using Body = void (*)(Session&, Options&);

// args is resized before any add_option because CLI11 binds each option to opts->args[i] by
// reference; resizing afterwards could leave those references dangling.
CLI::App* command(CLI::App& group, const std::string& name, const std::string& description,
                  std::vector<std::pair<std::string, std::string>> args, std::size_t required, Body body,
                  std::shared_ptr<Options> opts = std::make_shared<Options>()) {
    opts->args.resize(args.size());
    CLI::App* cmd = addCommand(group, name, description);
    addContextOption(*cmd, opts->common);
    std::vector<CLI::Option*> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        CLI::Option* o = cmd->add_option(args[i].first, opts->args[i], args[i].second);
        if (i < required) o->required();
        given.push_back(o);
    }
    // An argument not given on this run is emptied, so bodies can treat an empty string as "not
    // given".
    cmd->callback([opts, body, given] {
        for (std::size_t i = 0; i < given.size(); ++i)
            if (given[i]->count() == 0) opts->args[i].clear();
        // Precedence is the --context option, then KAVEL_NDS_CONTEXT when it is set and non-empty,
        // then [Root]. For example, with no option and the variable set to an empty string, the
        // context is [Root].
        const std::string context = opts->common.context.empty()
                                        ? (std::getenv("KAVEL_NDS_CONTEXT") && *std::getenv("KAVEL_NDS_CONTEXT")
                                               ? std::string(std::getenv("KAVEL_NDS_CONTEXT"))
                                               : std::string("[Root]"))
                                        : opts->common.context;
        // The context is length-checked against the context buffer before the Session is built and
        // the body runs.
        Session session(objectName(context, "context", ndsrec::CONTEXT_NAME_SIZE - 1));
        body(session, *opts);
    });
    return cmd;
}

// ---- list, search, type

void list(Session& session, Options& o) {
    // An empty CONTAINER is passed through as empty and reported as the session's context.
    const std::string container = o.args[0].empty() ? std::string() : typedName(o.args[0], "CONTAINER");
    session.resetErrors();
    const TStringList objects = Nwnds::ndsList("", container);
    // An empty result with lasterror still 0 is an empty container, not a failure; the reset just
    // above is what makes that distinction hold.
    if (objects.empty() && Nwnds::lasterror != 0)
        fail("cannot list " + (container.empty() ? session.context() : container));
    Table table({{"name", "Name"}, {"kind", "Kind"}});
    // objects(i) carries the kind number stored alongside each listed name.
    for (int i = 0; i < objects.count(); ++i) table.addRow({objects[i], kindName(objects.objects(i))});
    table.print();
}

void search(Session& session, Options& o) {
    // An empty text finds every object with a common name.
    const std::string text = cli::text::toNetwork(Trim(o.args[0]), "TEXT");
    // TEXT is allowed one byte less than a typed name, whose limit is kShortName.
    if (text.size() > ndsrec::OBJECT_NAME_SIZE - 2)
        throw UsageError("TEXT is longer than " + std::to_string(ndsrec::OBJECT_NAME_SIZE - 2) + " characters");
    session.resetErrors();
    const TStringList found = Nwnds::ndsSearch("", text);
    if (found.empty() && Nwnds::lasterror != 0) fail("cannot search " + session.context());
    Table table({{"commonName", "Common name"}});
    for (int i = 0; i < found.count(); ++i) table.addRow({found[i]});
    table.print();
}

void type(Session& session, Options& o) {
    const Found f = require(session, typedName(o.args[0], "NAME"));
    Record().add("name", "Name", f.name).add("kind", "Kind", kindName(f.kind)).print();
}

// ---- create and delete

void create(Session& session, Options& o) {
    // The class is matched case-insensitively against CREATABLE, so "ou", "OU" and "Organizational
    // Unit" all give dsoOrganizationalUnit; an unknown class lists every accepted name in the
    // error.
    const std::string className = Trim(o.args[0]);
    const auto* kind = std::find_if(std::begin(CREATABLE), std::end(CREATABLE),
                                    [&](const auto& c) { return LowerCase(c.first) == LowerCase(className); });
    if (kind == std::end(CREATABLE)) {
        std::string known;
        for (const auto& c : CREATABLE) known += (known.empty() ? "" : ", ") + std::string(c.first);
        throw UsageError("cannot create objects of class '" + className + "'; classes: " + known);
    }
    TNWDSObjectInfo info;
    info.ObjType = kind->second;
    info.Name = typedName(o.args[1], "NAME");
    // own is taken from the name as typed, before any type prefix is added, so "JDOE.OU=SALES"
    // gives "JDOE" in either case.
    const std::string own = ownValue(info.Name);
    // A name without its type gets the one the class names its objects by, which the client cannot guess.
    const std::string head = info.Name.substr(0, info.Name.find('.'));
    // Only the part before the first dot is checked. For example, an OU named "SALES.O=ACME"
    // becomes "OU=SALES.O=ACME" and goes through typedName again, so the longer name is
    // length-checked once more.
    if (head.find('=') == std::string::npos) {
        const char* type = info.ObjType == dsoOrganizationalUnit ? "OU=" : info.ObjType == dsoOrganization ? "O=" : "CN=";
        info.Name = typedName(type + info.Name, "NAME");
    }
    // CommonName, Organization and OrganizationalUnit all receive the same own value, whatever the
    // class.
    info.CommonName = info.Organization = info.OrganizationalUnit = own;
    info.FullName = cli::text::toNetwork(o.fullName, "--full-name");
    info.GivenName = cli::text::toNetwork(o.givenName, "--given-name");
    // A user's surname is mandatory; without one given, the name stands for it.
    info.Surname = o.surname.empty() ? own : cli::text::toNetwork(o.surname, "--surname");
    info.QueueDirectory = cli::text::toNetwork(o.queueDirectory, "--queue-directory");
    info.AliasedObject = cli::text::toNetwork(o.aliasedObject, "--aliased-object");
    if (info.ObjType == dsoQueue && info.QueueDirectory.empty()) throw UsageError("a queue needs --queue-directory");
    // The alias target is resolved to its full name. The session's context is then set again, so
    // that the relative NAME is still created in the session's context.
    if (info.ObjType == dsoAlias) {
        if (info.AliasedObject.empty()) throw UsageError("an alias needs --aliased-object");
        info.AliasedObject = require(session, info.AliasedObject).name;
        session.resetErrors();
        if (!Nwnds::ndsSetContext(session.context())) fail("cannot work in context " + session.context());
    }
    if (info.ObjType == dsoUser) {
        // The password limit is checked only after it has been read, and only users are asked for
        // one.
        info.Password = cli::bindery::newPassword("Password");
        if (info.Password.size() > ndsrec::PASSWORD_SIZE - 1)
            throw UsageError("password is longer than " + std::to_string(ndsrec::PASSWORD_SIZE - 1) + " characters");
    }
    session.resetErrors();
    const bool created = Nwnds::ndsCreateObject(info);
    // The expanded name is used for messages only; when it comes back empty, the name as given is
    // shown instead.
    const std::string full = Nwnds::ndsExpandName(info.Name);
    if (!created) {
        // The user may be there, only its password missing.
        if (info.ObjType == dsoUser && Nwnds::lasterror == 0 && Nwnds::ndsGetObjType("", info.Name) == dsoUser)
            throw Failure(full + " was created, but its password could not be set; set it with kavel nds setpass");
        fail("cannot create " + (full.empty() ? info.Name : full));
    }
    Record()
        .add("name", "Name", full.empty() ? info.Name : full)
        .add("kind", "Kind", kindName(info.ObjType))
        .add("created", "Created", true)
        .print();
}

void remove(Session& session, Options& o) {
    const Found f = require(session, typedName(o.args[0], "NAME"));
    atRoot();
    const std::string name = "." + f.name;
    // A container goes only when it is empty; say so before anything is asked.
    session.resetErrors();
    // The container is listed before any prompt, so a non-empty one is refused without asking; a
    // leaf object lists nothing and goes on.
    const TStringList inside = Nwnds::ndsList("", name);
    if (!inside.empty())
        throw Failure(f.name + " is not empty: it holds " + std::to_string(inside.count()) + " object" +
                      (inside.count() == 1 ? "" : "s") + "; nothing was removed");
    // A dry run skips both the prompt and the deletion but still checks existence and emptiness,
    // and then reports wouldDelete.
    if (!o.dryRun) cli::bindery::confirmOrStop("Delete " + kindName(f.kind) + " " + f.name + "?", o.yes);
    if (!o.dryRun) {
        session.resetErrors();
        if (!Nwnds::ndsRemoveObject("", name)) fail("cannot delete " + f.name);
    }
    Record()
        .add("name", "Name", f.name)
        .add("kind", "Kind", kindName(f.kind))
        .add(o.dryRun ? "wouldDelete" : "deleted", o.dryRun ? "Would delete" : "Deleted", true)
        .print();
}

// ---- groups and equivalence

void names(Session& session, const Found& f, TStringList (*read)(const std::string&, const std::string&),
           const char* key, const char* header) {
    session.resetErrors();
    const TStringList values = read("", "." + f.name);
    // An object without the attribute simply has none.
    if (values.empty() && Nwnds::lasterror != 0 && Nwnds::lasterror != ndserr::NO_SUCH_ATTRIBUTE)
        fail("cannot read " + f.name);
    Table table({{key, header}});
    for (int i = 0; i < values.count(); ++i) table.addRow({values[i]});
    table.print();
}

void groups(Session& session, Options& o) {
    names(session, require(session, typedName(o.args[0], "NAME")), Nwnds::ndsGetMyGroups, "group", "Group");
}

void members(Session& session, Options& o) {
    const Found group = require(session, typedName(o.args[0], "GROUP"));
    // Only an object whose kind is dsoGroup has members to list here; any other kind is refused
    // before reading.
    if (group.kind != dsoGroup) throw Failure(group.name + " is no group");
    names(session, group, Nwnds::ndsGetGroupMembers, "member", "Member");
}

void membership(Session& session, Options& o, bool join) {
    const Found object = require(session, typedName(o.args[0], "NAME"));
    const Found group = require(session, typedName(o.args[1], "GROUP"));
    if (group.kind != dsoGroup) throw Failure(group.name + " is no group");
    // Both names have already been expanded by require; atRoot makes them resolve from the top
    // when the membership is changed.
    atRoot();
    session.resetErrors();
    const bool done = join ? Nwnds::ndsAddObjToGroup(object.name, group.name)
                           : Nwnds::ndsRemoveObjFromGroup(object.name, group.name);
    if (!done) fail(std::string("cannot ") + (join ? "add " : "remove ") + object.name + (join ? " to " : " from ") +
                    group.name);
    Record()
        .add("name", "Name", object.name)
        .add("group", "Group", group.name)
        .add(join ? "joined" : "left", join ? "Joined" : "Left", true)
        .print();
}

void join(Session& session, Options& o) { membership(session, o, true); }
void leave(Session& session, Options& o) { membership(session, o, false); }

void equiv(Session& session, Options& o) {
    const std::string action = LowerCase(Trim(o.args[0]));
    // ACTION is trimmed and lowercased, so "ADD " is accepted, while the error message shows the
    // text as typed.
    if (action != "add" && action != "remove") throw UsageError("ACTION is add or remove, not '" + o.args[0] + "'");
    const Found object = require(session, typedName(o.args[1], "NAME"));
    const Found other = require(session, typedName(o.args[2], "OTHER"));
    atRoot();
    session.resetErrors();
    const bool add = action == "add";
    // NAME gains the rights of OTHER; removing takes that equivalence away again.
    const bool done = add ? Nwnds::ndsAddSecurityEquals("", object.name, other.name)
                          : Nwnds::ndsRemoveSecurityEquals("", object.name, other.name);
    if (!done)
        fail(std::string("cannot make ") + object.name + (add ? " equivalent to " : " no longer equivalent to ") +
             other.name);
    Record()
        .add("name", "Name", object.name)
        .add("equivalentTo", "Equivalent to", other.name)
        .add(add ? "added" : "removed", add ? "Added" : "Removed", true)
        .print();
}

// ---- rights

constexpr const char* ENTRY_LETTERS = "BADRS";       // browse, add, delete, rename, supervisor
// Each letter string gives the name of bit position i as its i-th character, so it must be at
// least as long as the array passed to letters.
constexpr const char* ATTRIBUTE_LETTERS = "CRWAS";   // compare, read, write, add self, supervisor
constexpr const char* SMS_LETTERS = "SBRNDA";        // scan, backup, restore, rename, delete, admin

// Example: rights {true, false, true, false, false} with "BADRS" gives "BD".
template <std::size_t N>
std::string letters(const std::array<bool, N>& rights, const char* names) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i)
        if (rights[i]) out += names[i];
    return out;
}

// Privileges of one ACL value as the letters of what it protects.
std::string privilegeLetters(const std::string& attribute, nuint32 privileges) {
    // Attribute names are compared case-insensitively. Entry rights map bits 0x01 to 0x10 onto
    // BADRS, SMS rights map bits 0 to 5 onto SBRNDA, and any other attribute uses 0x01, 0x02,
    // 0x04, 0x08 and 0x20 for CRWAS, skipping 0x10. For example, 0x23 on an attribute gives "CRS".
    const std::string key = UpperCase(attribute);
    if (key == UpperCase(ndsrec::ENTRY_RIGHTS)) {
        std::array<bool, 5> r{};
        const nuint32 bits[] = {0x01, 0x02, 0x04, 0x08, 0x10};
        for (std::size_t i = 0; i < 5; ++i) r[i] = (privileges & bits[i]) != 0;
        return letters(r, ENTRY_LETTERS);
    }
    if (key == UpperCase(ndsrec::SMS_RIGHTS)) {
        std::array<bool, 6> r{};
        for (std::size_t i = 0; i < 6; ++i) r[i] = (privileges & (1u << i)) != 0;
        return letters(r, SMS_LETTERS);
    }
    std::array<bool, 5> r{};
    const nuint32 bits[] = {0x01, 0x02, 0x04, 0x08, 0x20};
    for (std::size_t i = 0; i < 5; ++i) r[i] = (privileges & bits[i]) != 0;
    return letters(r, ATTRIBUTE_LETTERS);
}

// A text an ACL value's pointer leads to, only when it lies within the value's own block.
std::string inBlock(const std::vector<std::uint8_t>& block, const char* text) {
    // The pointer must fall inside the value's block, and strnlen stops at the block's end, so an
    // unterminated text ends there. A null or outside pointer gives an empty string.
    const auto* begin = reinterpret_cast<const char*>(block.data());
    const char* end = begin + block.size();
    if (!text || text < begin || text >= end) return {};
    return std::string(text, ::strnlen(text, static_cast<std::size_t>(end - text)));
}

// Who subject's rights come from, each with how: itself, a container, a group, an equivalence, everyone.
std::vector<std::pair<std::string, std::string>> holders(const std::string& subject) {
    // Holders are added in this order: the subject itself, its containers, its groups, its
    // equivalences, then [Public] and [Root]. explanation keeps the last match for a trustee, so a
    // name that is both a group and an equivalence shows as "security equivalence".
    std::vector<std::pair<std::string, std::string>> out;
    const std::vector<std::string> up = selfAndContainers(subject);
    for (std::size_t i = 0; i < up.size(); ++i) out.emplace_back(up[i], i == 0 ? "itself" : "container");
    const TStringList groups = Nwnds::ndsGetMyGroups("", "." + subject);
    for (int i = 0; i < groups.count(); ++i) out.emplace_back(groups[i], "group");
    TNWDSValueList equals;
    Nwnds::ndsGetMultiAttr("", "." + subject, dsaSecurityEquals, equals);
    for (const auto& v : equals) out.emplace_back(nwbuf::get(v.data(), v.size()), "security equivalence");
    out.emplace_back("[Public]", "everyone");
    out.emplace_back("[Root]", "everyone");
    return out;
}

// The ACL values along the path to object that bear on subject: its holders' assignments and the filters.
Json explanation(const std::string& subject, const std::string& object) {
    // The path is walked from its outermost container down to the object. For "CN=A.O=B", "O=B" is
    // visited first and "CN=A.O=B" last. Values too short to hold an Object_ACL_T are skipped.
    // memcpy copies the header without relying on the block's alignment, and its text pointers are
    // then checked against the block by inBlock.
    const auto who = holders(subject);
    std::vector<std::string> path = selfAndContainers(object);
    Json rows = Json::array();
    for (auto level = path.rbegin(); level != path.rend(); ++level) {
        const bool last = level + 1 == path.rend();
        TNWDSValueList acls;
        Nwnds::ndsGetMultiAttr("", "." + *level, dsaACL, acls);
        for (const auto& block : acls) {
            if (block.size() < sizeof(Object_ACL_T)) continue;
            Object_ACL_T acl;
            std::memcpy(&acl, block.data(), sizeof acl);
            const std::string attribute = inBlock(block, acl.protectedAttrName);
            const std::string trustee = inBlock(block, acl.subjectName);
            // A value passes down to lower levels when it names a bracketed attribute or carries
            // bit 0x40. Only such values are listed as "inherited" at levels above the object.
            const bool flows = attribute.starts_with("[") || (acl.privileges & 0x40) != 0;
            std::string kind, via;
            // A trustee equal to the inheritance mask is a filter. It is skipped at the outermost
            // level, where nothing from above reaches.
            if (UpperCase(trustee) == UpperCase(ndsrec::INHERITANCE_MASK)) {
                // A filter cuts only what comes down from above.
                if (level == path.rbegin()) continue;
                kind = "filter";
            } else {
                for (const auto& [name, how] : who)
                    if (UpperCase(name) == UpperCase(trustee)) via = how;
                if (via.empty()) continue;
                // At the object itself, every value whose trustee is a holder counts as an
                // assignment, whether or not it flows.
                if (last) kind = "assignment";
                else if (flows) kind = "inherited";
                else continue;
            }
            // Filters have no holder, so via is JSON null for them. Bit 0x40 is stripped from the
            // privileges before they are shown as letters.
            rows.push_back({{"object", *level},
                            {"kind", kind},
                            {"trustee", trustee},
                            {"via", via.empty() ? Json() : Json(via)},
                            {"attribute", attribute},
                            {"rights", privilegeLetters(attribute, acl.privileges & ~0x40u)}});
        }
    }
    return rows;
}

// Subject and object are both passed with a leading dot and resolved from [Root]. If any of the
// three reads is refused, nothing is printed.
void rights(Session& session, Options& o) {
    const Found subject = require(session, typedName(o.args[0], "SUBJECT"));
    const Found object = require(session, typedName(o.args[1], "OBJECT"));
    atRoot();
    session.resetErrors();
    TNWDSRights entry{}, attributes{};
    TNWDSSMSRights sms{};
    // These read nothing into lasterror; a refusal is all there is to tell.
    if (!Nwnds::ndsGetEntryRights("." + subject.name, "." + object.name, entry) ||
        !Nwnds::ndsGetAttrRights("." + subject.name, "." + object.name, attributes) ||
        !Nwnds::ndsGetSMSRights("." + subject.name, "." + object.name, sms))
        throw Failure("the directory does not tell the rights of " + subject.name + " over " + object.name);
    Record record;
    record.add("subject", "Subject", subject.name)
        .add("object", "Object", object.name)
        .add("entryRights", "Entry rights [BADRS]", letters(entry, ENTRY_LETTERS))
        .add("attributeRights", "Attribute rights [CRWAS]", letters(attributes, ATTRIBUTE_LETTERS))
        .add("smsRights", "SMS rights [SBRNDA]", letters(sms, SMS_LETTERS));
    if (!o.explain) {
        record.print();
        return;
    }
    const Json rows = explanation(subject.name, object.name);
    // In JSON mode the explanation rows are embedded in the record. Otherwise the record, a blank
    // line, and then either a table or a sentence saying no row applies are printed.
    if (globals().json) {
        record.add("explanation", "Explanation", rows).print();
        return;
    }
    record.print();
    std::cout << '\n';
    Table table({{"object", "On"}, {"kind", "Kind"}, {"trustee", "Trustee"}, {"via", "Via"},
                 {"attribute", "Attribute"}, {"rights", "Rights"}});
    for (const Json& row : rows)
        table.addRow({row["object"], row["kind"], row["trustee"], row["via"], row["attribute"], row["rights"]});
    if (rows.empty()) std::cout << "No assignment or filter on the way to " << cli::text::printable(object.name)
                                << " bears on " << cli::text::printable(subject.name) << ".\n";
    else table.print();
}

}  // namespace

// list and search take 0 required arguments, so their single argument is optional. create, delete
// and rights pass their own Options so that the extra options bound afterwards land in the same
// object the callback reads; the default argument would create a separate one and those options
// would be lost.
void set_nds_objects_commands(CLI::App& group) {
    command(group, "list", "The objects directly below a container", {{"CONTAINER", "Default: the context"}}, 0,
            list);
    command(group, "search", "Objects of the context's subtree whose common name starts with TEXT",
            {{"TEXT", "Start of the common name; empty finds all"}}, 0, search);
    command(group, "type", "What kind of object NAME is", {{"NAME", "Object name"}}, 1, type);

    auto create_opts = std::make_shared<Options>();
    CLI::App* c = command(group, "create",
                          "Create an object; a user's password is read twice without echo",
                          {{"CLASS", "User, Organization, OU, Organizational Role, Printer, Print Server, Queue, "
                                     "Alias or AFP Server"},
                           {"NAME", "Name of the new object"}},
                          2, create, create_opts);
    c->add_option("--full-name", create_opts->fullName, "Full Name of a user");
    c->add_option("--surname", create_opts->surname, "Surname of a user (default: its name)");
    c->add_option("--given-name", create_opts->givenName, "Given Name of a user");
    c->add_option("--queue-directory", create_opts->queueDirectory, "Queue Directory of a queue");
    c->add_option("--aliased-object", create_opts->aliasedObject, "The object an alias stands for");

    auto delete_opts = std::make_shared<Options>();
    CLI::App* d = command(group, "delete", "Delete an object (a container only when it is empty)",
                          {{"NAME", "Object name"}}, 1, remove, delete_opts);
    cli::bindery::addConfirmOptions(*d, delete_opts->yes, delete_opts->dryRun);

    command(group, "groups", "The groups NAME belongs to", {{"NAME", "Object name"}}, 1, groups);
    command(group, "members", "The members of GROUP", {{"GROUP", "Group name"}}, 1, members);
    command(group, "join", "Make NAME a member of GROUP", {{"NAME", "Object name"}, {"GROUP", "Group name"}}, 2,
            join);
    command(group, "leave", "Take NAME out of GROUP", {{"NAME", "Object name"}, {"GROUP", "Group name"}}, 2, leave);
    command(group, "equiv", "Make NAME security equivalent to OTHER, or no longer",
            {{"ACTION", "add or remove"}, {"NAME", "Object name"}, {"OTHER", "Object whose rights NAME gains"}}, 3,
            equiv);

    auto rights_opts = std::make_shared<Options>();
    CLI::App* r = command(group, "rights", "SUBJECT's effective rights over OBJECT",
                          {{"SUBJECT", "Who has the rights"}, {"OBJECT", "What they are over"}}, 2, rights,
                          rights_opts);
    r->add_flag("--explain", rights_opts->explain, "Show the assignments, inherited rights and filters behind them");
}

}  // namespace cli::nds
