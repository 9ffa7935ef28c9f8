/*
 * Provides the prop subcommands, which list, read, write, create and delete the properties of a
 * bindery object and add or remove set members. Each subcommand owns its own Args, filled by
 * CLI11. Its callback validates the typed names before connecting, then resolves a Subject holding
 * the name, connection and type. Most subcommands then check that the property exists and is of
 * the right kind, clear the error codes, call NwProp, and print a Record or a Table. Removals ask
 * for confirmation unless it is a dry run, and a dry run still makes every check.
 */
#include <kavel/bindery/NwProp.h>

#include <optional>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;

struct Args {
    // The pattern defaults to every property; read and write hold level names that only create
    // uses.
    std::string object, property, value, server, pattern = "*";
    std::string read = "logged", write = "supervisor";
    bool set = false, dynamic = false, yes = false, dryRun = false;
};

// The index in this table is the level number: anyone 0, logged 1, object 2, supervisor 3, netware
// 4.
const char* const kLevels[] = {"anyone", "logged", "object", "supervisor", "netware"};

std::uint8_t levelNamed(const std::string& text, const char* what) {
    // The text is trimmed and lower-cased, so " Logged" matches and gives 1; anything not in the
    // table is a usage error.
    const std::string wanted = LowerCase(Trim(text));
    for (std::uint8_t i = 0; i < std::size(kLevels); ++i)
        if (wanted == kLevels[i]) return i;
    throw cli::UsageError(std::string("unknown ") + what + " level '" + text +
                          "'; use anyone, logged, object, supervisor or netware");
}

std::string propertyName(const std::string& text) {
    const std::string name = UpperCase(Trim(text));
    if (name.empty()) throw cli::UsageError("PROPERTY must not be empty");
    // A name of PROPERTY_NAME_SIZE characters or more is refused, so the longest name accepted is
    // PROPERTY_NAME_SIZE − 1 characters.
    if (name.size() >= nwrec::PROPERTY_NAME_SIZE)
        throw cli::UsageError("PROPERTY is longer than " + std::to_string(nwrec::PROPERTY_NAME_SIZE - 1) +
                              " characters: " + name);
    return name;
}

// The object named on the command line, with its type and the server it is on.
struct Subject {
    b::Target target;
    std::string name;
    std::uint16_t type = 0;
};

// The name is validated before any connection is made. The type returned by requireType is what
// the item and set calls below take.
Subject subject(cli::Session& session, const Args& a) {
    Subject s;
    s.name = cli::binderyName(a.object, "OBJECT");
    s.target = b::connect(session, a.server);
    s.type = b::requireType(s.target, s.name);
    return s;
}

// Flags and security of one property; empty when the object has no such property.
std::optional<std::uint32_t> propertyDetails(const Subject& s, const std::string& property) {
    // The same call takes a pattern in list, so it may return several properties; only the entry
    // whose name matches exactly counts. Its object word packs the security byte and the flags, as
    // list splits them.
    const TStringList found = NwProp::getPropertyDetails(s.target.conn, s.name, property);
    for (const auto& p : found)
        if (p.text == property) return p.object;
    return std::nullopt;
}

std::uint32_t requireProperty(const Subject& s, const std::string& property) {
    const auto details = propertyDetails(s, property);
    // A missing property ends the command with a message carrying the client's text for the
    // NO_SUCH_PROPERTY code.
    if (!details)
        throw cli::Failure("no property " + property + " of " + s.name + " on " + s.target.server + " (" +
                           kavel::lastErrorText(static_cast<std::int32_t>(nwerr::NO_SUCH_PROPERTY)) + ")");
    return *details;
}

void list(const Args& a) {
    cli::Session session;
    const Subject s = subject(session, a);
    // The pattern is trimmed and upper-cased like a property name but not length-checked, so * and
    // ? pass through to the server.
    const TStringList properties = NwProp::getPropertyDetails(s.target.conn, s.name, UpperCase(Trim(a.pattern)));
    cli::Table table({{"name", "Property"}, {"kind", "Kind"}, {"dynamic", "Dynamic"}, {"security", "Security"},
                      {"hasValue", "Value"}});
    for (const auto& p : properties) {
        // The details word is split as follows: the low byte is the security, the next byte the
        // flags, and bit 16 the Value column. For 0x10231 the flags byte is 0x02, security reads
        // "0x31", and hasValue is true.
        const auto flags = static_cast<std::uint8_t>(p.object >> 8);
        table.addRow({p.text, flags & nwrec::PROPERTY_SET ? "set" : "item", (flags & nwrec::PROPERTY_DYNAMIC) != 0,
                      "0x" + IntToHex(static_cast<std::uint8_t>(p.object), 2), (p.object & 0x10000) != 0});
    }
    table.print();
}

void get(const Args& a) {
    const std::string property = propertyName(a.property);
    cli::Session session;
    const Subject s = subject(session, a);
    const std::uint32_t details = requireProperty(s, property);
    b::resetCodes();
    // The flags sit in the second byte of the details, so the set bit is tested after shifting
    // right by 8.
    if ((details >> 8) & nwrec::PROPERTY_SET) {
        const TStringList members = NwProp::readObjNamesFromSet(s.target.conn, s.name, s.type, property);
        // An empty set is a valid answer. It is an error only when NwProp recorded a code, which
        // resetCodes cleared just before the read.
        if (members.empty() && NwProp::lasterror != 0)
            b::failProp("cannot read " + property + " of " + s.name + " on " + s.target.server);
        cli::Table table({{"name", "Member"}});
        for (const auto& m : members) table.addRow({m.text});
        table.print();
        return;
    }
    std::string value;
    // The return value is ignored; success is judged by NwProp's error code alone.
    NwProp::readItemProperty(s.target.conn, s.name, s.type, property, value);
    if (NwProp::lasterror != 0) b::failProp("cannot read " + property + " of " + s.name + " on " + s.target.server);
    cli::Record().add("object", "Object", s.name).add("property", "Property", property).add("value", "Value", value).print();
}

void set(const Args& a) {
    const std::string property = propertyName(a.property);
    const std::string value = Trim(a.value);
    // The value is trimmed before it is measured; values of PROPERTY_SEGMENT_SIZE characters or
    // more are refused.
    if (value.size() >= nwrec::PROPERTY_SEGMENT_SIZE)
        throw cli::UsageError("value is longer than " + std::to_string(nwrec::PROPERTY_SEGMENT_SIZE - 1) +
                              " characters");
    cli::Session session;
    const Subject s = subject(session, a);
    // Set properties are refused here because their value is a member list, not text.
    if ((requireProperty(s, property) >> 8) & nwrec::PROPERTY_SET)
        throw cli::Failure(property + " is a set; use prop add and prop remove");
    b::resetCodes();
    if (!NwProp::writeItemProperty(s.target.conn, s.name, s.type, property, value))
        b::failProp("cannot write " + property + " of " + s.name + " on " + s.target.server);
    cli::Record().add("object", "Object", s.name).add("property", "Property", property).add("value", "Value", value).print();
}

void member(const Args& a, bool add) {
    const std::string property = propertyName(a.property);
    const std::string memberName = cli::binderyName(a.value, "MEMBER");
    cli::Session session;
    const Subject s = subject(session, a);
    if (!((requireProperty(s, property) >> 8) & nwrec::PROPERTY_SET))
        throw cli::Failure(property + " is an item, not a set; use prop set");
    // The member must also exist on the server, so a mistyped name fails before any prompt or
    // change.
    b::requireType(s.target, memberName);
    // Only a real removal asks for confirmation; adding and dry runs never prompt.
    if (!add && !a.dryRun)
        b::confirmOrStop("Remove " + memberName + " from " + property + " of " + s.name + "?", a.yes);
    if (!a.dryRun) {
        b::resetCodes();
        const bool done = add ? NwProp::addObjectToSet(s.target.conn, s.name, property, memberName)
                              : NwProp::deleteObjectFromSet(s.target.conn, s.name, property, memberName);
        if (!done)
            b::failProp(std::string(add ? "cannot add " : "cannot remove ") + memberName + (add ? " to " : " from ") +
                        property + " of " + s.name + " on " + s.target.server);
    }
    // The member field reports the state after the command: true after add, false after remove, or
    // the state that would result when --dry-run is given.
    cli::Record()
        .add("object", "Object", s.name)
        .add("property", "Property", property)
        .add("member", "Member", memberName)
        .add(a.dryRun ? "wouldBeMember" : "isMember", a.dryRun ? "Would be member" : "Member", add)
        .print();
}

void create(const Args& a) {
    const std::string property = propertyName(a.property);
    // Both levels are parsed before connecting, so a bad level name fails without touching the
    // server.
    const std::uint8_t read = levelNamed(a.read, "read");
    const std::uint8_t write = levelNamed(a.write, "write");
    cli::Session session;
    const Subject s = subject(session, a);
    b::resetCodes();
    // The kind is PROPERTY_SET for --set and 0 otherwise, the dynamic choice is passed inverted,
    // and the write level goes in the high nibble. The defaults, logged and supervisor, give read
    // 1 and write 0x30, shown as security 0x31.
    if (!NwProp::createProperty(s.target.conn, s.name, s.type, property, a.set ? nwrec::PROPERTY_SET : 0, !a.dynamic,
                                read, static_cast<std::uint8_t>(write << 4)))
        b::failProp("cannot create " + property + " of " + s.name + " on " + s.target.server);
    cli::Record()
        .add("object", "Object", s.name)
        .add("property", "Property", property)
        .add("kind", "Kind", a.set ? "set" : "item")
        .add("dynamic", "Dynamic", a.dynamic)
        .add("security", "Security", "0x" + IntToHex(static_cast<std::uint8_t>(write << 4 | read), 2))
        .print();
}

void remove(const Args& a) {
    const std::string property = propertyName(a.property);
    cli::Session session;
    const Subject s = subject(session, a);
    // The property is checked first, so a missing property fails before any prompt.
    requireProperty(s, property);
    if (!a.dryRun) {
        b::confirmOrStop("Delete property " + property + " of " + s.name + " on " + s.target.server + "?", a.yes);
        b::resetCodes();
        if (!NwProp::deleteProperty(s.target.conn, s.name, property))
            b::failProp("cannot delete " + property + " of " + s.name + " on " + s.target.server);
    }
    cli::Record()
        .add("object", "Object", s.name)
        .add("property", "Property", property)
        .add(a.dryRun ? "wouldDelete" : "deleted", a.dryRun ? "Would delete" : "Deleted", true)
        .print();
}

// Builds one prop subcommand with the OBJECT argument, the PROPERTY argument only when
// withProperty is set, and the bindery server option, all bound into a.
CLI::App* command(CLI::App& parent, const char* name, const char* help, Args& a, bool withProperty) {
    auto* cmd = cli::addCommand(parent, name, help);
    cmd->add_option("OBJECT", a.object, "Object name")->required();
    if (withProperty) cmd->add_option("PROPERTY", a.property, "Property name")->required();
    b::addServerOption(*cmd, a.server);
    return cmd;
}

}  // namespace

void set_prop_command(CLI::App& app) {
    auto* prop = cli::addCommand(app, "prop", "Properties of bindery objects");
    // Exactly one subcommand must follow prop.
    prop->require_subcommand(1);

    // Each subcommand gets its own Args, held by a shared_ptr that its callback captures. The
    // bound fields therefore outlive this function, and subcommands never share values.
    auto l = std::make_shared<Args>();
    auto* listCmd = command(*prop, "list", "Properties of an object, with kind and security", *l, false);
    listCmd->add_option("PATTERN", l->pattern, "Property names to list, with * and ? (default: all)");
    listCmd->callback([l] { list(*l); });

    auto g = std::make_shared<Args>();
    command(*prop, "get", "Value of an item property, or the members of a set", *g, true)->callback([g] { get(*g); });

    auto s = std::make_shared<Args>();
    auto* setCmd = command(*prop, "set", "Write an item property's text", *s, true);
    setCmd->add_option("VALUE", s->value, "Text, at most 127 characters")->required();
    setCmd->callback([s] { set(*s); });

    auto ad = std::make_shared<Args>();
    auto* addCmd = command(*prop, "add", "Add an object to a set property", *ad, true);
    // MEMBER is stored in Args::value, the same field that set uses for its text.
    addCmd->add_option("MEMBER", ad->value, "Object to add")->required();
    addCmd->add_flag("-n,--dry-run", ad->dryRun, "Show what would change and change nothing");
    addCmd->callback([ad] { member(*ad, true); });

    auto rm = std::make_shared<Args>();
    auto* removeCmd = command(*prop, "remove", "Remove an object from a set property", *rm, true);
    removeCmd->add_option("MEMBER", rm->value, "Object to remove")->required();
    b::addConfirmOptions(*removeCmd, rm->yes, rm->dryRun);
    removeCmd->callback([rm] { member(*rm, false); });

    auto c = std::make_shared<Args>();
    auto* createCmd = command(*prop, "create", "Create a property", *c, true);
    createCmd->add_flag("--set", c->set, "A set of objects (default: an item)");
    createCmd->add_flag("--dynamic", c->dynamic, "Gone when the server restarts (default: static)");
    createCmd->add_option("--read", c->read, "Who may read: anyone, logged, object, supervisor, netware (default: logged)");
    createCmd->add_option("--write", c->write, "Who may write (default: supervisor)");
    createCmd->callback([c] { create(*c); });

    auto d = std::make_shared<Args>();
    auto* deleteCmd = command(*prop, "delete", "Delete a property and its value", *d, true);
    b::addConfirmOptions(*deleteCmd, d->yes, d->dryRun);
    deleteCmd->callback([d] { remove(*d); });
}
