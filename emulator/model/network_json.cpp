// network.json, the description of a network: reading with checks that name the faulty spot, and writing in a
// compact, hand-readable form. Texts are 8-bit on the wire, in the workstation's code page; in the file they
// are UTF-8, so a hand-written "é" is the byte the code page has for é, and every byte of the network comes
// back out as the character it stands for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <tuple>

#include "model/codepage.h"
#include "model/description.h"
#include "model/passwords.h"
#include "model/records.h"

namespace emu::desc {
namespace {

using json = nlohmann::ordered_json;

// Every reading error goes through here as a LoadError whose message starts with the JSON path of
// the faulty spot, as "servers[FS1].volumes[SYS].number: number out of range". An empty where,
// used at the document's top level, gives the bare message. Network::read later puts the file name
// in front.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError(where.empty() ? what : where + ": " + what);
}

// ---- texts

// The code page of the description being read or written: set for the whole of one read or write.
thread_local std::uint16_t descriptionPage = codepage::DEFAULT;

// Sets descriptionPage for the lifetime of one object and puts back the page it found, so a nested
// scope, or a read that unwinds with a LoadError, leaves the earlier page in place. Copying is
// deleted so the restore runs once per scope. Because descriptionPage is thread_local, a read on
// one thread does not change the page another thread converts with.
class PageScope {
public:
    explicit PageScope(std::uint16_t page) : before_(descriptionPage) { descriptionPage = page; }
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;
    ~PageScope() { descriptionPage = before_; }

private:
    // The page that was current when the scope began, restored by the destructor.
    std::uint16_t before_;
};

// A secret (a plain password) is never repeated in a message.
std::string fromFileText(const std::string& utf8, const std::string& where, bool secret = false) {
    // The message quotes unheld, the character the page has no byte for. When secret is true the
    // whole input is left out and only that character appears, so a plain password is never
    // echoed.
    std::string unheld;
    std::optional<std::string> bytes = codepage::fromUtf8(utf8, descriptionPage, &unheld);
    if (!bytes)
        fail(where, (secret ? std::string("the text") : "\"" + utf8 + "\"") + " holds '" + unheld +
                        "', which code page " + std::to_string(descriptionPage) + " cannot hold");
    return std::move(*bytes);
}

// The inverse of fromFileText under the same descriptionPage. It is used for every text written
// and for every network text quoted in a message, so messages show the characters as they stand in
// the file.
std::string toFileText(std::string_view bytes) { return codepage::toUtf8(bytes, descriptionPage); }

std::string hex(std::uint64_t value, int digits) {
    char buf[24];
    // Upper-case hexadecimal, zero-padded to at least digits places, with no prefix: hex(0x4003,
    // 4) gives "4003" and hex(10, 2) gives "0A". Wider values are not cut. Callers add "0x" where
    // the reader expects it.
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

// ---- reading

std::string text(const json& j, const std::string& where, bool secret = false) {
    // Only JSON strings count: a number where a text belongs is refused, not converted.
    if (!j.is_string()) fail(where, "expected a text");
    return fromFileText(j.get<std::string>(), where, secret);
}


// A number given as a JSON number, "0x..." or decimal text.
std::uint64_t number(const json& j, const std::string& where, std::uint64_t max) {
    // Accepts a JSON unsigned number, a non-negative JSON integer or a text. Floats, booleans,
    // null, lists and objects end in "expected a number".
    std::uint64_t v = 0;
    if (j.is_number_unsigned()) {
        v = j.get<std::uint64_t>();
    } else if (j.is_number_integer()) {
        // A negative integer is refused outright rather than wrapped into a large unsigned value.
        if (j.get<std::int64_t>() < 0) fail(where, "negative number");
        v = static_cast<std::uint64_t>(j.get<std::int64_t>());
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The prefix counts only when at least one character follows it. "0x" alone is read as
        // decimal text and fails. "0x1F" gives 31, and so does "31".
        const bool isHex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        const std::string digits = isHex ? s.substr(2) : s;
        // Capping at 16 digits keeps stoull inside 64 bits in both bases: 16 hexadecimal digits
        // are exactly 64 bits, and 16 decimal digits stay below 10^16. The empty case is refused
        // first, so stoull can throw neither out_of_range nor invalid_argument here.
        if (digits.empty() || digits.size() > 16 ||
            digits.find_first_not_of(isHex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            fail(where, "not a number: " + s);
        v = std::stoull(digits, nullptr, isHex ? 16 : 10);
    } else {
        fail(where, "expected a number");
    }
    // max is inclusive. Callers pass the largest value their field holds, so narrowing casts after
    // this call never lose bits.
    if (v > max) fail(where, "number out of range");
    return v;
}

std::int64_t signedNumber(const json& j, const std::string& where) {
    // Negative values are allowed. Range checks are left to callers, as clockOffset and projected
    // do.
    if (!j.is_number_integer()) fail(where, "expected a whole number");
    return j.get<std::int64_t>();
}

bool boolean(const json& j, const std::string& where) {
    if (!j.is_boolean()) fail(where, "expected true or false");
    return j.get<bool>();
}

DateTime dateTime(const json& j, const std::string& where) {
    const std::string s = text(j, where);
    std::optional<DateTime> t = DateTime::parse(s);
    // A date without a time, exactly ten characters as "1994-03-01", is taken as midnight. The
    // writer relies on this for accessed dates at midnight and for NLM release dates, which it
    // gives as the date alone.
    if (!t && s.size() == 10) t = DateTime::parse(s + " 00:00:00");
    if (!t) fail(where, "not a date and time (YYYY-MM-DD HH:MM:SS): " + toFileText(s));
    // The client carries the year as one byte counted from 1900.
    if (t->year < 1900 || t->year > 2155) fail(where, "a date lies between 1900 and 2155: " + toFileText(s));
    return *t;
}

const json& member(const json& obj, const char* key, const std::string& where) {
    const auto it = obj.find(key);
    // Only absence fails here. A present null is returned as it is, and the caller's type check
    // then reports it.
    if (it == obj.end()) fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

const json* optional(const json& obj, const char* key) {
    const auto it = obj.find(key);
    // A key that is absent or null counts as not given, so "key": null selects the same default as
    // leaving the key out.
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

void requireObject(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
}

void requireArray(const json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "expected a list");
}

// Rejects keys the reader does not know, so that a misspelt key is not silently ignored.
void onlyKeys(const json& obj, std::initializer_list<const char*> keys, const std::string& where) {
    // The first key of obj that is not in keys fails. Each key is compared with the whole list,
    // which stays short.
    for (const auto& item : obj.items())
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }))
            fail(where, "unknown key \"" + item.key() + "\"");
}

template <typename T>
T num(const json& obj, const char* key, const std::string& where, T fallback) {
    const json* j = optional(obj, key);
    // Bounded by the largest value of T before the cast, so for std::uint8_t a 256 fails with
    // "number out of range" instead of wrapping to 0. An absent or null key gives fallback, and
    // the message path is where + "." + key.
    return j ? static_cast<T>(number(*j, where + "." + key, std::numeric_limits<T>::max())) : fallback;
}

// The code page a description names; the default when it names none.
std::uint16_t codePageOf(const json& description) {
    // Looked up in the raw JSON before anything else is read, because every text of the
    // description is converted with this page, the workstation's own texts included. A workstation
    // that is not an object is passed over here and refused later by readWorkstation.
    const json* ws = optional(description, "workstation");
    const json* page = ws && ws->is_object() ? optional(*ws, "codePage") : nullptr;
    if (!page) return codepage::DEFAULT;
    const std::string where = "workstation.codePage";
    // Unlike other numbers, a code page must be a JSON unsigned number: "0x352" or "850" as text
    // are refused.
    if (!page->is_number_unsigned()) fail(where, "a code page is a number, as 850");
    const std::uint64_t number = page->get<std::uint64_t>();
    // The range test comes before the cast to 16 bits, so 66386 (65536 + 850) is refused rather
    // than taken for 850.
    if (number > 0xFFFF || !codepage::known(static_cast<std::uint16_t>(number)))
        fail(where, "code page " + std::to_string(number) + " is not one this client has tables for (" +
                        codepage::knownList() + ")");
    return static_cast<std::uint16_t>(number);
}

std::string name(const json& j, const std::string& where) {
    std::string s = text(j, where);
    // Length is counted in network bytes after conversion, not in UTF-8 bytes: "É" takes two bytes
    // in the file but one here. The limit is OBJECT_NAME_SIZE - 1.
    if (s.empty() || s.size() > nwrec::OBJECT_NAME_SIZE - 1) fail(where, "a name has 1 to 47 characters");
    // Lower-case letters are refused rather than converted, so the name stored is exactly the one
    // written in the file.
    if (s != upper(s)) fail(where, "names are upper case: " + toFileText(s));
    if (s.find_first_of("*?") != std::string::npos) fail(where, "a name cannot hold * or ?");
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20) fail(where, "a name cannot hold control characters");
    return s;
}

// A name that is also a folder of the network directory (volumes/<SERVER>/<VOLUME>, queues/<SERVER>/<QUEUE>):
// nothing that could lead out of its folder.
void requirePathName(const std::string& s, const std::string& where) {
    // Slashes of either kind, and the whole names . and .., are refused because the name becomes
    // one folder level. Every other character that name() lets through passes.
    if (s.find_first_of("/\\") != std::string::npos || s == "." || s == "..")
        fail(where, "a name that is a folder holds no / or \\ and is not . or ..: " + toFileText(s));
}

std::string pathName(const json& j, const std::string& where) {
    // Object-name rules first, then the folder rules.
    std::string s = name(j, where);
    requirePathName(s, where);
    return s;
}

std::array<std::uint8_t, 6> node(const json& j, const std::string& where) {
    const std::string s = text(j, where);
    // Exactly twelve hexadecimal digits in either case, with no separators.
    if (s.size() != 12 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where, "a node address is 12 hexadecimal digits");
    std::array<std::uint8_t, 6> out{};
    // Pair i, at offset 2i, becomes byte i: "00001B0A2C3F" gives 00 00 1B 0A 2C 3F. The earlier
    // check guarantees stoul sees two valid digits.
    for (std::size_t i = 0; i < 6; ++i) out[i] = static_cast<std::uint8_t>(std::stoul(s.substr(2 * i, 2), nullptr, 16));
    return out;
}

std::uint32_t network(const json& j, const std::string& where) {
    const std::string s = text(j, where);
    // Exactly eight digits, as "0000ABCD". The writer pads with hex(..., 8), so what it writes
    // reads back unchanged.
    if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where, "a network number is 8 hexadecimal digits");
    return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16));
}

std::uint16_t objectType(const json& j, const std::string& where) {
    // A text is first looked up as a type name. Failing that, it must start with "0x" (a
    // lower-case x only, here) and goes through number(). Any other text is an unknown type. JSON
    // numbers go straight to number().
    if (j.is_string())
        if (const auto number = nwobj::numberNamed(j.get<std::string>())) return *number;
    if (j.is_string() && j.get<std::string>().rfind("0x", 0) != 0) fail(where, "unknown type " + j.get<std::string>());
    // 0xFFFF lies above the accepted maximum of 0xFFFE, and 0 is refused next, so a type is always
    // 1 to 0xFFFE.
    const auto v = static_cast<std::uint16_t>(number(j, where, 0xFFFE));
    if (v == 0) fail(where, "type 0 is no type");
    return v;
}

json typeToJson(std::uint16_t type) {
    // Writes the name when nameOf knows one, otherwise "0x" with four hexadecimal digits.
    // objectType reads both forms back.
    if (const std::string_view name = nwobj::nameOf(type); !name.empty()) return std::string(name);
    return "0x" + hex(type, 4);
}

// The position of each name is its BroadcastMode value. readConnections casts the index it finds
// to BroadcastMode, and serverToJson indexes this array with the mode, so the order must follow
// the enumeration.
constexpr const char* BROADCAST_NAMES[] = {"on", "server-only", "off", "stored"};

// RIGHTS_LETTERS[i] stands for RIGHTS_BITS[i]: the two must keep the same order and length. The
// nine bits together make 0x1FF.
constexpr const char* RIGHTS_LETTERS = "SRWOCEMFA";
constexpr std::uint16_t RIGHTS_BITS[] = {0x100, 0x01, 0x02, 0x04, 0x08, 0x10, 0x80, 0x40, 0x20};

std::uint16_t rights(const json& j, const std::string& where) {
    std::uint16_t v = 0;
    for (const char c : text(j, where)) {
        const char* p = std::strchr(RIGHTS_LETTERS, c);
        // strchr also finds the terminating NUL, so an embedded zero byte would otherwise match
        // past the last letter: hence the c == 0 test. "RW" gives 0x01 | 0x02 = 0x0003. A repeated
        // letter only sets its bit again.
        if (c == 0 || !p) fail(where, std::string("unknown right '") + c + "' (rights are letters of SRWOCEMFA)");
        v |= RIGHTS_BITS[p - RIGHTS_LETTERS];
    }
    return v;
}

std::string rightsText(std::uint16_t v) {
    std::string out;
    // Letters come out in table order, not input order: "WR" reads as 0x03 and is written back as
    // "RW". Bits outside the nine have no letter and are not written.
    for (std::size_t i = 0; i < 9; ++i)
        if (v & RIGHTS_BITS[i]) out += RIGHTS_LETTERS[i];
    return out;
}

std::uint8_t defaultSecurity(const std::string& property) {
    // The security byte a property gets when the file gives none. propertyToJson compares against
    // this same function to leave security out, so changing a value here changes how existing
    // files read. Names not listed take 0x31, as bindery objects do by default.
    if (property == "IDENTIFICATION") return 0x20;
    if (property == "SECURITY_EQUALS" || property == "LOGIN_CONTROL" || property == "MISC_LOGIN_INFO") return 0x32;
    if (property == "PS_OPERATORS" || property == "PS_USERS") return 0x30;
    if (property == "OPERATORS" || property == "MANAGERS") return 0x33;
    return 0x31;
}

// Object references: a unique name, or an ID as "0x%08X" (needed for names used by several types).
class Refs {
public:
    // Holds a reference only, so it is built after the bindery is fully read and must not outlive
    // it.
    explicit Refs(const Bindery& b) : bindery_(b) {}

    ObjectId resolve(const json& j, const std::string& where) const {
        // A plain integer 0 stands for no object and is the only JSON number taken. Any other
        // number fails in text(). A "0x" text is taken as an ID without checking that the bindery
        // holds it.
        if (j.is_number_integer() && j.get<std::int64_t>() == 0) return 0;
        const std::string s = text(j, where);
        if (s.rfind("0x", 0) == 0) return static_cast<ObjectId>(number(j, where, 0xFFFFFFFF));
        // A name must match one object of any type. find gives the first match across all types,
        // and next, asked from that object's ID, tells whether another follows. A user and a group
        // both named STAFF therefore have to be given by ID.
        const BinderyObject* first = bindery_.find(s, nwobj::WILD);
        if (!first) fail(where, "no object named " + toFileText(s));
        if (bindery_.next(first->id, s, nwobj::WILD)) fail(where, toFileText(s) + " names several objects: use its ID");
        return first->id;
    }

private:
    const Bindery& bindery_;
};

json refToJson(const Bindery& b, ObjectId id) {
    // Mirrors Refs::resolve. The name is written only when looking it up finds this very object
    // and no second one follows, so the file reads back to the same ID. Otherwise, and for an ID
    // the bindery lacks, it writes "0x" with eight digits.
    if (id == 0) return 0;
    if (const BinderyObject* o = b.find(id))
        if (b.find(o->name, nwobj::WILD) == o && !b.next(o->id, o->name, nwobj::WILD)) return toFileText(o->name);
    return "0x" + hex(id, 8);
}

// ---- loading, part by part

void readStats(Counters& counters, std::span<const records::Field> layout, const json& j, const std::string& where) {
    // Keys must be field names of the layout. Each value is bounded by its field's width: 1 byte
    // allows 255, 2 bytes allow 65535, and any other size 0xFFFFFFFF.
    requireObject(j, where);
    for (const auto& item : j.items()) {
        const records::Field* f = records::find(layout, item.key());
        if (!f) fail(where, "unknown counter \"" + item.key() + "\"");
        const std::uint64_t max = f->size == 1 ? 0xFF : f->size == 2 ? 0xFFFF : 0xFFFFFFFF;
        counters[item.key()] = static_cast<std::uint32_t>(number(item.value(), where + "." + item.key(), max));
    }
}

// An item property is read whole; a set's members are returned in members, to be resolved once every object
// of the bindery is known.
Property readProperty(const std::string& propName, const json& j, const std::string& where, const json*& members) {
    // Three forms are read: a bare text becomes a text property, a bare list becomes a set, and an
    // object must hold exactly one of value, hex or members.
    Property p;
    p.name = propName;
    members = nullptr;
    const json* value = &j;
    if (j.is_object()) {
        onlyKeys(j, {"value", "hex", "members", "dynamic", "security"}, where);
        // Only true sets the flag, so "dynamic": false is the same as leaving it out.
        if (const json* d = optional(j, "dynamic"); d && boolean(*d, where + ".dynamic")) p.flags |= emu::Property::DYNAMIC;
        const int given =
            (optional(j, "value") ? 1 : 0) + (optional(j, "hex") ? 1 : 0) + (optional(j, "members") ? 1 : 0);
        // Non-null keys are counted, so zero of them or more than one fail alike.
        if (given != 1) fail(where, "a property has one of value, hex or members");
        if (const json* s = optional(j, "security"))
            p.security = static_cast<std::uint8_t>(number(*s, where + ".security", 0xFF));
        else
            p.security = defaultSecurity(propName);
        // Hex bytes are taken as they stand and returned at once: no SET flag, no text conversion,
        // and the given or default security kept.
        if (const json* h = optional(j, "hex")) {
            const std::string s = text(*h, where + ".hex");
            if (s.size() % 2 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                fail(where, "hex holds pairs of hexadecimal digits");
            for (std::size_t i = 0; i < s.size(); i += 2)
                p.bytes.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
            return p;
        }
        // Whichever of value or members is given. From here its JSON kind decides the result: a
        // list under value also makes a set, and a text under members makes a text.
        value = optional(j, "value") ? optional(j, "value") : optional(j, "members");
    } else {
        p.security = defaultSecurity(propName);
    }
    if (value->is_string()) {
        // The text is converted from the file's UTF-8 into the page's bytes before setText stores
        // it.
        p.setText(text(*value, where));
    } else if (value->is_array()) {
        p.flags |= emu::Property::SET;
        // Members are not resolved here: the pointer is into the caller's JSON, and readBindery
        // copies the list for after the whole bindery exists.
        members = value;
    } else {
        fail(where, "a property value is a text, a list of members or an object");
    }
    return p;
}

void readBindery(Server& s, const json& list, const std::string& where) {
    requireArray(list, where);
    // Set members may name objects defined further down: they are resolved once every object exists.
    std::vector<std::tuple<ObjectId, std::string, json, std::string>> sets;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& o = list[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        requireObject(o, at);
        onlyKeys(o, {"id", "name", "type", "dynamic", "security", "password", "passwordHash", "properties"}, at);
        BinderyObject obj;
        obj.name = name(member(o, "name", at), at + ".name");
        // The name is read before anything else so that later messages say bindery[SUPERVISOR]
        // rather than bindery[3], as in "servers[FS1].bindery[SUPERVISOR].id".
        const std::string here = where + "[" + toFileText(obj.name) + "]";
        obj.id = static_cast<ObjectId>(number(member(o, "id", here), here + ".id", 0xFFFFFFFF));
        obj.type = objectType(member(o, "type", here), here + ".type");
        if (const json* d = optional(o, "dynamic"); d && boolean(*d, here + ".dynamic")) obj.flags = 1;
        // The default 0x31 is the value serverToJson leaves out.
        obj.security = static_cast<std::uint8_t>(num<std::uint8_t>(o, "security", here, 0x31));
        // A plain password is kept only in its one-way form, from here on.
        if (optional(o, "password") && optional(o, "passwordHash")) fail(here, "give password or passwordHash, not both");
        // The plain password is hashed at once and marked secret, so its text never reaches a
        // message. Only the hash is kept, and it is written back as passwordHash.
        if (const json* pw = optional(o, "password")) obj.password = passwords::hash(text(*pw, here + ".password", true));
        if (const json* pw = optional(o, "passwordHash")) {
            obj.password = text(*pw, here + ".passwordHash");
            // Only the form of a given hash is checked: it is kept as it stands.
            if (!passwords::wellFormed(*obj.password))
                fail(here + ".passwordHash", "not a password hash of the form " + std::string(passwords::FORM));
        }
        if (const json* props = optional(o, "properties")) {
            requireObject(*props, here + ".properties");
            for (const auto& item : props->items()) {
                const std::string pwhere = here + ".properties." + item.key();
                // Property names are converted from the file key first, so the 1-to-15 limit and
                // the upper-case rule apply to network bytes.
                const std::string pname = fromFileText(item.key(), pwhere);
                if (pname.empty() || pname.size() > 15 || pname != upper(pname))
                    fail(pwhere, "a property name has 1 to 15 upper-case characters");
                const json* members = nullptr;
                Property p = readProperty(pname, item.value(), pwhere, members);
                // Sets are remembered by object ID and name, because their members may name
                // objects listed further down.
                if (members) sets.emplace_back(obj.id, pname, *members, pwhere);
                obj.properties.emplace(pname, std::move(p));
            }
        }
        try {
            // bindery.add reports a refused object with std::invalid_argument. Its message names
            // the object in network bytes, so it is converted before it joins a file message.
            s.bindery.add(std::move(obj));
        } catch (const std::invalid_argument& e) {
            fail(here, toFileText(e.what()));  // it names the object in the network's bytes
        }
    }
    const Refs refs(s.bindery);
    for (auto& [id, pname, members, pwhere] : sets) {
        // find(id) succeeds, because an object whose add failed has already ended the read.
        Property* p = s.bindery.find(id)->property(pname);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const ObjectId m = refs.resolve(members[i], pwhere + "[" + std::to_string(i) + "]");
            // A member may be listed only once, but ID 0 slots are exempt and may repeat. The
            // file's order of members is kept.
            if (m != 0 && p->contains(m)) fail(pwhere, "a member is listed twice");
            p->slots.push_back(m);
        }
    }
}

// ATTRIBUTE_CODES[i] stands for ATTRIBUTE_BITS[i]. "RO A SH" gives 0x01 | 0x20 | 0x80 = 0xA1.
constexpr const char* ATTRIBUTE_CODES[] = {"RO", "H", "SY", "X", "D", "A", "SH", "T", "I", "RA", "WA"};
constexpr std::uint32_t ATTRIBUTE_BITS[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x80, 0x1000, 0x2000, 0x4000, 0x8000};

// File attributes as the codes NetWare's FLAG shows, separated by spaces: "RO A SH".
std::uint32_t attributes(const json& j, const std::string& where) {
    std::uint32_t v = 0;
    const std::string codes = text(j, where);
    std::size_t start = 0;
    while (start < codes.size()) {
        // Codes are separated by spaces: repeated spaces make empty pieces, which are skipped.
        // Each code is upper-cased, so "ro a" reads the same as "RO A".
        const std::size_t end = std::min(codes.find(' ', start), codes.size());
        const std::string code = upper(codes.substr(start, end - start));
        if (!code.empty()) {
            const auto* it = std::find_if(std::begin(ATTRIBUTE_CODES), std::end(ATTRIBUTE_CODES),
                                          [&](const char* c) { return code == c; });
            if (it == std::end(ATTRIBUTE_CODES))
                fail(where, "unknown attribute '" + code + "' (attributes are RO H SY X D A SH T I RA WA)");
            v |= ATTRIBUTE_BITS[it - std::begin(ATTRIBUTE_CODES)];
        }
        start = end + 1;
    }
    return v;
}

std::string attributesText(std::uint32_t v) {
    std::string out;
    // Codes come out in table order, each after one space. A value of 0 gives an empty text, which
    // serverToJson leaves out.
    for (std::size_t i = 0; i < std::size(ATTRIBUTE_BITS); ++i)
        if (v & ATTRIBUTE_BITS[i]) out += (out.empty() ? "" : " ") + std::string(ATTRIBUTE_CODES[i]);
    return out;
}

// A path below a volume's root: upper case, "\"-separated, no "." or ".." and no empty part.
std::string volumePath(const json& j, const std::string& where) {
    // Upper-cased, with forward slashes turned to backslashes: "public/system" becomes
    // "PUBLIC\SYSTEM".
    std::string path = upper(text(j, where));
    std::replace(path.begin(), path.end(), '/', '\\');
    std::size_t start = 0;
    // The <= lets the last part be checked even when it is empty. An empty path, and a leading,
    // trailing or doubled separator, all yield an empty part and fail.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = path.substr(start, end - start);
        // Each part holds at most 255 bytes.
        if (part.empty() || part == "." || part == ".." || part.size() > 255) fail(where, "not a path below the volume's root");
        start = end + 1;
    }
    return path;
}

FileEntry fileEntry(const json& f, const Refs& refs, const std::string& at) {
    // Shared by files and deleted entries; only path and updated are required.
    FileEntry e;
    e.path = volumePath(member(f, "path", at), at + ".path");
    if (const json* a = optional(f, "attributes")) e.attributes = attributes(*a, at + ".attributes");
    if (const json* o = optional(f, "owner")) e.owner = refs.resolve(*o, at + ".owner");
    e.updated = dateTime(member(f, "updated", at), at + ".updated");
    // created and accessed default to updated, and updater to owner further down: the same values
    // serverToJson relies on when it leaves these keys out. The defaults are taken only after
    // updated and owner have been read.
    e.created = e.accessed = e.updated;
    if (const json* t = optional(f, "created")) e.created = dateTime(*t, at + ".created");
    if (const json* t = optional(f, "accessed")) e.accessed = dateTime(*t, at + ".accessed");
    e.updater = e.owner;
    if (const json* o = optional(f, "updater")) e.updater = refs.resolve(*o, at + ".updater");
    if (const json* t = optional(f, "archived")) e.archived = dateTime(*t, at + ".archived");
    if (const json* o = optional(f, "archiver")) e.archiver = refs.resolve(*o, at + ".archiver");
    if (const json* r = optional(f, "rights")) e.rights = rights(*r, at + ".rights");
    return e;
}

std::vector<std::uint8_t> hexBytes(const json& j, const std::string& where) {
    // Same rules as a property's hex: "0A1b" gives 0x0A and 0x1B, and an empty text gives no
    // bytes.
    const std::string s = text(j, where);
    if (s.size() % 2 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        fail(where, "hex holds pairs of hexadecimal digits");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    return out;
}

void readVolumeFiles(Volume& vol, const json& v, const Refs& refs, const std::string& at) {
    if (const json* fs = optional(v, "files")) {
        requireArray(*fs, at + ".files");
        for (std::size_t k = 0; k < fs->size(); ++k) {
            const std::string fat = at + ".files[" + std::to_string(k) + "]";
            requireObject((*fs)[k], fat);
            onlyKeys((*fs)[k],
                     {"path", "attributes", "owner", "created", "accessed", "updated", "updater", "archived",
                      "archiver", "rights"},
                     fat);
            FileEntry e = fileEntry((*fs)[k], refs, fat);
            for (const FileEntry& other : vol.files)
                if (other.path == e.path) fail(fat, "file listed twice");
            vol.files.push_back(std::move(e));
        }
    }
    if (const json* rs = optional(v, "restrictions")) {
        requireArray(*rs, at + ".restrictions");
        for (std::size_t k = 0; k < rs->size(); ++k) {
            const std::string rat = at + ".restrictions[" + std::to_string(k) + "]";
            requireObject((*rs)[k], rat);
            onlyKeys((*rs)[k], {"object", "blocks"}, rat);
            const ObjectId object = refs.resolve(member((*rs)[k], "object", rat), rat + ".object");
            // Blocks go up to 0x7FFFFFFF.
            const auto blocks = static_cast<std::uint32_t>(number(member((*rs)[k], "blocks", rat), rat + ".blocks", 0x7FFFFFFF));
            // One restriction per object and volume.
            for (const auto& other : vol.restrictions)
                if (other.first == object) fail(rat, "restriction listed twice");
            vol.restrictions.emplace_back(object, blocks);
        }
    }
    if (const json* ds = optional(v, "deleted")) {
        requireArray(*ds, at + ".deleted");
        for (std::size_t k = 0; k < ds->size(); ++k) {
            const json& d = (*ds)[k];
            const std::string dat = at + ".deleted[" + std::to_string(k) + "]";
            requireObject(d, dat);
            // Deleted entries take the keys of files and some of their own. Unlike files, two of
            // them may share a path.
            onlyKeys(d,
                     {"path", "attributes", "owner", "created", "accessed", "updated", "updater", "archived",
                      "archiver", "rights", "nameSpace", "deleted", "deletor", "text", "hex"},
                     dat);
            DeletedEntry e;
            e.entry = fileEntry(d, refs, dat);
            if (const json* n = optional(d, "nameSpace")) e.nameSpace = static_cast<std::uint8_t>(number(*n, dat + ".nameSpace", 0xFF));
            // The time of deletion and the deletor are required, where a file has neither.
            e.deleted = dateTime(member(d, "deleted", dat), dat + ".deleted");
            e.deletor = refs.resolve(member(d, "deletor", dat), dat + ".deletor");
            // The data is given as text or as hex. With neither, the entry holds no bytes.
            if (optional(d, "text") && optional(d, "hex")) fail(dat, "a deleted file has text or hex, not both");
            if (const json* t = optional(d, "text")) {
                // Text data is converted from the page like any text, so each character becomes
                // the network byte for it.
                const std::string bytes = text(*t, dat + ".text");
                e.data.assign(bytes.begin(), bytes.end());
            }
            if (const json* h = optional(d, "hex")) e.data = hexBytes(*h, dat + ".hex");
            vol.deleted.push_back(std::move(e));
        }
    }
}

void readVolumes(Server& s, const json& list, const std::string& where) {
    requireArray(list, where);
    // Made once, over the bindery readServer has already filled, so trustees, owners and
    // restrictions can name any object.
    const Refs refs(s.bindery);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& v = list[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        requireObject(v, at);
        onlyKeys(v,
                 {"number", "name", "blockSize", "totalBlocks", "freeBlocks", "dirEntries", "freeDirEntries",
                  "removable", "mounted", "trustees", "files", "restrictions", "deleted"},
                 at);
        Volume vol;
        vol.name = pathName(member(v, "name", at), at + ".name");
        // From here messages name the volume, as volumes[SYS].
        at = where + "[" + toFileText(vol.name) + "]";
        // Two to fifteen bytes, on top of the rules every folder name keeps.
        if (vol.name.size() < 2 || vol.name.size() > 15) fail(at, "a volume name has 2 to 15 characters");
        vol.number = static_cast<std::uint16_t>(number(member(v, "number", at), at + ".number", 0xFF));
        vol.blockSize = num<std::uint32_t>(v, "blockSize", at, 4096);
        vol.totalBlocks = num<std::uint32_t>(v, "totalBlocks", at, 0);
        vol.freeBlocks = num<std::uint32_t>(v, "freeBlocks", at, 0);
        vol.dirEntries = num<std::uint32_t>(v, "dirEntries", at, 0);
        vol.freeDirEntries = num<std::uint32_t>(v, "freeDirEntries", at, 0);
        if (const json* r = optional(v, "removable")) vol.removable = boolean(*r, at + ".removable");
        if (const json* m = optional(v, "mounted")) vol.mounted = boolean(*m, at + ".mounted");
        if (vol.freeBlocks > vol.totalBlocks || vol.freeDirEntries > vol.dirEntries)
            fail(at, "more free than in total");
        // Volumes already read are checked, so the later of two clashing volumes is the one
        // blamed.
        if (s.volume(vol.name) || s.volume(vol.number)) fail(at, "volume name or number used twice");
        if (const json* ts = optional(v, "trustees")) {
            requireArray(*ts, at + ".trustees");
            for (std::size_t k = 0; k < ts->size(); ++k) {
                const json& t = (*ts)[k];
                const std::string tat = at + ".trustees[" + std::to_string(k) + "]";
                requireObject(t, tat);
                onlyKeys(t, {"path", "object", "rights"}, tat);
                Trustee tr;
                // Trustee paths are only upper-cased: they are not split and checked as file paths
                // are.
                tr.path = upper(text(member(t, "path", tat), tat + ".path"));
                tr.object = refs.resolve(member(t, "object", tat), tat + ".object");
                tr.rights = rights(member(t, "rights", tat), tat + ".rights");
                // One trustee entry per path and object.
                for (const Trustee& other : vol.trustees)
                    if (other.path == tr.path && other.object == tr.object) fail(tat, "trustee listed twice");
                vol.trustees.push_back(tr);
            }
        }
        readVolumeFiles(vol, v, refs, at);
        s.volumes.push_back(std::move(vol));
    }
    // Sorted by number once all are read, so the file's order does not matter. The writer emits
    // volumes in this order.
    std::sort(s.volumes.begin(), s.volumes.end(), [](const Volume& a, const Volume& b) { return a.number < b.number; });
}

void readQueues(Server& s, const json& list, const std::string& where) {
    requireArray(list, where);
    const Refs refs(s.bindery);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& q = list[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        requireObject(q, at);
        onlyKeys(q, {"queue", "nextJobNumber", "jobs"}, at);
        Queue queue;
        queue.queue = refs.resolve(member(q, "queue", at), at + ".queue");
        const BinderyObject* qo = s.bindery.find(queue.queue);
        // The queue must resolve to a print queue of this server's bindery, so an unknown "0x" ID
        // fails here too.
        if (!qo || qo->type != nwobj::PRINT_QUEUE) fail(at, "a queue is a print queue of the bindery");
        // The queue's name becomes a folder, so it must keep the folder rules even though the
        // bindery took it as an ordinary name.
        requirePathName(qo->name, at + ".queue");
        at = where + "[" + toFileText(qo->name) + "]";
        // One entry per queue object.
        if (s.queues.count(queue.queue)) fail(at, "queue listed twice");
        queue.nextJobNumber = num<std::uint32_t>(q, "nextJobNumber", at, 1);
        if (const json* jobs = optional(q, "jobs")) {
            requireArray(*jobs, at + ".jobs");
            for (std::size_t k = 0; k < jobs->size(); ++k) {
                const json& j = (*jobs)[k];
                const std::string jat = at + ".jobs[" + std::to_string(k) + "]";
                requireObject(j, jat);
                onlyKeys(j,
                         {"number", "client", "station", "targetServer", "executeAt", "entered", "jobType", "control",
                          "fileName", "description", "servicingServer", "formName", "copies", "data"},
                         jat);
                QueueJob job;
                job.number = static_cast<std::uint32_t>(number(member(j, "number", jat), jat + ".number", 0xFFFFFFFF));
                // Job numbers are unique within a queue.
                for (const QueueJob& other : queue.jobs)
                    if (other.number == job.number) fail(jat, "job number used twice");
                job.client = refs.resolve(member(j, "client", jat), jat + ".client");
                job.clientStation = num<std::uint16_t>(j, "station", jat, 0);
                if (const json* t = optional(j, "targetServer"))
                    job.targetServer = refs.resolve(*t, jat + ".targetServer");
                if (const json* t = optional(j, "executeAt")) job.executeAt = dateTime(*t, jat + ".executeAt");
                job.entered = dateTime(member(j, "entered", jat), jat + ".entered");
                job.jobType = num<std::uint16_t>(j, "jobType", jat, 0);
                job.control = num<std::uint8_t>(j, "control", jat, 0);
                if (const json* t = optional(j, "fileName")) job.fileName = text(*t, jat + ".fileName");
                if (const json* t = optional(j, "description")) job.description = text(*t, jat + ".description");
                if (const json* t = optional(j, "servicingServer"))
                    job.servicingServer = refs.resolve(*t, jat + ".servicingServer");
                if (const json* t = optional(j, "formName")) job.formName = text(*t, jat + ".formName");
                job.copies = num<std::uint16_t>(j, "copies", jat, 1);
                if (const json* t = optional(j, "data")) {
                    job.dataFile = text(*t, jat + ".data");
                    if (job.dataFile.empty() || job.dataFile.find_first_of("/\\") != std::string::npos ||
                        job.dataFile == ".." || job.dataFile == ".")
                        fail(jat + ".data", "a job's data file is a plain file name");
                }
                // nextJobNumber is raised past the highest job read: with jobs 3 and 7 and
                // nextJobNumber 1 it becomes 8. A larger given value stays.
                queue.nextJobNumber = std::max(queue.nextJobNumber, job.number + 1);
                queue.jobs.push_back(std::move(job));
            }
        }
        s.queues.emplace(queue.queue, std::move(queue));
    }
}

// The files a connection holds open: {"path": "VOLUME:DIR\\FILE", "access": "rw", "lockType": n, "task": n}.
void readOpenFiles(Server& s, std::uint16_t connection, const json& list, const std::string& where) {
    requireArray(list, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& f = list[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        requireObject(f, at);
        onlyKeys(f, {"path", "access", "lockType", "task"}, at);
        OpenFile o;
        // Every open file of the server is kept in one list, s.openFiles, so each records its
        // server and connection; serverToJson groups them back by connection number.
        o.server = s.name;
        o.connection = connection;
        o.path = upper(text(member(f, "path", at), at + ".path"));
        const std::size_t colon = o.path.find(':');
        // The part before the first colon must name a volume of this server. That is why
        // readServer reads volumes before connections: "sys:public\login.exe" is upper-cased and
        // then checked against SYS.
        if (colon == std::string::npos || colon == 0 || !s.volume(o.path.substr(0, colon)))
            fail(at, "an open file is VOLUME:PATH on a volume of its server");
        o.access = 0;
        // When access is missing or null it counts as "r".
        const std::string access = text(optional(f, "access") ? f.at("access") : json("r"), at + ".access");
        for (char a : access) {
            // A letter's position in "rwRW" is its bit: r 1, w 2, R 4, W 8, so "rW" gives 0x09. A
            // repeated letter only sets its bit again, and the writer gives the letters back in
            // rwRW order.
            const std::size_t bit = std::string_view("rwRW").find(a);
            if (bit == std::string_view::npos) fail(at, "access is made of r, w (read, write), R, W (deny them)");
            o.access |= static_cast<std::uint8_t>(1u << bit);
        }
        o.lockType = num<std::uint8_t>(f, "lockType", at, 0);
        o.task = num<std::uint16_t>(f, "task", at, 0);
        s.openFiles.push_back(o);
    }
}

// The kinds of the workstation's own drive letters and the status bits the client reports for them.
const std::pair<std::string_view, std::uint16_t> LOCAL_DRIVE_KINDS[] = {
    {"local", 0x0800}, {"other", 0x1000}, {"cdrom", 0x0400}};

void readConnections(Server& s, const json& list, const std::string& where) {
    requireArray(list, where);
    const Refs refs(s.bindery);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        requireObject(c, at);
        onlyKeys(c,
                 {"number", "object", "network", "node", "socket", "login", "broadcasts", "message", "bytesRead",
                  "bytesWritten", "requests", "openFiles", "locks", "projected", "files"},
                 at);
        Connection conn;
        conn.number = static_cast<std::uint16_t>(number(member(c, "number", at), at + ".number", 0xFFFF));
        // From here messages name the connection by number, as connections[5].
        at = where + "[" + std::to_string(conn.number) + "]";
        // Numbers run from 1 to the maxConnections that readServer read first.
        if (conn.number == 0 || conn.number > s.maxConnections)
            fail(at, "connection number beyond the server's maximum");
        if (s.connections.count(conn.number)) fail(at, "connection number used twice");
        if (const json* o = optional(c, "object")) {
            conn.object = refs.resolve(*o, at + ".object");
            // resolve takes "0x" IDs as they are given, so this test is what refuses an ID no
            // object has.
            if (!s.bindery.find(conn.object)) fail(at, "logged in as an object that does not exist");
        }
        if (const json* n = optional(c, "network")) conn.station.network = network(*n, at + ".network");
        if (const json* n = optional(c, "node")) conn.station.node = node(*n, at + ".node");
        // 0x4003 is the value the writer leaves out.
        conn.station.socket = num<std::uint16_t>(c, "socket", at, 0x4003);
        conn.loginTime = dateTime(member(c, "login", at), at + ".login");
        if (const json* b = optional(c, "broadcasts")) {
            const std::string mode = text(*b, at + ".broadcasts");
            // An exact match of the lower-case names only; the found index becomes the mode.
            const auto it = std::find(std::begin(BROADCAST_NAMES), std::end(BROADCAST_NAMES), mode);
            if (it == std::end(BROADCAST_NAMES)) fail(at, "broadcasts is on, server-only, off or stored");
            conn.broadcastMode = static_cast<BroadcastMode>(it - std::begin(BROADCAST_NAMES));
        }
        if (const json* m = optional(c, "message")) conn.message = text(*m, at + ".message");
        conn.bytesRead = num<std::uint64_t>(c, "bytesRead", at, 0);
        conn.bytesWritten = num<std::uint64_t>(c, "bytesWritten", at, 0);
        // Any bit left after shifting by 48 means the value needs more than 48 bits. The largest
        // allowed is 0xFFFFFFFFFFFF.
        if (conn.bytesRead >> 48 || conn.bytesWritten >> 48) fail(at, "byte counters have 48 bits");
        conn.requests = num<std::uint32_t>(c, "requests", at, 0);
        conn.openFiles = num<std::uint16_t>(c, "openFiles", at, 0);
        conn.locks = num<std::uint16_t>(c, "locks", at, 0);
        if (const json* p = optional(c, "projected")) {
            const std::int64_t v = signedNumber(*p, at + ".projected");
            // A JSON integer outside the 32-bit signed range is refused before the narrowing cast.
            if (v < INT32_MIN || v > INT32_MAX) fail(at, "projected is a 32-bit number");
            conn.projected = static_cast<std::int32_t>(v);
        }
        // The open files are read with this connection's number, before the connection itself is
        // stored.
        if (const json* fs = optional(c, "files")) readOpenFiles(s, conn.number, *fs, at + ".files");
        s.connections.emplace(conn.number, conn);
    }
}

void readServer(Network& net, const json& j, const std::string& where) {
    requireObject(j, where);
    onlyKeys(j, {"name",           "version",           "revision",      "tree",
                 "maxConnections", "peakConnections",   "sftLevel",      "ttsLevel",
                 "serialNumber",   "applicationNumber", "loginsEnabled", "clockOffset",
                 "statistics",     "volumes",           "bindery",       "queues",
                 "connections",    "console",           "nlms",          "parameters",
                 "down",           "intruderDetection"},
             where);
    Server s;
    s.name = pathName(member(j, "name", where), where + ".name");
    const std::string at = "servers[" + s.name + "]";
    // net.servers is keyed by the name, so a second server of the same name is refused.
    if (net.servers.count(s.name)) fail(at, "server listed twice");
    {
        const std::string v = text(member(j, "version", at), at + ".version");
        const std::size_t dot = v.find('.');
        // One dot with digits on both sides and at most seven characters, so stoul works on short
        // digit runs. "3.12" gives major 3 and minor 12. "3.1" gives minor 1, and the writer gives
        // that back as "3.01".
        if (dot == std::string::npos || dot == 0 || dot + 1 == v.size() || v.size() > 7 ||
            v.find_first_not_of("0123456789.") != std::string::npos || v.find('.', dot + 1) != std::string::npos)
            fail(at + ".version", "a version is MAJOR.MINOR, e.g. 3.12");
        const unsigned long major = std::stoul(v.substr(0, dot)), minor = std::stoul(v.substr(dot + 1));
        if (major > 255 || minor > 255) fail(at + ".version", "version numbers go up to 255: " + v);
        s.major = static_cast<std::uint8_t>(major);
        s.minor = static_cast<std::uint8_t>(minor);
    }
    s.revision = num<std::uint8_t>(j, "revision", at, 0);
    if (const json* t = optional(j, "tree")) s.tree = text(*t, at + ".tree");
    s.maxConnections = num<std::uint16_t>(j, "maxConnections", at, 20);
    // The default is 20; zero is refused, since connection numbers start at 1.
    if (s.maxConnections == 0) fail(at, "a server takes at least one connection");
    s.peakConnections = num<std::uint16_t>(j, "peakConnections", at, 0);
    s.sftLevel = num<std::uint8_t>(j, "sftLevel", at, 2);
    s.ttsLevel = num<std::uint8_t>(j, "ttsLevel", at, 1);
    s.serialNumber = num<std::uint32_t>(j, "serialNumber", at, 0);
    s.applicationNumber = num<std::uint16_t>(j, "applicationNumber", at, 0);
    if (const json* l = optional(j, "loginsEnabled")) s.loginsEnabled = boolean(*l, at + ".loginsEnabled");
    if (const json* d = optional(j, "down")) s.down = boolean(*d, at + ".down");
    if (const json* d = optional(j, "intruderDetection")) {
        const std::string dat = at + ".intruderDetection";
        requireObject(*d, dat);
        onlyKeys(*d, {"attempts", "lockMinutes"}, dat);
        // An intruderDetection object switches detection on, with 7 attempts and 15 minutes for
        // members left out. Without the key, s.intruderDetection stays as Server sets it, and the
        // writer writes it only when it is set.
        s.intruderDetection = std::make_pair(num<std::uint32_t>(*d, "attempts", dat, 7),
                                             num<std::uint32_t>(*d, "lockMinutes", dat, 15));
    }
    if (const json* c = optional(j, "clockOffset")) {
        s.clockOffset = signedNumber(*c, at + ".clockOffset");
        // Seconds either way from the host's clock, up to MAX_CLOCK_OFFSET.
        if (s.clockOffset < -MAX_CLOCK_OFFSET || s.clockOffset > MAX_CLOCK_OFFSET)
            fail(at + ".clockOffset", "a clock runs at most " + std::to_string(MAX_CLOCK_OFFSET) +
                                          " seconds ahead of or behind the host's");
    }
    if (const json* st = optional(j, "statistics")) {
        requireObject(*st, at + ".statistics");
        onlyKeys(*st, {"server", "cache", "fileSystem", "diskCache"}, at + ".statistics");
        if (const json* x = optional(*st, "server"))
            readStats(s.serverStats, records::SERVER_INFO, *x, at + ".statistics.server");
        if (const json* x = optional(*st, "cache"))
            readStats(s.cacheStats, records::CACHE_INFO, *x, at + ".statistics.cache");
        if (const json* x = optional(*st, "fileSystem"))
            readStats(s.fileSystemStats, records::FILE_SYSTEM_STATS, *x, at + ".statistics.fileSystem");
        if (const json* x = optional(*st, "diskCache"))
            readStats(s.diskCacheStats, records::DISK_CACHE_STATS, *x, at + ".statistics.diskCache");
    }
    // The order matters. The bindery comes first, because volumes, queues and connections resolve
    // object names against it. Queues need their print queue objects, and connections come after
    // volumes, because open files must name a volume.
    if (const json* b = optional(j, "bindery")) readBindery(s, *b, at + ".bindery");
    if (const json* v = optional(j, "volumes")) readVolumes(s, *v, at + ".volumes");
    if (const json* q = optional(j, "queues")) readQueues(s, *q, at + ".queues");
    if (const json* c = optional(j, "connections")) readConnections(s, *c, at + ".connections");
    // The peak is never below the connections just read.
    s.peakConnections = std::max(s.peakConnections, s.connectionsInUse());
    if (const json* con = optional(j, "console")) {
        requireArray(*con, at + ".console");
        for (std::size_t i = 0; i < con->size(); ++i) {
            const json& m = (*con)[i];
            const std::string mat = at + ".console[" + std::to_string(i) + "]";
            requireObject(m, mat);
            onlyKeys(m, {"time", "connection", "from", "text"}, mat);
            ConsoleMessage msg;
            msg.time = dateTime(member(m, "time", mat), mat + ".time");
            // A message that names no connection stores 0, and the writer always writes the
            // number.
            msg.fromConnection = num<std::uint16_t>(m, "connection", mat, 0);
            if (const json* f = optional(m, "from")) msg.from = text(*f, mat + ".from");
            msg.text = text(member(m, "text", mat), mat + ".text");
            s.console.push_back(std::move(msg));
        }
    }
    if (const json* nl = optional(j, "nlms")) {
        requireArray(*nl, at + ".nlms");
        for (std::size_t i = 0; i < nl->size(); ++i) {
            const json& n = (*nl)[i];
            const std::string nat = at + ".nlms[" + std::to_string(i) + "]";
            requireObject(n, nat);
            onlyKeys(n, {"id", "file", "name", "version", "released", "notice"}, nat);
            Nlm nlm;
            nlm.id = static_cast<std::uint32_t>(number(member(n, "id", nat), nat + ".id", 0xFFFFFFFF));
            // The NLM's file name keeps the rules of an object name.
            nlm.fileName = name(member(n, "file", nat), nat + ".file");
            if (const json* x = optional(n, "name")) nlm.name = text(*x, nat + ".name");
            if (const json* x = optional(n, "version")) {
                const std::string v = text(*x, nat + ".version");
                std::uint32_t parts[3] = {};
                std::size_t count = 0, pos = 0;
                while (count < 3 && pos < v.size()) {
                    const std::size_t end = std::min(v.find('.', pos), v.size());
                    const std::string digits = v.substr(pos, end - pos);
                    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
                        std::stoul(digits) > 255)
                        fail(nat + ".version", "a version is 4.10.2, each number up to 255");
                    parts[count++] = static_cast<std::uint32_t>(std::stoul(digits));
                    pos = end + 1;
                }
                if (count < 2 || pos < v.size()) fail(nat + ".version", "a version is 4.10.2, each number up to 255");
                nlm.major = parts[0];
                nlm.minor = parts[1];
                nlm.revision = parts[2];
            }
            if (const json* x = optional(n, "released")) nlm.released = dateTime(*x, nat + ".released");
            if (const json* x = optional(n, "notice")) nlm.notice = text(*x, nat + ".notice");
            // NLM IDs are unique within a server.
            for (const Nlm& other : s.nlms)
                if (other.id == nlm.id) fail(nat, "NLM number used twice");
            s.nlms.push_back(std::move(nlm));
        }
    }
    if (const json* ps = optional(j, "parameters")) {
        requireObject(*ps, at + ".parameters");
        for (const auto& item : ps->items()) {
            const std::string pat = at + ".parameters." + item.key();
            // An integer value is stored as its decimal text, 5 as "5". The writer writes every
            // parameter as text, so it reads back as "5". Any other kind must be a text.
            if (item.value().is_number_integer())
                s.parameters[fromFileText(item.key(), pat)] = std::to_string(item.value().get<std::int64_t>());
            else
                s.parameters[fromFileText(item.key(), pat)] = text(item.value(), pat);
        }
    }
    net.servers.emplace(s.name, std::move(s));
}

void readWorkstation(Network& net, const json& j) {
    const std::string at = "workstation";
    requireObject(j, at);
    onlyKeys(j,
             {"network", "node", "socket", "maxConnections", "errorMode", "codePage", "primary", "preferredServer",
              "connections", "drives", "localDrives", "firstNetworkDrive"},
             at);
    Workstation& ws = net.workstation;
    // The page that PageScope set in Network::read from codePageOf. Storing it here is what lets
    // Network::write convert with the same page.
    ws.codePage = descriptionPage;  // read before anything else, as every text depends on it
    ws.address.network = network(member(j, "network", at), at + ".network");
    ws.address.node = node(member(j, "node", at), at + ".node");
    ws.address.socket = num<std::uint16_t>(j, "socket", at, 0x4003);
    // The default is 50. The test against the number of connections comes after all of them are
    // read.
    ws.maxConnections = num<std::uint16_t>(j, "maxConnections", at, 50);
    ws.errorMode = num<std::uint8_t>(j, "errorMode", at, 0);
    if (const json* p = optional(j, "preferredServer")) ws.preferredServer = text(*p, at + ".preferredServer");
    if (const json* cs = optional(j, "connections")) {
        requireArray(*cs, at + ".connections");
        for (std::size_t i = 0; i < cs->size(); ++i) {
            const json& c = (*cs)[i];
            const std::string cat = at + ".connections[" + std::to_string(i) + "]";
            requireObject(c, cat);
            onlyKeys(c, {"handle", "server", "number", "licensed"}, cat);
            ClientConnection cc;
            cc.handle = static_cast<std::uint32_t>(number(member(c, "handle", cat), cat + ".handle", 0xFFFFFFFF));
            if (cc.handle == 0) fail(cat, "handle 0 means no connection");
            // Servers are read before the workstation, so the name must belong to a server already
            // in net.
            Server* s = net.server(text(member(c, "server", cat), cat + ".server"));
            if (!s) fail(cat, "no such server");
            cc.server = s->name;
            cc.number = static_cast<std::uint16_t>(number(member(c, "number", cat), cat + ".number", 0xFFFF));
            // The number must be a connection of that server, as listed under its own connections.
            if (!s->connection(cc.number)) fail(cat, "the server has no connection of that number");
            if (const json* l = optional(c, "licensed")) cc.licensed = boolean(*l, cat + ".licensed");
            // Each handle is used once, and each connection of a server is reached by one handle
            // only.
            if (ws.connections.count(cc.handle)) fail(cat, "handle used twice");
            for (const auto& [h, other] : ws.connections)
                if (other.server == cc.server && other.number == cc.number) fail(cat, "connection listed twice");
            ws.connections.emplace(cc.handle, cc);
        }
    }
    if (ws.connections.size() > ws.maxConnections) fail(at, "more connections than maxConnections");
    // 0 means no primary connection; any other value must be a handle listed above.
    ws.primary = num<std::uint32_t>(j, "primary", at, 0);
    if (ws.primary != 0 && !ws.connection(ws.primary)) fail(at + ".primary", "no connection of that handle");
    if (const json* ds = optional(j, "drives")) {
        requireObject(*ds, at + ".drives");
        for (const auto& item : ds->items()) {
            const std::string dat = at + ".drives." + item.key();
            // Keys are single letters 'A' to 'Z'; lower case is refused.
            if (item.key().size() != 1 || item.key()[0] < 'A' || item.key()[0] > 'Z')
                fail(dat, "a drive is an upper-case letter");
            requireObject(item.value(), dat);
            onlyKeys(item.value(), {"handle", "path"}, dat);
            DriveMapping d;
            d.letter = item.key()[0];
            d.handle =
                static_cast<std::uint32_t>(number(member(item.value(), "handle", dat), dat + ".handle", 0xFFFFFFFF));
            if (!ws.connection(d.handle)) fail(dat, "no connection of that handle");
            d.path = upper(text(member(item.value(), "path", dat), dat + ".path"));
            // Only the colon is required. The volume before it is not looked up.
            if (d.path.find(':') == std::string::npos) fail(dat, "a drive maps VOLUME:PATH");
            ws.drives.emplace(item.key()[0], d);
        }
    }
    // Read before localDrives, because local drive letters are checked against this letter.
    // Without the key, ws keeps its own value.
    if (const json* f = optional(j, "firstNetworkDrive")) {
        const std::string letter = text(*f, at + ".firstNetworkDrive");
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
            fail(at + ".firstNetworkDrive", "a drive is an upper-case letter");
        ws.firstNetworkDrive = letter[0];
    }
    if (const json* ls = optional(j, "localDrives")) {
        requireObject(*ls, at + ".localDrives");
        for (const auto& item : ls->items()) {
            const std::string dat = at + ".localDrives." + item.key();
            // A local drive letter runs from 'A' up to, but not including, the first network
            // drive.
            if (item.key().size() != 1 || item.key()[0] < 'A' || item.key()[0] >= ws.firstNetworkDrive)
                fail(dat, "a local drive is an upper-case letter below the first network drive");
            const std::string kind = text(item.value(), dat);
            const auto it = std::find_if(std::begin(LOCAL_DRIVE_KINDS), std::end(LOCAL_DRIVE_KINDS),
                                         [&](const auto& k) { return kind == k.first; });
            if (it == std::end(LOCAL_DRIVE_KINDS)) fail(dat, "a local drive is local, other or cdrom");
            // The kind's status bits are stored, and the writer maps them back to the kind's name.
            ws.localDrives[item.key()[0]] = it->second;
        }
    }
}

void readTree(Network& net, const json& j, const std::string& where) {
    requireObject(j, where);
    onlyKeys(j, {"name", "objects"}, where);
    NdsTree tree;
    // The tree's name keeps the rules of an object name, and trees are unique by it.
    tree.name = name(member(j, "name", where), where + ".name");
    const std::string at = "trees[" + tree.name + "]";
    if (net.tree(tree.name)) fail(at, "tree listed twice");
    // The directory finds objects by their name without types, so two objects may not share it.
    std::set<std::string> typeless;
    if (const json* os = optional(j, "objects")) {
        requireArray(*os, at + ".objects");
        for (std::size_t i = 0; i < os->size(); ++i) {
            const json& o = (*os)[i];
            const std::string oat = at + ".objects[" + std::to_string(i) + "]";
            requireObject(o, oat);
            onlyKeys(o, {"dn", "class", "id", "password", "passwordHash", "attributes"}, oat);
            NdsObject obj;
            obj.dn = text(member(o, "dn", oat), oat + ".dn");
            // Every part of the name must carry its type. nds::key gives the name without types,
            // and the set refuses a second object with the same key.
            const auto dn = nds::parseStored(obj.dn);
            if (!dn) fail(oat + ".dn", "a distinguished name is typeful in every part, from the top: CN=X.O=Y");
            if (!typeless.insert(nds::key(*dn)).second) fail(oat + ".dn", "another object has this name");
            obj.objectClass = text(member(o, "class", oat), oat + ".class");
            if (const json* id = optional(o, "id"))
                obj.id = static_cast<std::uint32_t>(number(*id, oat + ".id", 0xFFFFFFFF));
            // A plain password is kept only in its one-way form, from here on, upper case as the client sends it.
            if (optional(o, "password") && optional(o, "passwordHash")) fail(oat, "give password or passwordHash, not both");
            if (const json* pw = optional(o, "password"))
                obj.password = passwords::hash(upper(text(*pw, oat + ".password", true)));
            if (const json* pw = optional(o, "passwordHash")) {
                obj.password = text(*pw, oat + ".passwordHash");
                if (!passwords::wellFormed(*obj.password))
                    fail(oat + ".passwordHash", "not a password hash of the form " + std::string(passwords::FORM));
            }
            if (const json* as = optional(o, "attributes")) {
                requireObject(*as, oat + ".attributes");
                for (const auto& item : as->items()) {
                    const std::string aat = oat + ".attributes." + item.key();
                    const std::string aname = fromFileText(item.key(), aat);
                    // An empty name, or one starting with '[', is refused.
                    if (aname.empty() || aname.front() == '[') fail(aat, "not an attribute name");
                    // The syntax is looked up once per attribute. Each value must parse in it and
                    // is stored as the converted text, not as the parsed form.
                    const auto syntax = nds::syntaxOf(aname);
                    std::vector<std::string>& values = obj.attributes[aname];
                    const auto add = [&](const json& v, const std::string& vat) {
                        std::string t = text(v, vat);
                        if (!nds::parseValue(syntax, t)) fail(vat, "not a value of the attribute's syntax");
                        values.push_back(std::move(t));
                    };
                    // A list gives several values and a single text gives one. The writer always
                    // writes a list, so a single value comes back as a one-element list.
                    if (item.value().is_array()) {
                        for (std::size_t k = 0; k < item.value().size(); ++k)
                            add(item.value()[k], aat + "[" + std::to_string(k) + "]");
                    } else {
                        add(item.value(), aat);
                    }
                }
            }
            try {
                // tree.add reports a refused object with std::invalid_argument. Its message is in
                // network bytes and is converted like the bindery's.
                tree.add(std::move(obj));
            } catch (const std::invalid_argument& e) {
                fail(oat, toFileText(e.what()));
            }
        }
    }
    net.trees.push_back(std::move(tree));
}

// ---- writing

json statsToJson(const Counters& counters, std::span<const records::Field> layout) {
    json out = json::object();
    // Only counters named in the layout are written; readStats refuses any other name.
    for (const records::Field& f : layout)  // in record order, which reads better than name order
        if (const auto it = counters.find(f.name); it != counters.end()) out[std::string(f.name)] = it->second;
    return out;
}

bool isPlainText(const Property& p) {
    // Plain text means: at least one zero byte, only zeros from the first zero on, and no control
    // byte or 0x7F before it. A property without any zero byte stays hex.
    const auto zero = std::find(p.bytes.begin(), p.bytes.end(), std::uint8_t{0});
    if (zero == p.bytes.end()) return false;
    if (!std::all_of(zero, p.bytes.end(), [](std::uint8_t b) { return b == 0; })) return false;
    if (!std::all_of(p.bytes.begin(), zero, [](std::uint8_t b) { return b >= 0x20 && b != 0x7F; })) return false;
    // A text of L bytes needs (L + SEGMENT_SIZE) / SEGMENT_SIZE segments, which always leaves room
    // for one zero. L = SEGMENT_SIZE - 1 fits in one segment, while L = SEGMENT_SIZE needs two.
    // Extra zero-filled segments make the property not plain, so they survive as hex.
    const std::size_t textSegments =
        (static_cast<std::size_t>(zero - p.bytes.begin()) + emu::Property::SEGMENT_SIZE) / emu::Property::SEGMENT_SIZE;
    return textSegments == p.segmentCount();
}

json propertyToJson(const Bindery& b, const Property& p) {
    json value;
    // A set is written as its member references, and plain text as a text. Anything else leaves
    // value null, which selects hex below.
    if (p.isSet()) {
        value = json::array();
        for (ObjectId id : p.slots) value.push_back(refToJson(b, id));
    } else if (isPlainText(p)) {
        value = toFileText(p.text());
    }
    // The bare form is used only when nothing else must be said: not dynamic, default security,
    // and a set or a text. A set qualifies even when it is empty.
    const bool plain =
        !(p.flags & emu::Property::DYNAMIC) && p.security == defaultSecurity(p.name) && (p.isSet() || !value.is_null());
    if (plain) return value;
    json out = json::object();
    if (p.isSet()) {
        out["members"] = value;
    } else if (!value.is_null()) {
        out["value"] = value;
    } else {
        std::string h;
        // Two upper-case digits per byte, as readProperty's hex expects.
        for (std::uint8_t byte : p.bytes) h += hex(byte, 2);
        out["hex"] = h;
    }
    if (p.flags & emu::Property::DYNAMIC) out["dynamic"] = true;
    // Written as "0x" text, which number() reads.
    if (p.security != defaultSecurity(p.name)) out["security"] = "0x" + hex(p.security, 2);
    return out;
}

json serverToJson(const Server& s) {
    json j = json::object();
    j["name"] = toFileText(s.name);
    // The minor number is padded to two digits: 3.12 gives "3.12", and minor 2 gives "3.02", which
    // reads back as minor 2.
    j["version"] = std::to_string(s.major) + "." + (s.minor < 10 ? "0" : "") + std::to_string(s.minor);
    if (s.revision) j["revision"] = s.revision;
    if (!s.tree.empty()) j["tree"] = toFileText(s.tree);
    j["maxConnections"] = s.maxConnections;
    j["peakConnections"] = s.peakConnections;
    j["sftLevel"] = s.sftLevel;
    j["ttsLevel"] = s.ttsLevel;
    // Written as "0x" text; num() on the reading side accepts it.
    j["serialNumber"] = "0x" + hex(s.serialNumber, 8);
    j["applicationNumber"] = s.applicationNumber;
    j["loginsEnabled"] = s.loginsEnabled;
    j["clockOffset"] = s.clockOffset;
    json stats = json::object();
    if (!s.serverStats.empty()) stats["server"] = statsToJson(s.serverStats, records::SERVER_INFO);
    if (!s.cacheStats.empty()) stats["cache"] = statsToJson(s.cacheStats, records::CACHE_INFO);
    if (!s.fileSystemStats.empty()) stats["fileSystem"] = statsToJson(s.fileSystemStats, records::FILE_SYSTEM_STATS);
    if (!s.diskCacheStats.empty()) stats["diskCache"] = statsToJson(s.diskCacheStats, records::DISK_CACHE_STATS);
    if (!stats.empty()) j["statistics"] = stats;

    json vols = json::array();
    for (const Volume& v : s.volumes) {
        json vj = {{"number", v.number}, {"name", toFileText(v.name)}};
        // Values equal to the reader's defaults are left out: a block size of 4096 here.
        if (v.blockSize != 4096) vj["blockSize"] = v.blockSize;
        vj["totalBlocks"] = v.totalBlocks;
        vj["freeBlocks"] = v.freeBlocks;
        vj["dirEntries"] = v.dirEntries;
        vj["freeDirEntries"] = v.freeDirEntries;
        if (v.removable) vj["removable"] = true;
        // Written only when false.
        if (!v.mounted) vj["mounted"] = false;
        if (!v.trustees.empty()) {
            json ts = json::array();
            for (const Trustee& t : v.trustees)
                ts.push_back({{"path", toFileText(t.path)},
                              {"object", refToJson(s.bindery, t.object)},
                              {"rights", rightsText(t.rights)}});
            vj["trustees"] = ts;
        }
        // Shared by files and deleted entries, so both leave out the same defaults.
        const auto entryJson = [&](const FileEntry& e) {
            json fj = {{"path", toFileText(e.path)}};
            if (e.attributes) fj["attributes"] = attributesText(e.attributes);
            if (e.owner) fj["owner"] = refToJson(s.bindery, e.owner);
            // What import would fill in by itself is left out: dates that equal the update, an updater that is
            // the owner; an access at midnight is the date NetWare keeps of it.
            if (e.created.toSeconds() != e.updated.toSeconds()) fj["created"] = e.created.text();
            if (e.accessed.toSeconds() != e.updated.toSeconds()) {
                const bool dateOnly = e.accessed.hour == 0 && e.accessed.minute == 0 && e.accessed.second == 0;
                fj["accessed"] = dateOnly ? e.accessed.text().substr(0, 10) : e.accessed.text();
            }
            fj["updated"] = e.updated.text();
            if (e.updater && e.updater != e.owner) fj["updater"] = refToJson(s.bindery, e.updater);
            if (e.archived) fj["archived"] = e.archived->text();
            if (e.archiver) fj["archiver"] = refToJson(s.bindery, e.archiver);
            // 0x1FF is all nine rights, SRWOCEMFA, which the writer does not spell out.
            if (e.rights != 0x1FF) fj["rights"] = rightsText(e.rights);
            return fj;
        };
        if (!v.files.empty()) {
            json fs = json::array();
            for (const FileEntry& e : v.files) fs.push_back(entryJson(e));
            vj["files"] = fs;
        }
        if (!v.restrictions.empty()) {
            json rs = json::array();
            for (const auto& [object, blocks] : v.restrictions)
                rs.push_back({{"object", refToJson(s.bindery, object)}, {"blocks", blocks}});
            vj["restrictions"] = rs;
        }
        if (!v.deleted.empty()) {
            json ds = json::array();
            for (const DeletedEntry& d : v.deleted) {
                json dj = entryJson(d.entry);
                if (d.nameSpace) dj["nameSpace"] = d.nameSpace;
                dj["deleted"] = d.deleted.text();
                dj["deletor"] = refToJson(s.bindery, d.deletor);
                // Bytes that read as text are written as text; anything else as hex.
                const bool readable = std::all_of(d.data.begin(), d.data.end(), [](std::uint8_t b) {
                    return (b >= 0x20 && b != 0x7F) || b == '\n' || b == '\r' || b == '\t';
                });
                if (readable) {
                    dj["text"] = toFileText(std::string(d.data.begin(), d.data.end()));
                } else {
                    std::string h;
                    for (std::uint8_t byte : d.data) h += hex(byte, 2);
                    dj["hex"] = h;
                }
                ds.push_back(dj);
            }
            vj["deleted"] = ds;
        }
        vols.push_back(vj);
    }
    j["volumes"] = vols;

    json objs = json::array();
    for (const auto& [id, o] : s.bindery.objects()) {
        // IDs are always written in "0x" form, whatever the name.
        json oj = {{"id", "0x" + hex(id, 8)}, {"name", toFileText(o.name)}, {"type", typeToJson(o.type)}};
        if (o.flags & 1) oj["dynamic"] = true;
        // 0x31 is readBindery's default, so it is left out.
        if (o.security != 0x31) oj["security"] = "0x" + hex(o.security, 2);
        // Only the hash is held, so passwords always come out as passwordHash.
        if (o.password) oj["passwordHash"] = toFileText(*o.password);
        if (!o.properties.empty()) {
            json props = json::object();
            // Property names are converted like every other text.
            for (const auto& [pname, p] : o.properties) props[toFileText(pname)] = propertyToJson(s.bindery, p);
            oj["properties"] = props;
        }
        objs.push_back(oj);
    }
    j["bindery"] = objs;

    if (!s.queues.empty()) {
        json qs = json::array();
        for (const auto& [qid, q] : s.queues) {
            json jobs = json::array();
            for (const QueueJob& job : q.jobs) {
                json jj = {{"number", job.number},
                           {"client", refToJson(s.bindery, job.client)},
                           {"station", job.clientStation},
                           {"entered", job.entered.text()}};
                // A target server is written only when the ID does not have all its bits set.
                if (job.targetServer != 0xFFFFFFFF) jj["targetServer"] = refToJson(s.bindery, job.targetServer);
                if (job.executeAt) jj["executeAt"] = job.executeAt->text();
                if (job.jobType) jj["jobType"] = job.jobType;
                jj["control"] = job.control;
                if (!job.fileName.empty()) jj["fileName"] = toFileText(job.fileName);
                if (!job.description.empty()) jj["description"] = toFileText(job.description);
                if (job.servicingServer) jj["servicingServer"] = refToJson(s.bindery, job.servicingServer);
                if (!job.formName.empty()) jj["formName"] = toFileText(job.formName);
                if (job.copies != 1) jj["copies"] = job.copies;
                if (!job.dataFile.empty()) jj["data"] = toFileText(job.dataFile);
                jobs.push_back(jj);
            }
            // The map key qid is the queue's object ID, written as a reference.
            qs.push_back({{"queue", refToJson(s.bindery, qid)}, {"nextJobNumber", q.nextJobNumber}, {"jobs", jobs}});
        }
        j["queues"] = qs;
    }

    json conns = json::array();
    for (const auto& [number, c] : s.connections) {
        json cj = {{"number", number}};
        if (c.object) cj["object"] = refToJson(s.bindery, c.object);
        // The network as eight digits and the node as twelve, without "0x", as network() and
        // node() read them.
        cj["network"] = hex(c.station.network, 8);
        std::string n;
        for (std::uint8_t b : c.station.node) n += hex(b, 2);
        cj["node"] = n;
        if (c.station.socket != 0x4003) cj["socket"] = "0x" + hex(c.station.socket, 4);
        cj["login"] = c.loginTime.text();
        // Indexed by the mode's value, which is why BROADCAST_NAMES must follow the enumeration.
        cj["broadcasts"] = BROADCAST_NAMES[static_cast<int>(c.broadcastMode)];
        if (c.message) cj["message"] = toFileText(*c.message);
        if (c.bytesRead) cj["bytesRead"] = c.bytesRead;
        if (c.bytesWritten) cj["bytesWritten"] = c.bytesWritten;
        if (c.requests) cj["requests"] = c.requests;
        if (c.openFiles) cj["openFiles"] = c.openFiles;
        if (c.locks) cj["locks"] = c.locks;
        if (c.projected) cj["projected"] = c.projected;
        json files = json::array();
        // Open files live in one server list. Each connection takes those with its number, in list
        // order, so the list is scanned once per connection.
        for (const OpenFile& f : s.openFiles) {
            if (f.connection != number) continue;
            std::string access;
            // Bits 0 to 3 become r, w, R, W, the reverse of readOpenFiles.
            for (std::size_t bit = 0; bit < 4; ++bit)
                if (f.access & (1u << bit)) access += "rwRW"[bit];
            json fj = {{"path", toFileText(f.path)}, {"access", access}};
            if (f.lockType) fj["lockType"] = f.lockType;
            if (f.task) fj["task"] = f.task;
            files.push_back(fj);
        }
        if (!files.empty()) cj["files"] = files;
        conns.push_back(cj);
    }
    j["connections"] = conns;

    json con = json::array();
    for (const ConsoleMessage& m : s.console) {
        // The connection number is always written, 0 included.
        json mj = {{"time", m.time.text()}, {"connection", m.fromConnection}};
        if (!m.from.empty()) mj["from"] = toFileText(m.from);
        mj["text"] = toFileText(m.text);
        con.push_back(mj);
    }
    j["console"] = con;

    if (!s.nlms.empty()) {
        json ns = json::array();
        for (const Nlm& n : s.nlms) {
            json nj = {{"id", n.id}, {"file", toFileText(n.fileName)}};
            if (!n.name.empty()) nj["name"] = toFileText(n.name);
            // Always three numbers: a version read as "4.10" comes back as "4.10.0".
            nj["version"] = std::to_string(n.major) + "." + std::to_string(n.minor) + "." + std::to_string(n.revision);
            // Only the date is written, so a release time of day is lost. dateTime reads the date
            // back as midnight.
            nj["released"] = n.released.text().substr(0, 10);
            if (!n.notice.empty()) nj["notice"] = toFileText(n.notice);
            ns.push_back(nj);
        }
        j["nlms"] = ns;
    }
    if (!s.parameters.empty()) {
        json ps = json::object();
        // Every value is written as text, including those read as integers.
        for (const auto& [k, v] : s.parameters) ps[toFileText(k)] = toFileText(v);
        j["parameters"] = ps;
    }
    if (s.down) j["down"] = true;
    if (s.intruderDetection)
        j["intruderDetection"] = {{"attempts", s.intruderDetection->first},
                                  {"lockMinutes", s.intruderDetection->second}};
    return j;
}

json networkToJson(const Network& net) {
    json j = json::object();
    // 1 is the only format Network::read accepts.
    j["format"] = 1;
    const Workstation& ws = net.workstation;
    json wj = json::object();
    wj["network"] = hex(ws.address.network, 8);
    std::string n;
    for (std::uint8_t b : ws.address.node) n += hex(b, 2);
    wj["node"] = n;
    if (ws.address.socket != 0x4003) wj["socket"] = "0x" + hex(ws.address.socket, 4);
    wj["maxConnections"] = ws.maxConnections;
    wj["errorMode"] = ws.errorMode;
    // Left out when it is the default, which codePageOf then returns.
    if (ws.codePage != codepage::DEFAULT) wj["codePage"] = ws.codePage;
    // Always written, 0 meaning no primary connection.
    wj["primary"] = ws.primary;
    if (!ws.preferredServer.empty()) wj["preferredServer"] = toFileText(ws.preferredServer);
    json cs = json::array();
    for (const auto& [h, c] : ws.connections) {
        json cj = {{"handle", h}, {"server", toFileText(c.server)}, {"number", c.number}};
        // Written only when false.
        if (!c.licensed) cj["licensed"] = false;
        cs.push_back(cj);
    }
    wj["connections"] = cs;
    json ds = json::object();
    for (const auto& [letter, d] : ws.drives)
        ds[std::string(1, letter)] = {{"handle", d.handle}, {"path", toFileText(d.path)}};
    wj["drives"] = ds;
    // Written only when not 'F'.
    if (ws.firstNetworkDrive != 'F') wj["firstNetworkDrive"] = std::string(1, ws.firstNetworkDrive);
    if (!ws.localDrives.empty()) {
        json ls = json::object();
        // Each status is mapped back to the kind with the same bits. A status that matches no kind
        // is not written.
        for (const auto& [letter, status] : ws.localDrives)
            for (const auto& [kind, bits] : LOCAL_DRIVE_KINDS)
                if (status == bits) ls[std::string(1, letter)] = std::string(kind);
        wj["localDrives"] = ls;
    }
    j["workstation"] = wj;

    json servers = json::array();
    // One entry per server, in the order of net.servers.
    for (const auto& [name, s] : net.servers) servers.push_back(serverToJson(s));
    j["servers"] = servers;

    json trees = json::array();
    for (const NdsTree& t : net.trees) {
        json os = json::array();
        for (const auto& [key, o] : t.objects) {
            json oj = {{"dn", toFileText(o.dn)}, {"class", toFileText(o.objectClass)}};
            if (o.id) oj["id"] = "0x" + hex(*o.id, 8);
            if (o.password) oj["passwordHash"] = toFileText(*o.password);
            if (!o.attributes.empty()) {
                json as = json::object();
                for (const auto& [aname, values] : o.attributes) {
                    json vs = json::array();
                    for (const std::string& v : values) vs.push_back(toFileText(v));
                    as[toFileText(aname)] = vs;
                }
                oj["attributes"] = as;
            }
            os.push_back(oj);
        }
        // A tree with no objects is still written, with an empty list.
        trees.push_back({{"name", toFileText(t.name)}, {"objects", os}});
    }
    j["trees"] = trees;
    return j;
}

// A value on one line, with a space after ":" and ",".
std::string flat(const json& j) {
    // Keys and scalars go through dump, so quoting and escaping follow JSON. Members are separated
    // by ", " and keys by ": ", as in {"a": 1, "b": [2, 3]}.
    if (j.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& item : j.items()) {
            if (!first) out += ", ";
            first = false;
            out += json(item.key()).dump() + ": " + flat(item.value());
        }
        return out + "}";
    }
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + flat(j[i]);
        return out + "]";
    }
    return j.dump();
}

// Short values stay on one line; longer ones open up one level at a time; long lists of plain values are
// filled line by line.
void pretty(std::string& out, const json& j, int indent) {
    // The line length that decides when a value is opened up.
    constexpr std::size_t WIDTH = 118;
    const std::string one = flat(j);
    // One line when the flat form fits from the current indent, and always for a scalar or an
    // empty container, however long.
    if (indent + one.size() <= WIDTH || !(j.is_object() || j.is_array()) || j.empty()) {
        out += one;
        return;
    }
    const std::string pad(static_cast<std::size_t>(indent) + 2, ' ');
    // A list of scalars is filled: items, each with its comma, are packed onto lines of the inner
    // indent. A new line starts only when the next item would pass WIDTH, and the first item of a
    // line is always placed, even when it is longer than WIDTH.
    if (j.is_array() && std::none_of(j.begin(), j.end(), [](const json& e) { return e.is_structured(); })) {
        out += "[\n" + pad;
        std::size_t col = pad.size();
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string item = flat(j[i]) + (i + 1 < j.size() ? "," : "");
            // col > pad.size() means the line already holds an item, so either a break or one
            // space comes first.
            if (col > pad.size() && col + 1 + item.size() > WIDTH) {
                out += "\n" + pad;
                col = pad.size();
            } else if (col > pad.size()) {
                out += ' ';
                ++col;
            }
            out += item;
            col += item.size();
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
        return;
    }
    // Otherwise each member or element goes on its own line, two spaces deeper, and is laid out by
    // the same rules.
    out += j.is_object() ? "{\n" : "[\n";
    std::size_t i = 0;
    if (j.is_object()) {
        for (const auto& item : j.items()) {
            const std::string key = json(item.key()).dump() + ": ";
            out += pad + key;
            pretty(out, item.value(), indent + 2);
            out += ++i < j.size() ? ",\n" : "\n";
        }
    } else {
        for (const json& e : j) {
            out += pad;
            pretty(out, e, indent + 2);
            out += ++i < j.size() ? ",\n" : "\n";
        }
    }
    out += std::string(static_cast<std::size_t>(indent), ' ') + (j.is_object() ? "}" : "]");
}

}  // namespace

namespace {

// Reads the whole file, refusing what is not a plain file of reasonable size before reading a byte: a FIFO
// would block and a device would never end.
std::string readDescriptionFile(const std::filesystem::path& file) {
    // O_NONBLOCK makes opening a FIFO that has no writer return instead of waiting, and O_NOCTTY
    // keeps a terminal from becoming the controlling terminal. Nothing is read until fstat has
    // been checked.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw LoadError(file.string() + ": cannot open: " + std::strerror(errno));
    struct stat st {};
    std::string text;
    try {
        if (::fstat(fd, &st) != 0) throw LoadError(file.string() + ": cannot read: " + std::strerror(errno));
        // fstat runs on the descriptor just opened, so the tests apply to that very file, whatever
        // the path names by then.
        if (!S_ISREG(st.st_mode)) throw LoadError(file.string() + ": not a regular file");
        // The size cap comes before the string is sized, so an oversized file allocates nothing.
        if (static_cast<std::uintmax_t>(st.st_size) > MAX_DESCRIPTION_SIZE)
            throw LoadError(file.string() + ": larger than " + std::to_string(MAX_DESCRIPTION_SIZE >> 20) +
                            " MiB, the most a description may hold");
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            // A read cut short by a signal is retried. A return of 0 ends the loop early when the
            // file is shorter than fstat said, and the resize keeps only what was read.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw LoadError(file.string() + ": cannot read: " + std::strerror(errno));
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
    } catch (...) {
        ::close(fd);
        // The descriptor is closed on every exit, normal or by exception.
        throw;
    }
    ::close(fd);
    return text;
}

// Parses JSON, refusing an object that holds a key twice: the second would silently win.
json parseWithoutDuplicates(const std::string& text) {
    // One frame per open object or list. An object keeps the keys seen so far and its current key;
    // a list keeps the index of its next element.
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;        // the object's current key
        std::size_t index = 0;  // the array's next index
    };
    std::vector<Frame> stack;
    std::string duplicate;
    // Where the object on top of the stack is: servers[0].bindery[2].
    auto path = [&] {
        std::string out;
        // The path is built from every frame below the top one. An object adds its current key,
        // and a list adds index - 1, since its index has already moved past the element now open.
        // A second "name" inside servers[0].bindery[2] gives "servers[0].bindery[2]: the key
        // "name" is given twice".
        for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
            if (stack[i].object)
                out += (out.empty() ? "" : ".") + stack[i].key;
            else
                out += "[" + std::to_string(stack[i].index - 1) + "]";
        }
        return out;
    };
    auto element = [&] {
        // Every value, object or list that begins inside a list moves that list's index on.
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
    };
    const json::parser_callback_t callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                element();
                stack.push_back({true, {}, {}, 0});
                break;
            case json::parse_event_t::array_start:
                element();
                stack.push_back({false, {}, {}, 0});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The guard keeps an end event from popping an empty stack.
                if (!stack.empty()) stack.pop_back();
                break;
            case json::parse_event_t::key: {
                Frame& f = stack.back();
                f.key = parsed.get<std::string>();
                // Only the first duplicate is recorded. Parsing goes on, so a syntax error further
                // on is thrown by parse before the duplicate is reported.
                if (!f.keys.insert(f.key).second && duplicate.empty()) {
                    duplicate = path();
                    duplicate = (duplicate.empty() ? "" : duplicate + ": ") + "the key \"" + f.key + "\" is given twice";
                }
                break;
            }
            case json::parse_event_t::value:
                element();
                break;
        }
        // Returning true keeps every value in the parsed result.
        return true;
    };
    json j = json::parse(text, callback);
    if (!duplicate.empty()) throw LoadError(duplicate);
    return j;
}

}  // namespace

Network Network::read(const std::filesystem::path& file) {
    // Reads the whole file, parses it while refusing duplicate keys, reads servers, then trees,
    // checks the servers' tree names, and reads the workstation last. Every error comes out as a
    // LoadError starting with the file name.
    const std::string text = readDescriptionFile(file);
    json j;
    try {
        j = parseWithoutDuplicates(text);
    } catch (const json::exception& e) {
        // A syntax error or a number beyond what the parser holds (1e999). The parser quotes what it read
        // last, which may be a password: only where and what is said.
        std::string what = e.what();
        // The parser quotes what it read last, which may be a password, so that part is cut off
        // and only the place and the kind of fault remain.
        if (const std::size_t quote = what.find("; last read"); quote != std::string::npos) what.erase(quote);
        throw LoadError(file.string() + ": " + what);
    } catch (const LoadError& e) {
        throw LoadError(file.string() + ": " + e.what());
    }
    Network net;
    try {
        requireObject(j, "");
        onlyKeys(j, {"format", "workstation", "servers", "trees"}, "");
        // The page is set before any text is read and stays set until the read ends, error or not.
        const PageScope page(codePageOf(j));
        // format may be left out; when given it must be 1.
        if (const json* f = optional(j, "format"); f && number(*f, "format", 0xFFFF) != 1)
            fail("format", "this client reads format 1");
        if (const json* servers = optional(j, "servers")) {
            requireArray(*servers, "servers");
            for (std::size_t i = 0; i < servers->size(); ++i)
                readServer(net, (*servers)[i], "servers[" + std::to_string(i) + "]");
        }
        if (const json* trees = optional(j, "trees")) {
            requireArray(*trees, "trees");
            for (std::size_t i = 0; i < trees->size(); ++i)
                readTree(net, (*trees)[i], "trees[" + std::to_string(i) + "]");
        }
        // Checked once every tree exists, because servers come before trees in the read.
        for (const auto& [sname, s] : net.servers)
            if (!s.tree.empty() && !net.tree(s.tree)) fail("servers[" + sname + "].tree", "no tree named " + s.tree);
        // Read last and required, because its connections and drives refer to the servers'
        // connections.
        readWorkstation(net, member(j, "workstation", ""));
    } catch (const LoadError& e) {
        throw LoadError(file.string() + ": " + e.what());
    } catch (const json::exception& e) {
        throw LoadError(file.string() + ": " + e.what());
    }
    return net;
}

std::string Network::write() const {
    // Texts are converted with the workstation's page, the one the read used, so every network
    // byte comes back out as the same character.
    const PageScope page(workstation.codePage);
    std::string text;
    pretty(text, networkToJson(*this), 0);
    text += '\n';
    return text;
}

}  // namespace emu::desc
