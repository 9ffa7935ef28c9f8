// Sizes and byte offsets of the client records and buffers the units read or fill, shared by the library and
// the emulated client so both agree on every layout.
#pragma once

#include <cstddef>

#include <kavel/client/types.h>

namespace nwrec {
inline constexpr std::size_t OBJECT_NAME_SIZE = 48;  // bindery object and server names, zero included
inline constexpr std::size_t USER_NAME_SIZE = 51;    // NWGetUserInfo's name buffer
inline constexpr std::size_t LOGIN_TIME_SIZE = 7;    // year-1900, month, day, hour, minute, second, weekday
inline constexpr std::size_t DATE_TIME_SIZE = 7;     // same layout, server clock
inline constexpr std::size_t PROPERTY_SEGMENT_SIZE = 128;
inline constexpr std::size_t SET_SLOTS = 32;          // object IDs per set-property segment
inline constexpr std::size_t MESSAGE_SIZE = 128;      // broadcast messages, zero included
inline constexpr std::size_t MAX_BROADCAST_CONNS = 50;
inline constexpr std::size_t PATH_SIZE = 256;
inline constexpr std::size_t INET_ADDR_SIZE = 12;     // network 0..3, node 4..9, socket 10..11

// Version-1 connection-information record of the connection-control library.
inline constexpr std::size_t CONN_INFO_SIZE = 256;
inline constexpr std::size_t CONN_INFO_TREE_NAME = 12;     // zero-terminated, up to byte 47
inline constexpr std::size_t CONN_INFO_CONN_NUMBER = 48;   // 32-bit
inline constexpr std::size_t CONN_INFO_SERVER_NAME = 56;   // zero-terminated, 48 bytes
inline constexpr std::size_t CONN_INFO_TREE_NAME_SIZE = CONN_INFO_CONN_NUMBER - CONN_INFO_TREE_NAME;

// Connection status record of the calls library (NWGetConnectionStatus).
inline constexpr std::size_t CONN_STATUS_SIZE = 256;
inline constexpr std::size_t CONN_STATUS_CONN_NUMBER = 0;  // 32-bit
inline constexpr std::size_t CONN_STATUS_SERVER_NAME = 24; // zero-terminated, 48 bytes

// NWGetConnectionUsageStats: elapsed time 0..3, bytes read 4..9, bytes written 10..15, requests 16..19.
inline constexpr std::size_t USAGE_STATS_SIZE = 20;
inline constexpr std::size_t USAGE_ELAPSED = 0;
inline constexpr std::size_t USAGE_BYTES_READ = 4;
inline constexpr std::size_t USAGE_BYTES_WRITTEN = 10;
inline constexpr std::size_t USAGE_REQUESTS = 16;

// NWCCGetConnInfo information types and the lengths the wrappers pass.
inline constexpr nuint32 CONN_INFO_BROADCAST_STATE = 2;  // 16-bit
inline constexpr nuint32 CONN_INFO_CONN_NUMBER_TYPE = 5; // 32-bit
inline constexpr nuint32 CONN_INFO_SERVER_NAME_TYPE = 7; // 48 bytes

// NWCCOpenConnByName name formats and open states.
inline constexpr nuint32 NAME_FORMAT_BIND = 2;
inline constexpr nuint32 NAME_FORMAT_NDS_TREE = 8;
inline constexpr nuint32 OPEN_LICENSED = 1;
inline constexpr nuint32 OPEN_UNLICENSED = 2;

// Extended server information (NWGetFileServerInfo).
inline constexpr std::size_t SERVER_INFO_EXT_SIZE = 160;
inline constexpr std::size_t SERVER_INFO_EXT_TIME = 0;
inline constexpr std::size_t SERVER_INFO_EXT_STATUS = 24;
inline constexpr std::size_t SERVER_INFO_EXT_140 = 140;
inline constexpr std::size_t SERVER_INFO_EXT_144 = 144;

// Cache information (NWGetCacheInfo): twelve 32-bit values the wrappers read, at these offsets.
inline constexpr std::size_t CACHE_INFO_SIZE = 240;
inline constexpr std::size_t CACHE_INFO_OFFSETS[12] = {0, 28, 84, 96, 160, 168, 216, 220, 224, 228, 196, 200};

// Pass-through records.
inline constexpr std::size_t FILE_SYSTEM_STATS_SIZE = 192;
inline constexpr std::size_t DISK_CACHE_STATS_SIZE = 208;

// User information record (NWGetUserInfo).
inline constexpr std::size_t USER_INFO_SIZE = 128;
inline constexpr std::size_t USER_INFO_LOGIN_TIME = 21;   // year-1900, month, day, hour, minute, second, ms
inline constexpr std::size_t USER_INFO_PROJECTED = 32;    // signed 32-bit
inline constexpr std::size_t USER_INFO_WORD46 = 46;       // 16-bit
inline constexpr std::size_t USER_INFO_WORD48 = 48;       // 16-bit
inline constexpr std::size_t USER_INFO_BYTES_A = 50;      // six bytes
inline constexpr std::size_t USER_INFO_BYTES_B = 56;      // six bytes
inline constexpr std::size_t USER_INFO_VALUE64 = 64;      // 32-bit

inline constexpr std::size_t USER_CONN_LIST_SIZE = 50;    // 16-bit entries
}  // namespace nwrec
