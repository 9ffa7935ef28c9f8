// The kinds of bindery object by type number and name: one table for the library, the emulated client, the
// network description and kavel. The client passes a type as its code, the number with its two bytes
// swapped (user, type 1, travels as 0x0100).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nwobj {

struct BinderyType {
    std::uint16_t number;
    std::string_view name;
};

inline constexpr std::uint16_t USER = 0x01;
inline constexpr std::uint16_t GROUP = 0x02;
inline constexpr std::uint16_t PRINT_QUEUE = 0x03;
inline constexpr std::uint16_t FILE_SERVER = 0x04;
inline constexpr std::uint16_t JOB_SERVER = 0x05;
inline constexpr std::uint16_t GATEWAY = 0x06;
inline constexpr std::uint16_t PRINT_SERVER = 0x07;
inline constexpr std::uint16_t ARCHIVE_QUEUE = 0x08;
inline constexpr std::uint16_t ARCHIVE_SERVER = 0x09;
inline constexpr std::uint16_t JOB_QUEUE = 0x0A;
inline constexpr std::uint16_t ADMINISTRATION = 0x0B;
inline constexpr std::uint16_t NAS_SNA_GATEWAY = 0x21;
inline constexpr std::uint16_t REMOTE_BRIDGE_SERVER = 0x26;
inline constexpr std::uint16_t TCPIP_GATEWAY = 0x27;
inline constexpr std::uint16_t WILD = 0xFFFF;  // any type, in scans and lookups (the same as a code)

// The fourteen known kinds, in type-number order.
inline constexpr BinderyType BINDERY_TYPES[] = {
    {USER, "user"},
    {GROUP, "group"},
    {PRINT_QUEUE, "printq"},
    {FILE_SERVER, "fileserver"},
    {JOB_SERVER, "jobserver"},
    {GATEWAY, "gateway"},
    {PRINT_SERVER, "printserver"},
    {ARCHIVE_QUEUE, "archivequeue"},
    {ARCHIVE_SERVER, "archiveserver"},
    {JOB_QUEUE, "jobqueue"},
    {ADMINISTRATION, "administration"},
    {NAS_SNA_GATEWAY, "nassnaserver"},
    {REMOTE_BRIDGE_SERVER, "remotebridge"},
    {TCPIP_GATEWAY, "tcpipgateway"},
};

// A type number as the client's code and back: the two bytes swapped, whatever the host's byte order.
constexpr std::uint16_t codeOf(std::uint16_t number) { return static_cast<std::uint16_t>((number & 0xFF) << 8 | number >> 8); }
constexpr std::uint16_t numberOf(std::uint16_t code) { return codeOf(code); }

// The name of a known type number; empty for any other.
constexpr std::string_view nameOf(std::uint16_t number) {
    for (const BinderyType& t : BINDERY_TYPES)
        if (t.number == number) return t.name;
    return {};
}

// The type number of a name, ignoring case; empty when no kind has that name.
constexpr std::optional<std::uint16_t> numberNamed(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const BinderyType& t : BINDERY_TYPES) {
        if (t.name.size() != name.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && lower(name[i]) == t.name[i]) ++i;
        if (i == name.size()) return t.number;
    }
    return std::nullopt;
}

}  // namespace nwobj
