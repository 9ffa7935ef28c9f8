// kavel nds show, get, set, add, remove, script: the values of an object's attributes, typed by their syntax,
// and its login script read and replaced through the directory's stream.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include <kavel/client/nds_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/platform/winapi.h>
#include <kavel/tools/Nwtools.h>

#include "nds.h"
#include "output.h"
#include "text.h"

using namespace kavel::rtl;

namespace cli::nds {

namespace {

// kObjectName bounds the NAME of every attribute command, and kTextValue bounds a text value after
// its conversion to the network code page.
constexpr std::size_t kObjectName = ndsrec::OBJECT_NAME_SIZE - 1;
constexpr std::size_t kTextValue = ndsrec::MAX_DN_CHARS;
// Applies to the volume and the path of a path value separately, after conversion.
constexpr std::size_t kPathPart = 127;
// Times are printed in the same layout that clientValue parses, so a value from get can be given
// back to set.
constexpr const char* kDateFormat = "yyyy-mm-dd hh:nn:ss";

// An unknown attribute name is a usage error raised before any directory call.
Nwnds::TNWDSAttrType attributeNamed(const std::string& text) {
    Nwnds::TNWDSAttrType attr{};
    if (!Nwnds::ndsAttrByName(text, attr)) throw UsageError("no such attribute: '" + text + "'");
    return attr;
}

// These three syntaxes travel as a single 32-bit integer, in both directions.
bool isNumber(TNWDSSynTypes syntax) {
    return syntax == SYN_INTEGER || syntax == SYN_COUNTER || syntax == SYN_INTERVAL;
}

// A path value read back: its texts lie in the value's own block, after the record.
std::string pathPart(const std::vector<std::uint8_t>& block, const char* at) {
    const auto* begin = reinterpret_cast<const char*>(block.data());
    const auto* end = begin + block.size();
    if (at == nullptr || at < begin + sizeof(Path_T) || at >= end) return {};
    return nwbuf::get(at, static_cast<std::size_t>(end - at));
}

// One value as the client gave it, as JSON of its kind: a boolean, a number, a date-time text, VOLUME:PATH
// or text (in the network's code page; the output converts it).
Json typedValue(TNWDSSynTypes syntax, const std::vector<std::uint8_t>& block) {
    if (syntax == SYN_BOOLEAN) return !block.empty() && block[0] == 1;
    if (isNumber(syntax) || syntax == SYN_TIME) {
        std::int32_t number = 0;
        std::memcpy(&number, block.data(), std::min(block.size(), sizeof number));
        if (syntax == SYN_TIME) return FormatDateTime(kDateFormat, Nwtools::NWDateToDelphiDate(number));
        return number;
    }
    if (syntax == SYN_PATH) {
        if (block.size() < sizeof(Path_T)) return nullptr;
        const auto record = nwbuf::readAt<Path_T>(block.data(), 0);
        const std::string text = pathPart(block, record.volumeName) + ":" + pathPart(block, record.path);
        return record.nameSpaceType == 0 ? text : std::to_string(record.nameSpaceType) + "|" + text;
    }
    return nwbuf::get(block.data(), block.size());
}

// What the user typed, in the client's form for the syntax. Paths keep their texts here, so the record's
// pointers stay good for as long as the value lives.
struct ClientValue {
    std::vector<std::uint8_t> bytes;
    std::string volume, path;
    Path_T record{};
    const void* data() const { return record.volumeName ? static_cast<const void*>(&record) : bytes.data(); }
};

// Number text goes through stoll with base 0, so "0x10" is 16. "12abc" is refused because only two
// characters were used. The range runs from INT32_MIN to UINT32_MAX, so 4294967295 is stored with
// the bit pattern of -1. For times, a date alone (3 fields) gives midnight, and a date with HH:MM
// (5 fields) has seconds 0. Any trailing character makes the count 7 and is refused.
std::unique_ptr<ClientValue> clientValue(TNWDSSynTypes syntax, const std::string& typed) {
    auto value = std::make_unique<ClientValue>();
    const std::string text = Trim(typed);
    auto number = [&](std::int32_t n) {
        value->bytes.resize(sizeof n);
        std::memcpy(value->bytes.data(), &n, sizeof n);
    };
    if (syntax == SYN_BOOLEAN) {
        const std::string word = LowerCase(text);
        if (word == "true" || word == "yes" || word == "1") value->bytes = {1};
        else if (word == "false" || word == "no" || word == "0") value->bytes = {0};
        else throw UsageError("not a boolean: '" + typed + "' (true or false)");
    } else if (isNumber(syntax)) {
        try {
            std::size_t used = 0;
            const long long n = std::stoll(text, &used, 0);
            if (used != text.size() || n < INT32_MIN || n > UINT32_MAX) throw std::out_of_range(text);
            number(static_cast<std::int32_t>(n));
        } catch (const std::exception&) {
            throw UsageError("not a 32-bit number: '" + typed + "'");
        }
    } else if (syntax == SYN_TIME) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        char tail = 0;
        const int got = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
        TDateTime day = 0, time = 0;
        if ((got != 3 && got != 5 && got != 6) || !TryEncodeDate(y, mo, d, day) || !TryEncodeTime(h, mi, s, 0, time))
            throw UsageError("not a date and time: '" + typed + "' (YYYY-MM-DD [HH:MM[:SS]])");
        number(Nwtools::delphiDateToNWDate(day + time));
    } else if (syntax == SYN_PATH) {
        const std::string network = text::toNetwork(text, "VALUE");
        // The split is at the first colon, so "SYS:A:B" gives volume SYS and path "A:B"; a leading
        // colon leaves no volume and is refused.
        const std::size_t colon = network.find(':');
        if (colon == std::string::npos || colon == 0)
            throw UsageError("not a path value: '" + typed + "' (VOLUME:PATH)");
        value->volume = network.substr(0, colon);
        value->path = network.substr(colon + 1);
        if (value->volume.size() > kPathPart || value->path.size() > kPathPart)
            throw UsageError("a path value's volume and path are at most " + std::to_string(kPathPart) +
                             " characters each");
        // The record's name space is 0, and its pointers refer to the strings held in this same
        // value.
        value->record = Path_T{0, value->volume.data(), value->path.data()};
    } else if (syntax == SYN_STREAM) {
        throw UsageError("a stream is read and replaced with 'kavel nds script'");
    } else {
        // Text values are the untrimmed input converted to the network code page, with a
        // terminating zero byte added; the length limit applies to the converted text.
        const std::string network = text::toNetwork(typed, "VALUE");
        if (network.empty()) throw UsageError("VALUE must not be empty");
        if (network.size() > kTextValue)
            throw UsageError("VALUE is longer than " + std::to_string(kTextValue) + " characters");
        value->bytes.assign(network.begin(), network.end());
        value->bytes.push_back(0);
    }
    return value;
}

std::string objectOf(const std::vector<std::string>& args) { return objectName(args[0], "NAME", kObjectName); }

// The object class is read first only to prove that the object exists and can be read. Then every
// attribute in the table up to dsaVolume is tried, and any the object lacks or that cannot be read
// is skipped without error.
void show(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectOf(args);
    session.resetErrors();
    Nwnds::TNWDSValueList classes;
    if (!Nwnds::ndsGetMultiAttr("", name, Nwnds::dsaObjectClass, classes)) fail("cannot read " + name);
    cli::Table table({{"attribute", "Attribute"}, {"value", "Value"}});
    std::set<std::string> seen;
    for (int i = 0; i <= Nwnds::dsaVolume; ++i) {
        const auto attr = static_cast<Nwnds::TNWDSAttrType>(i);
        const std::string attrName = Nwnds::ndsAttrName(attr);
        // Two attributes of the table share a schema name; the object holds it once.
        if (!seen.insert(attrName).second) continue;
        Nwnds::TNWDSValueList values;
        if (!Nwnds::ndsGetMultiAttr("", name, attr, values)) continue;
        for (const auto& block : values) table.addRow({attrName, typedValue(Nwnds::_ndsGetSynType(attr), block)});
    }
    table.print();
}

// A missing attribute is a failure here, not an empty list. JSON output gives one record with a
// values array; text output gives a table headed by the attribute's schema name.
void get(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectOf(args);
    const Nwnds::TNWDSAttrType attr = attributeNamed(args[1]);
    const std::string attrName = Nwnds::ndsAttrName(attr);
    session.resetErrors();
    Nwnds::TNWDSValueList values;
    if (!Nwnds::ndsGetMultiAttr("", name, attr, values)) fail(name + " has no " + attrName);
    Json list = Json::array();
    for (const auto& block : values) list.push_back(typedValue(Nwnds::_ndsGetSynType(attr), block));
    if (globals().json) {
        cli::Record().add("name", "Name", name).add("attribute", "Attribute", attrName).add("values", "Values", list)
            .print();
        return;
    }
    cli::Table table({{"value", attrName}});
    for (const Json& v : list) table.addRow({v});
    table.print();
}

// set, add and remove: one change of one value.
template <bool (*change)(const std::string&, const std::string&, Nwnds::TNWDSAttrType, const void*)>
void changeOne(Session& session, const std::vector<std::string>& args, const char* what, const char* done) {
    const std::string name = objectOf(args);
    const Nwnds::TNWDSAttrType attr = attributeNamed(args[1]);
    const std::string attrName = Nwnds::ndsAttrName(attr);
    const auto value = clientValue(Nwnds::_ndsGetSynType(attr), args[2]);
    session.resetErrors();
    if (!change("", name, attr, value->data())) fail(std::string("cannot ") + what + " " + attrName + " of " + name);
    cli::Record()
        .add("name", "Name", name)
        .add("attribute", "Attribute", attrName)
        .add("value", done, text::toNetwork(args[2], "VALUE"))
        .print();
}

void set(Session& s, const std::vector<std::string>& a) { changeOne<Nwnds::ndsModifyObjAttr>(s, a, "set", "Set to"); }
void add(Session& s, const std::vector<std::string>& a) {
    changeOne<Nwnds::ndsAddToMultiAttr>(s, a, "add to", "Added");
}
void remove(Session& s, const std::vector<std::string>& a) {
    changeOne<Nwnds::ndsRemoveFromMultiAttr>(s, a, "remove from", "Removed");
}

// Login scripts keep DOS line ends; the terminal and the files a user edits have their own.
std::string toScript(const std::string& typed) {
    std::string out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '\n' && (i == 0 || typed[i - 1] != '\r')) out += '\r';
        out += typed[i];
    }
    return out;
}

// One CR before each LF is dropped. A final line without an LF is kept, but text ending in LF adds
// no empty last line: "a\r\n" gives one line and "a\r\n\r\n" gives two.
std::vector<std::string> scriptLines(const std::string& script) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : script) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// --edit FILE is read in binary, so its line ends reach toScript unchanged, and a missing file
// fails before the directory is touched. Without --edit the script is read and printed: whole in
// JSON, line by line as printable text otherwise. When replacing, the reported count is of lines
// in the text sent.
void script(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectOf(args);
    const std::string& file = args[1];
    std::string replacement;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw Failure("cannot read " + file);
        const std::string typed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        replacement = toScript(text::toNetwork(typed, "the script file"));
    }
    session.resetErrors();
    std::unique_ptr<THandleStream> stream;
    if (!Nwnds::ndsOpenAttrStream("", name, Nwnds::dsaLoginScript, stream)) fail("cannot open the login script of " + name);
    // The stream leaves its handle open; it is closed here whatever happens below.
    struct Closer {
        std::int32_t handle;
        ~Closer() { winapi::_lclose(handle); }
    } closer{stream->handle()};
    if (!file.empty()) {
        if (!stream->writeAll(replacement)) throw Failure("the login script of " + name + " could not be written");
        cli::Record()
            .add("name", "Name", name)
            .add("replaced", "Script replaced", true)
            .add("lines", "Lines", static_cast<std::int64_t>(scriptLines(replacement).size()))
            .print();
        return;
    }
    std::string content;
    if (!stream->readAll(content)) throw Failure("the login script of " + name + " could not be read");
    if (globals().json) {
        cli::Record().add("name", "Name", name).add("script", "Script", content).print();
        return;
    }
    for (const std::string& line : scriptLines(content)) std::cout << text::printable(line) << '\n';
}

}  // namespace

// get needs NAME and ATTR, while set, add and remove also need VALUE. For script only NAME is
// required, since --edit switches it from reading to replacing.
void add_attribute_commands(CLI::App& group) {
    command(group, "show", "Every attribute NAME holds, with its values", {{"NAME", "Object name"}}, 1, show);
    command(group, "get", "The values of one attribute of NAME",
            {{"NAME", "Object name"}, {"ATTR", "Attribute, as the schema names it (\"Full Name\")"}}, 2, get);
    command(group, "set", "Make VALUE the only value of an attribute",
            {{"NAME", "Object name"}, {"ATTR", "Attribute"}, {"VALUE", "The value"}}, 3, set);
    command(group, "add", "Add VALUE to an attribute's values",
            {{"NAME", "Object name"}, {"ATTR", "Attribute"}, {"VALUE", "The value"}}, 3, add);
    command(group, "remove", "Remove VALUE from an attribute's values",
            {{"NAME", "Object name"}, {"ATTR", "Attribute"}, {"VALUE", "The value"}}, 3, remove);
    command(group, "script", "Print NAME's login script, or replace it with --edit FILE",
            {{"NAME", "Object name"}, {"--edit", "File whose text replaces the login script"}}, 1, script);
}

}  // namespace cli::nds
