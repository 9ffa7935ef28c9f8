/*
 * Formats a completion code as lasterror shows it: upper-case hexadecimal of its unsigned bits,
 * padded to four digits.
 */
#include <kavel/client/result.h>

namespace kavel {

std::string lastErrorText(std::int32_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::uint32_t v = static_cast<std::uint32_t>(code);
    std::string text;
    do {
        text.insert(text.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

}  // namespace kavel
