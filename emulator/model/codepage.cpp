#include "model/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace emu::codepage {
namespace {

constexpr std::uint16_t KNOWN[] = {437, 850, 852, 865};

// A code page's characters both ways, built once from the system's own tables.
struct Table {
    std::array<std::string, 256> utf8;              // byte -> its character in UTF-8
    std::unordered_map<std::string, char> byChar;   // UTF-8 of a character -> its byte
};

Table build(std::uint16_t page) {
    const std::string name = "CP" + std::to_string(page);
    const iconv_t cd = ::iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("this system has no table of code page " + name);
    Table t;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* src = &in;
        char* dst = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            ::iconv_close(cd);
            throw std::runtime_error("code page " + name + " has no character for a byte");
        }
        t.utf8[static_cast<std::size_t>(b)].assign(out, static_cast<std::size_t>(dst - out));
        // The first byte of a character is the one it is written as (none of the known pages has two).
        t.byChar.emplace(t.utf8[static_cast<std::size_t>(b)], static_cast<char>(b));
    }
    ::iconv_close(cd);
    return t;
}

const Table& table(std::uint16_t page) {
    // Every known page, built on first use; a function-local static is built once even with several threads.
    static const std::map<std::uint16_t, Table> tables = [] {
        std::map<std::uint16_t, Table> all;
        for (std::uint16_t p : KNOWN) all.emplace(p, build(p));
        return all;
    }();
    const auto it = tables.find(page);
    if (it == tables.end()) throw std::invalid_argument("code page " + std::to_string(page) + " is not known");
    return it->second;
}

// The length of the UTF-8 sequence starting with lead; 0 when lead starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

bool known(std::uint16_t page) {
    for (std::uint16_t p : KNOWN)
        if (p == page) return true;
    return false;
}

std::string knownList() {
    std::string out;
    for (std::uint16_t p : KNOWN) out += (out.empty() ? "" : ", ") + std::to_string(p);
    return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8, std::uint16_t page, std::string* unheld) {
    const Table& t = table(page);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {  // ASCII is the same in every known page
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t n = sequenceLength(lead);
        bool whole = n != 0 && i + n <= utf8.size();
        for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            if (unheld) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", lead);
                *unheld = hex;
            }
            return std::nullopt;
        }
        const std::string character(utf8.substr(i, n));
        const auto it = t.byChar.find(character);
        if (it == t.byChar.end()) {
            if (unheld) *unheld = character;
            return std::nullopt;
        }
        out += it->second;
        i += n;
    }
    return out;
}

std::string toUtf8(std::string_view bytes, std::uint16_t page) {
    const Table& t = table(page);
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) out += t.utf8[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace emu::codepage
