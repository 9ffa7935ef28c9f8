/*
 * Parses directory names into a Dn, a list of typed parts with the object's own part first and the
 * topmost part last, and formats them back, either in full, without types, upper-cased as a key,
 * or shortened against a context. resolve reads names relative to a context through splitParts,
 * and format with escaped writes them so that resolve can read them again. Attribute values move
 * between three forms chosen by a syntax number: the text a caller gives (parseValue), the stored
 * Value, and the client's buffer layout (clientSize, toClient, fromClient). ACL values are handed
 * to the ACL functions.
 */
#include "model/nds.h"

#include <algorithm>
#include <cstring>

#include "model/nds_objects.h"
#include "model/types.h"

namespace emu::nds {

namespace {

bool sameText(std::string_view a, std::string_view b) { return equalsIgnoreCase(a, b); }

// Values compare ignoring case; when either part has no type, the types are not compared.
bool samePart(const Rdn& a, const Rdn& b) {
    return sameText(a.value, b.value) && (a.type.empty() || b.type.empty() || sameText(a.type, b.type));
}

// The parts of a name between its leading and trailing dots; a backslash keeps the next character.
NWDSCCODE splitParts(std::string_view text, Dn& parts) {
    std::string current;
    std::vector<std::string> raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Control characters anywhere in a name make it illegal rather than merely invalid.
        if (static_cast<unsigned char>(c) < 0x20) return ndserr::ILLEGAL_DS_NAME;
        if (c == '\\') {
            // A backslash at the very end has nothing to keep, so the name is invalid.
            if (++i == text.size()) return ndserr::INVALID_DS_NAME;
            // The first pass keeps the backslash so that the second pass can tell an escaped '='
            // from the type separator; for example "a\.b.c" splits into "a\.b" and "c".
            current += '\\';
            current += text[i];
        } else if (c == '.') {
            raw.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is pushed even when empty, so "a..b" or a name ending in "." produces an empty
    // part, which is rejected below.
    raw.push_back(current);
    for (const std::string& part : raw) {
        Rdn rdn;
        std::string* into = &rdn.value;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\\') {
                *into += part[++i];
            } else if (part[i] == '=' && into == &rdn.value && rdn.type.empty()) {
                rdn.type = rdn.value;
                rdn.value.clear();
                if (rdn.type.empty()) return ndserr::INVALID_DS_NAME;
            } else {
                *into += part[i];
            }
        }
        // A part such as "CN=" that has a type but no value is invalid.
        if (rdn.value.empty()) return ndserr::INVALID_DS_NAME;
        parts.push_back(std::move(rdn));
    }
    return 0;
}

// The inverse of splitParts for one value: '.', '=' and '\' each get a backslash, so "a.b" becomes
// "a\.b".
std::string escaped(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '.' || c == '=' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

struct SchemaRow {
    std::string_view name;
    nuint32 syntax;
};

// The attributes the emulated directory knows a syntax for; every other one is case-ignoring text.
constexpr SchemaRow schema[] = {
    {"Aliased Object Name", 1}, {"Default Queue", 1},     {"Equivalent To Me", 1},   {"Group Membership", 1},
    {"Host Device", 1},         {"Host Server", 1},       {"Member", 1},             {"Operator", 1},
    {"Owner", 1},               {"Profile", 1},           {"Resource", 1},           {"Role Occupant", 1},
    {"Security Equals", 1},     {"See Also", 1},          {"Server", 1},             {"User", 1},
    {"Volume", 1},              {"Device", 1},            {"Print Server", 25},      {"Printer", 25},
    {"Queue", 25},              {"Bindery Type", 5},      {"Page Description Language", 4},
    {"Serial Number", 4},       {"Allow Unlimited Credit", 7}, {"Detect Intruder", 7}, {"Locked By Intruder", 7},
    {"Lockout After Detection", 7}, {"Login Disabled", 7}, {"Password Allow Change", 7}, {"Password Required", 7},
    {"Password Unique Required", 7}, {"GID", 8},          {"UID", 8},                {"Login Grace Limit", 8},
    {"Login Intruder Limit", 8}, {"Login Maximum Simultaneous", 8}, {"Memory", 8},   {"Minimum Account Balance", 8},
    {"Password Minimum Length", 8}, {"Security Flags", 8}, {"Status", 8},           {"Supported Connections", 8},
    {"Convergence", 8},         {"Account Balance", 22},  {"Login Grace Remaining", 22}, {"Login Intruder Attempts", 22},
    {"Revision", 22},           {"Telephone Number", 10}, {"Facsimile Telephone Number", 11},
    {"Network Address", 12},    {"EMail Address", 14},    {"Home Directory", 15},    {"Path", 15},
    {"Messaging Database Location", 15}, {"Object Class", 20}, {"Login Script", 21}, {"Print Job Configuration", 21},
    {"Printer Control", 21},    {"Type Creator Map", 21}, {"Last Login Time", 24},   {"Login Expiration Time", 24},
    {"Login Intruder Reset Time", 24}, {"Login Time", 24}, {"Password Expiration Time", 24},
    {"Low Convergence Reset Time", 24}, {"Password Expiration Interval", 27}, {"Intruder Attempt Reset Interval", 27},
    {"Intruder Lockout Reset Interval", 27}, {"ACL", 17}, {"Inherited ACL", 17},
};

// Syntaxes whose values toClient writes as a single terminated string.
bool isText(nuint32 syntax) {
    switch (syntax) {
        case 1: case 2: case 3: case 4: case 5: case 10: case 20: return true;
        default: return false;
    }
}

// Syntaxes held in Value::number and exchanged with the client as four bytes.
bool isNumber(nuint32 syntax) { return syntax == 8 || syntax == 22 || syntax == 24 || syntax == 27; }

constexpr nuint32 ACL_SYNTAX = 17;

}  // namespace

// "[Root]" gives the empty Dn and an empty name gives the context. A leading dot makes the name
// absolute, so the context is not appended. Each trailing dot climbs one level by dropping one
// leading part of the context: "Bob." with the context Sales.Acme gives Bob.Acme. An absolute name
// with trailing dots, or more dots than the context has parts, is invalid.
NWDSCCODE resolve(std::string_view name, const Dn& context, Dn& out) {
    out.clear();
    if (sameText(name, "[Root]")) return 0;
    if (name.empty()) {
        out = context;
        return 0;
    }
    const bool absolute = name.front() == '.';
    if (absolute) name.remove_prefix(1);
    std::size_t up = 0;
    // A trailing dot is the name's unless a backslash keeps it.
    while (!name.empty() && name.back() == '.' && !(name.size() >= 2 && name[name.size() - 2] == '\\')) {
        name.remove_suffix(1);
        ++up;
    }
    if (name.empty() || (absolute && up > 0)) return ndserr::INVALID_DS_NAME;
    Dn parts;
    if (const NWDSCCODE code = splitParts(name, parts); code != 0) return code;
    // This is checked only after parsing, so a malformed name reports the parse error first.
    if (up > context.size()) return ndserr::INVALID_DS_NAME;
    out = std::move(parts);
    if (!absolute) out.insert(out.end(), context.begin() + static_cast<std::ptrdiff_t>(up), context.end());
    // The limit is measured on the typed form, so a name can fail here only once its types are
    // written out.
    if (format(out, false).size() > ndsrec::MAX_DN_CHARS) return ndserr::INVALID_DS_NAME;
    return 0;
}

// Stored names are read as absolute with an empty context. Every part must carry a type, and an
// empty or root name is refused.
std::optional<Dn> parseStored(std::string_view dn) {
    Dn out;
    if (resolve("." + std::string(dn), {}, out) != 0 || out.empty()) return std::nullopt;
    for (const Rdn& part : out)
        if (part.type.empty()) return std::nullopt;
    return out;
}

// Untyped parts get types from their position: the top part gets O, the own part CN, and the parts
// between get OU. "Bob.Sales.Acme" becomes CN=Bob.OU=Sales.O=Acme. A one-part name gets O, because
// the top test comes first.
void defaultTypes(Dn& dn) {
    for (std::size_t i = 0; i < dn.size(); ++i) {
        if (!dn[i].type.empty()) continue;
        dn[i].type = i + 1 == dn.size() ? "O" : i == 0 ? "CN" : "OU";
    }
}

// Values are escaped so that resolve reads the result back. When typeless is false, untyped parts
// are still written without a type.
std::string format(const Dn& dn, bool typeless) {
    if (dn.empty()) return "[Root]";
    std::string out;
    for (const Rdn& part : dn) {
        if (!out.empty()) out += '.';
        if (!typeless && !part.type.empty()) out += part.type + "=";
        out += escaped(part.value);
    }
    return out;
}

// The typeless name in upper case, used to compare names regardless of types and case. The root's
// key is the empty string, not "[Root]".
std::string key(const Dn& dn) { return dn.empty() ? std::string() : upper(format(dn, true)); }

// Drops the object's own part; the parent of the root is the root.
Dn parent(const Dn& dn) { return dn.empty() ? Dn{} : Dn(dn.begin() + 1, dn.end()); }

// Counts the parts shared from the top down, then writes the unshared head followed by one dot for
// each context part it does not share. With CN=Bob.OU=Sales.O=Acme in OU=HR.O=Acme, one part is
// shared and the result is "Bob.Sales.", which resolve turns back into Bob.Sales.Acme. With no
// shared part, or a name that lies wholly inside the context's path, the absolute form with a
// leading dot is used instead.
std::string abbreviate(const Dn& name, const Dn& context, bool typeless) {
    std::size_t common = 0;
    while (common < name.size() && common < context.size() &&
           samePart(name[name.size() - 1 - common], context[context.size() - 1 - common]))
        ++common;
    const Dn head(name.begin(), name.end() - static_cast<std::ptrdiff_t>(common));
    if (context.empty()) return format(name, typeless);
    if (common == 0 || head.empty()) return "." + format(name, typeless);
    return format(head, typeless) + std::string(context.size() - common, '.');
}

// Works on the text without parsing it. In each part, everything before the first unescaped '=' is
// dropped, and escapes are copied as they are: "CN=Bob.OU=Sales" becomes "Bob.Sales".
std::string removeTypes(std::string_view name) {
    std::string out;
    std::size_t partStart = 0;
    bool typed = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\' && i + 1 < name.size()) {
            out += c;
            out += name[++i];
        } else if (c == '.') {
            out += c;
            partStart = out.size();
            typed = false;
        } else if (c == '=' && !typed) {
            out.erase(partStart);
            typed = true;
        } else {
            out += c;
        }
    }
    return out;
}

// Names must have the same number of parts, and an untyped part agrees with a part of any type.
bool typesAgree(const Dn& name, const Dn& stored) {
    if (name.size() != stored.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!samePart(name[i], stored[i])) return false;
    return true;
}

// A linear, case-ignoring search of the table. Attributes that are not in it get syntax 3.
nuint32 syntaxOf(std::string_view attribute) {
    for (const SchemaRow& row : schema)
        if (sameText(row.name, attribute)) return row.syntax;
    return 3;
}

std::optional<Value> parseValue(nuint32 syntax, std::string_view text) {
    Value v;
    // ACL text goes through parseAcl and aclText, so the stored form is canonical:
    // "0x1F#Subtree#X#Y" is stored as "31#subtree#X#Y".
    if (syntax == ACL_SYNTAX) {
        const auto acl = parseAcl(text);
        if (!acl) return std::nullopt;
        v.text = aclText(*acl);
        return v;
    }
    // Digits are accepted only as 1 to 3 characters with a value no greater than 255, so both
    // "256" and "0007" are refused.
    if (syntax == 7) {
        // A boolean is one byte: true and false, or the byte's number when a program wrote another one.
        if (sameText(text, "true")) v.number = 1;
        else if (sameText(text, "false")) v.number = 0;
        else if (text.size() >= 1 && text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                 std::stoi(std::string(text)) <= 255)
            v.number = static_cast<std::uint32_t>(std::stoi(std::string(text)));
        else return std::nullopt;
        return v;
    }
    if (isNumber(syntax)) {
        // A time value is first tried as a date and falls back to a plain number when
        // DateTime::parse fails.
        if (syntax == 24) {
            if (const auto t = DateTime::parse(text)) {
                v.number = static_cast<std::uint32_t>(t->toSeconds());
                return v;
            }
        }
        try {
            std::size_t used = 0;
            // Base 0 accepts "0x10" as hex and "010" as octal. The whole text must be consumed,
            // and negative values wrap, so "-1" is stored as 0xFFFFFFFF. Empty or non-numeric text
            // throws and yields nullopt.
            const long long n = std::stoll(std::string(text), &used, 0);
            if (used != text.size() || n < -2147483648LL || n > 0xFFFFFFFFLL) return std::nullopt;
            v.number = static_cast<std::uint32_t>(n);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return v;
    }
    // An optional "n|" prefix gives the number, then the text is split at the first colon:
    // "4|SYS:PUBLIC" gives number 4, text "SYS" and path "PUBLIC". Text with no colon is refused.
    if (syntax == 15) {
        const std::size_t bar = text.find('|');
        if (bar != std::string_view::npos) {
            try {
                v.number = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(0, bar))));
            } catch (const std::exception&) {
                return std::nullopt;
            }
            text.remove_prefix(bar + 1);
        }
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        v.text = std::string(text.substr(0, colon));
        v.path = std::string(text.substr(colon + 1));
        return v;
    }
    v.text = std::string(text);
    return v;
}

// Must equal the bytes toClient writes. A syntax-15 value is a Path_T record followed by its two
// terminated strings: volume "SYS" and path "PUBLIC" take sizeof(Path_T)+4+7.
nuint32 clientSize(nuint32 syntax, const Value& value) {
    if (syntax == ACL_SYNTAX) return aclClientSize(value);
    if (syntax == 7) return 1;
    if (isNumber(syntax)) return 4;
    if (syntax == 15) return static_cast<nuint32>(sizeof(Path_T) + value.text.size() + 1 + value.path.size() + 1);
    return static_cast<nuint32>(value.text.size() + 1);
}

// out must hold clientSize bytes. For syntax 15 the record's pointers point at the strings placed
// after it in the same buffer, so the buffer has to stay in place while the client reads it.
bool toClient(nuint32 syntax, const Value& value, void* out) {
    auto* bytes = static_cast<unsigned char*>(out);
    if (syntax == ACL_SYNTAX) return aclToClient(value, out);
    if (syntax == 7) {
        bytes[0] = static_cast<unsigned char>(value.number);
    } else if (isNumber(syntax)) {
        std::memcpy(bytes, &value.number, 4);
    } else if (syntax == 15) {
        char* volume = reinterpret_cast<char*>(bytes + sizeof(Path_T));
        char* path = volume + value.text.size() + 1;
        std::memcpy(volume, value.text.c_str(), value.text.size() + 1);
        std::memcpy(path, value.path.c_str(), value.path.size() + 1);
        const Path_T record{value.number, volume, path};
        std::memcpy(bytes, &record, sizeof record);
    } else if (isText(syntax) || syntax == 21 || syntax == 25 || syntax == 6 || syntax == 14) {
        std::memcpy(bytes, value.text.c_str(), value.text.size() + 1);
    } else {
        return false;
    }
    return true;
}

// Strings are read at most MAX_DN_CHARS characters long, and a null string pointer inside a record
// gives empty text. Syntax 15 is handled before the limit test; any other syntax below
// SYNTAX_LIMIT except 0 is read as terminated text.
std::optional<Value> fromClient(nuint32 syntax, const void* in) {
    if (in == nullptr) return std::nullopt;
    if (syntax == ACL_SYNTAX) return aclFromClient(in);
    const auto* bytes = static_cast<const unsigned char*>(in);
    Value v;
    const auto text = [](const char* p) { return p ? std::string(p, ::strnlen(p, ndsrec::MAX_DN_CHARS)) : std::string(); };
    if (syntax == 7) {
        v.number = bytes[0];
    } else if (isNumber(syntax)) {
        std::memcpy(&v.number, bytes, 4);
    } else if (syntax == 15) {
        Path_T record;
        std::memcpy(&record, bytes, sizeof record);
        v.number = record.nameSpaceType;
        v.text = text(record.volumeName);
        v.path = text(record.path);
    } else if (syntax == 0 || syntax >= ndsrec::SYNTAX_LIMIT) {
        return std::nullopt;
    } else {
        v.text = text(static_cast<const char*>(in));
    }
    return v;
}

}  // namespace emu::nds
