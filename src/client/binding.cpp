#include <kavel/client/binding.h>

#include <kavel/platform/winapi.h>

namespace kavel::bind {

Module clientModules[4] = {};

void* resolve(nwclient::Library lib, const char* name) {
    return reinterpret_cast<void*>(winapi::GetProcAddress(moduleOf(lib), name));
}

}  // namespace kavel::bind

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
