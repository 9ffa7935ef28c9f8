#include "text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <kavel/nds/Nwnds.h>

#include "common.h"

namespace cli::text {
namespace {

// Empty until the client has been asked.
std::string& page() {
    static std::string name;
    return name;
}

bool iconvKnows(const std::string& name) {
    const iconv_t cd = ::iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(cd);
    return true;
}

// The client is asked once, when a text first needs converting (ASCII never does), through the directory
// unit's view of the workstation's locale; a client that cannot say, or names a page this system has no
// table for, leaves the US default.
std::string learnCodePage() {
    pointAtNetwork();
    const std::int32_t number = Nwnds::ndsGetCodePage();
    const std::string name = "CP" + std::to_string(number);
    return number > 0 && iconvKnows(name) ? name : "CP437";
}

// One iconv descriptor for a direction; closed when it goes out of scope.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw UsageError("the code page " + from + " or " + to + " is not known to this system");
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { ::iconv_close(cd_); }

    // Converts in, calling bad(offset) at a sequence that cannot be converted; bad returns what to write in
    // its place (and the sequence is skipped one byte) or throws.
    template <typename OnBad>
    std::string run(std::string_view in, OnBad&& bad) {
        std::string out;
        char buffer[256];
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut short at the end): the same to a user.
            out += bad(static_cast<std::size_t>(src - in.data()));
            ++src;
            --left;
            ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// The Unicode character starting at offset of a UTF-8 text, for messages; "\xNN" when it is not one.
std::string characterAt(std::string_view utf8, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(utf8[offset]);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (n == 0 || offset + n > utf8.size()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", lead);
        return hex;
    }
    return std::string(utf8.substr(offset, n));
}

// Decodes UTF-8 into code points; none when the text is not UTF-8.
std::optional<std::u32string> decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t c;
        if (b < 0x80) { n = 1; c = b; }
        else if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; }
        else return std::nullopt;
        if (i + n > s.size()) return std::nullopt;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (cb & 0x3F);
        }
        out.push_back(c);
        i += n;
    }
    return out;
}

void encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

[[noreturn]] void notUtf8(std::string_view what) {
    throw UsageError(std::string(what) + " is not UTF-8 text: set the terminal to UTF-8");
}

}  // namespace

const std::string& codePage() {
    if (page().empty()) page() = learnCodePage();
    return page();
}
void setCodePage(std::string name) { page() = std::move(name); }

std::string fromNetwork(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(bytes);
    Converter c("UTF-8", codePage());
    return c.run(bytes, [](std::size_t) { return std::string("\xEF\xBF\xBD"); });
}

std::string toNetwork(std::string_view utf8, std::string_view what) {
    if (!decode(utf8)) notUtf8(what);
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(utf8);
    Converter c(codePage(), "UTF-8");
    return c.run(utf8, [&](std::size_t at) -> std::string {
        throw UsageError(std::string(what) + " holds '" + characterAt(utf8, at) +
                         "', which the network's code page (" + codePage() + ") cannot hold");
    });
}

std::string upper(std::string_view utf8, std::string_view what) {
    const auto points = decode(utf8);
    if (!points) notUtf8(what);
    // The C.UTF-8 locale knows the case of every letter; without it only a to z are changed.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string out;
    for (char32_t c : *points) {
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (c >= 0x80 && locale)
            c = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), locale));
        encode(c, out);
    }
    return out;
}

std::string escapeControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // C1 controls arrive as U+0080 to U+009F, two bytes C2 80 to C2 9F.
        const bool c1 = b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (b < 0x20 || b == 0x7F || c1) {
            const unsigned code = c1 ? static_cast<unsigned char>(utf8[++i]) : b;
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string printable(std::string_view bytes) { return escapeControls(fromNetwork(bytes)); }

}  // namespace cli::text
