// Bounded traffic with fixed-size client buffers: texts in and out, numbers at byte offsets.
// Every read and write stays inside the buffer whatever the text's length or the buffer's content.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace nwbuf {

// Copies text into a zero-terminated buffer of size bytes; longer text is cut to size-1 bytes.
inline void put(char* buffer, std::size_t size, std::string_view text) {
    if (size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A zero-terminated buffer of N bytes holding a copy of text (cut to N-1 bytes).
template <std::size_t N>
struct Text {
    char data[N];
    explicit Text(std::string_view text) { put(data, N, text); }
    operator char*() { return data; }
    operator const char*() const { return data; }
};

// The text of a buffer up to its first zero byte, never past size bytes.
inline std::string get(const void* buffer, std::size_t size) {
    const char* p = static_cast<const char*>(buffer);
    const void* zero = std::memchr(p, 0, size);
    return std::string(p, zero ? static_cast<const char*>(zero) - p : size);
}

template <std::size_t N>
std::string get(const char (&buffer)[N]) {
    return get(buffer, N);
}
template <std::size_t N>
std::string get(const unsigned char (&buffer)[N]) {
    return get(buffer, N);
}

// A value of type T stored at a byte offset of a record, in machine order.
template <typename T>
T readAt(const void* record, std::size_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(void* record, std::size_t offset, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

}  // namespace nwbuf
