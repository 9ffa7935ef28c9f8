// Layouts the bindery-writing and trustee calls share between the library and the emulated client: the
// property flags and security nibbles, the LOGIN_CONTROL segment, the trustee rights bits, the account holds
// record and the sizes of the buffers these calls fill.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kavel/client/file_records.h>

namespace nwrec {

// Property flags byte.
inline constexpr std::uint8_t PROPERTY_DYNAMIC = 0x01;  // clear: static
inline constexpr std::uint8_t PROPERTY_SET = 0x02;      // clear: item
inline constexpr std::size_t PROPERTY_NAME_SIZE = 16;   // property names, zero included
inline constexpr std::size_t PASSWORD_SIZE = 128;       // passwords, zero included

// Object flags byte of NWCreateObject.
inline constexpr std::uint8_t OBJECT_DYNAMIC = 0x01;

// Security byte: read access in the low nibble, write access in the high one, each one of these levels.
inline constexpr std::uint8_t ACCESS_ANYONE = 0;
inline constexpr std::uint8_t ACCESS_LOGGED = 1;
inline constexpr std::uint8_t ACCESS_OBJECT = 2;
inline constexpr std::uint8_t ACCESS_SUPERVISOR = 3;
inline constexpr std::uint8_t ACCESS_NETWARE = 4;  // the operating system only

// NWScanProperty's iteration handle that starts a scan.
inline constexpr std::uint32_t SCAN_PROPERTY_START = 0xFFFFFFFF;

// LOGIN_CONTROL, segment 1. Years are counted from 1900; 16-bit counts are high byte first, the 32-bit ones
// low byte first.
inline constexpr std::size_t LOGIN_CONTROL_SIZE = 128;
inline constexpr std::size_t LC_ACCOUNT_EXPIRES = 0;     // year, month, day
inline constexpr std::size_t LC_ACCOUNT_DISABLED = 3;    // 1 disabled
inline constexpr std::size_t LC_PASSWORD_EXPIRES = 4;    // year, month, day
inline constexpr std::size_t LC_GRACE_LOGINS = 7;        // remaining
inline constexpr std::size_t LC_PASSWORD_INTERVAL = 8;   // days, 16-bit
inline constexpr std::size_t LC_GRACE_RESET = 10;        // grace logins given with a new password
inline constexpr std::size_t LC_MIN_PASSWORD = 11;       // length
inline constexpr std::size_t LC_MAX_CONNECTIONS = 12;    // 16-bit, 0 no limit
inline constexpr std::size_t LC_TIME_MAP = 14;           // 42 bytes: 7 days × 48 half hours, a bit each
inline constexpr std::size_t LC_TIME_MAP_SIZE = 42;
inline constexpr std::size_t LC_LAST_LOGIN = 56;         // year, month, day, hour, minute, second
inline constexpr std::size_t LC_RESTRICTION_FLAGS = 62;
inline constexpr std::size_t LC_MAX_DISK_BLOCKS = 64;    // 32-bit
inline constexpr std::size_t LC_BAD_LOGIN_COUNT = 68;    // 16-bit
inline constexpr std::size_t LC_NEXT_RESET = 72;         // 32-bit

// Restriction flags of LOGIN_CONTROL.
inline constexpr std::uint8_t LC_RESTRICT_SINGLE_PASSWORD = 0x01;  // the user may not change the password
inline constexpr std::uint8_t LC_RESTRICT_UNIQUE_PASSWORD = 0x02;  // a new password must differ from the old

// Trustee rights (RIGHT_READ … RIGHT_SUPERVISOR, RIGHTS_ALL) are those of the file calls: file_records.h.

// NWScanObjectTrusteePaths: the iteration handle that starts a volume's scan, and the path buffer.
inline constexpr std::uint16_t TRUSTEE_SCAN_START = 0xFFFF;
inline constexpr std::size_t TRUSTEE_PATH_SIZE = 256;
inline constexpr std::uint16_t MAX_VOLUMES = 255;  // volume numbers 0 to 254

// NWGetAccountStatus holds: 16 entries of a server's object ID (high-low) and the amount it holds (32-bit).
inline constexpr std::size_t ACCOUNT_HOLDS = 16;
inline constexpr std::size_t ACCOUNT_HOLDS_SIZE = ACCOUNT_HOLDS * 8;

}  // namespace nwrec
