/*
 * Turns typed paths and volume names into upper-case, network-coded NetWare paths and splits or
 * joins them at their last colon or backslash. It checks whether a path exists by listing its
 * directory on the server. File attribute bits are shown through one table, attributeLetters,
 * which both the bracketed text and the JSON codes use, and which +X and -X changes are parsed
 * against. Dates and byte sizes typed or read are converted as well.
 */
#include "netpaths.h"

#include <cctype>

#include <kavel/client/file_records.h>
#include <kavel/client/records.h>

#include "common.h"
#include "text.h"

using kavel::rtl::FormatDateTime;
using kavel::rtl::TDateTime;
using kavel::rtl::TStringList;
using kavel::rtl::Trim;
using kavel::rtl::UpperCase;

namespace cli {

namespace {
constexpr TDateTime kNeverSet = 29221.0;  // 1 January 1980, 00:00: a date the server never stored
const std::string kDateTimeFormat = "yyyy-mm-dd hh:nn:ss";
}  // namespace

// Example: " sys:public/ " with server "FS1" becomes "SYS:PUBLIC/", then "SYS:PUBLIC\", then
// "SYS:PUBLIC", and finally FS1's checked name plus "/SYS:PUBLIC". Trailing backslashes are
// stripped only down to the colon, so "SYS:\" stays "SYS:".
std::string netwarePath(std::string_view text, const std::string& server) {
    std::string path = text::toNetwork(text::upper(Trim(text), "the path"), "the path");
    const std::size_t colon = path.find(':');
    if (colon == std::string::npos || colon == 0)
        throw UsageError("'" + std::string(text) + "' is not a NetWare path; give VOLUME:DIR or SERVER/VOLUME:DIR");
    for (std::size_t i = colon + 1; i < path.size(); ++i)
        if (path[i] == '/') path[i] = '\\';
    while (path.size() > colon + 1 && path.back() == '\\') path.pop_back();
    // When there is no slash, find returns npos, which is never below colon, so the path counts as
    // having no server named.
    const bool named = path.find('/') < colon;
    if (!server.empty() && !named) path = binderyName(server, "--server") + "/" + path;
    if (path.size() >= nwrec::PATH_SIZE)
        throw UsageError("path is longer than " + std::to_string(nwrec::PATH_SIZE - 1) + " bytes");
    return path;
}

// Examples: "SYS:PUBLIC\X" gives "SYS:PUBLIC", "SYS:X" gives "SYS:", and a path with neither
// separator gives "".
std::string dirPart(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    if (cut == std::string::npos) return {};
    // The volume's root keeps its colon; a subdirectory loses its trailing backslash.
    return path[cut] == ':' ? path.substr(0, cut + 1) : path.substr(0, cut);
}

std::string namePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    // A separator is added only when dir does not already end in one, so "SYS:" with "X" gives
    // "SYS:X".
    if (dir.empty() || dir.back() == ':' || dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

bool hasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool pathExists(const std::string& path) {
    const std::string name = namePart(path);
    // A path ending at a colon or backslash has no last part, so only the server handle lookup
    // decides. Otherwise the listing for the path is searched for an entry equal to that last
    // part, case included.
    if (name.empty()) return NWServer::getServerHandleFromPath(path) != 0;
    const TStringList found = NWServer::getVolDirList(path);
    for (const auto& item : found)
        if (item.text == name) return true;
    return false;
}

std::string volumeName(std::string_view text) {
    std::string name = text::toNetwork(text::upper(Trim(text), "VOLUME"), "VOLUME");
    // One trailing colon is dropped, so "sys:" gives "SYS".
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name.empty()) throw UsageError("VOLUME must not be empty");
    if (name.size() >= nwrec::VOLUME_NAME_SIZE || name.find_first_of(":/\\") != std::string::npos)
        throw UsageError("'" + std::string(text) + "' is not a volume name");
    return name;
}

// An empty server name gives connection 0 without any lookup.
std::uint32_t serverConnection(const std::string& server) { return server.empty() ? 0 : serverHandle(server); }

const std::vector<AttributeLetter>& attributeLetters() {
    static const std::vector<AttributeLetter> letters = {
        {"RO", "Ro", nwrec::ATTR_READ_ONLY},         {"SH", "S", nwrec::ATTR_SHAREABLE},
        {"A", "A", nwrec::ATTR_ARCHIVE},             {"X", "X", nwrec::ATTR_EXECUTE_ONLY},
        {"H", "H", nwrec::ATTR_HIDDEN},              {"SY", "Sy", nwrec::ATTR_SYSTEM},
        {"T", "T", nwrec::ATTR_TRANSACTIONAL},       {"I", "I", nwrec::ATTR_INDEXED},
        {"RA", "Ra", nwrec::ATTR_READ_AUDIT},        {"WA", "Wa", nwrec::ATTR_WRITE_AUDIT},
    };
    return letters;
}

// Each column keeps a fixed width: read-only shows "Ro" or "Rw", and any other clear bit shows as
// dashes as wide as its letters. Read-only plus archive gives "[Ro-A----------]".
std::string attributeText(std::uint32_t attributes) {
    std::string text = "[";
    for (const AttributeLetter& letter : attributeLetters()) {
        if (letter.bit == nwrec::ATTR_READ_ONLY) {
            text += (attributes & letter.bit) != 0 ? "Ro" : "Rw";
            continue;
        }
        const std::string shown = letter.shown;
        text += (attributes & letter.bit) != 0 ? shown : std::string(shown.size(), '-');
    }
    return text + "]";
}

Json attributeCodes(std::uint32_t attributes) {
    Json codes = Json::array();
    for (const AttributeLetter& letter : attributeLetters())
        if ((attributes & letter.bit) != 0) codes.push_back(letter.code);
    // Subdirectory is not in the letters table, so it appears only here, as "D".
    if ((attributes & nwrec::ATTR_SUBDIRECTORY) != 0) codes.push_back("D");
    return codes;
}

// Transactional, indexed and audit bits are never set from these flags.
std::uint32_t flagsToAttributes(const NWServer::TNWFileFlags& flags) {
    return (flags.ReadOnly ? nwrec::ATTR_READ_ONLY : 0) | (flags.Hidden ? nwrec::ATTR_HIDDEN : 0) |
           (flags.System ? nwrec::ATTR_SYSTEM : 0) | (flags.ExecuteOnly ? nwrec::ATTR_EXECUTE_ONLY : 0) |
           (flags.Subdirectory ? nwrec::ATTR_SUBDIRECTORY : 0) | (flags.Archive ? nwrec::ATTR_ARCHIVE : 0) |
           (flags.Shareable ? nwrec::ATTR_SHAREABLE : 0);
}

std::optional<AttributeChange> parseAttributeChange(std::string_view word) {
    const std::string text = UpperCase(word);
    std::uint32_t all = 0;
    for (const AttributeLetter& letter : attributeLetters()) all |= letter.bit;
    // The first member receives bits for a '+' word and the second for a '-' word. "N" puts every
    // table bit in the second, "RW" in any form puts read-only there, and "+S" is read as "+SH".
    if (text == "N" || text == "NORMAL") return AttributeChange{0, all};
    if (text == "RW" || text == "-RW") return AttributeChange{0, nwrec::ATTR_READ_ONLY};
    if (text == "+RW") return AttributeChange{0, nwrec::ATTR_READ_ONLY};
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    std::string code = text.substr(1);
    if (code == "S") code = "SH";  // NetWare's own letter for shareable
    for (const AttributeLetter& letter : attributeLetters())
        if (code == letter.code)
            return text[0] == '+' ? AttributeChange{letter.bit, 0} : AttributeChange{0, letter.bit};
    return std::nullopt;
}

Json dateTimeValue(TDateTime value) {
    // The never-set date or any non-positive value becomes JSON null.
    if (value == kNeverSet || value <= 0) return nullptr;
    return FormatDateTime(kDateTimeFormat, value);
}

std::optional<std::int64_t> parseByteSize(std::string_view text) {
    std::string digits = UpperCase(Trim(text));
    std::int64_t unit = 1;
    if (!digits.empty()) {
        const char suffix = digits.back();
        if (suffix == 'K' || suffix == 'M' || suffix == 'G') {
            // One suffix letter multiplies by a power of 1024, so "10M" gives 10485760. "K" alone,
            // a sign, a decimal point or more than 12 digits gives nullopt.
            unit = suffix == 'K' ? 1024 : suffix == 'M' ? 1024 * 1024 : 1024 * 1024 * 1024;
            digits.pop_back();
        }
    }
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(digits) * unit;
}

}  // namespace cli
