// Layouts of the records the emulated client fills. The offsets the library reads come from nwrec
// (<kavel/client/records.h>); everything else here is this client's own choice. Numbers are in machine order
// unless marked high-low. Counters named here are the keys of a server's "statistics" in a description, and
// the rows of the store's record_fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <kavel/client/nwclient.h>

namespace emu::records {

struct Field {
    std::string_view name;
    std::size_t offset;
    std::size_t size;  // 1, 2 or 4 bytes
};

// NWGetFileServerInfo, 160 bytes (NetWare 4 and later).
inline constexpr Field SERVER_INFO[] = {
    {"upTime", nwrec::SERVER_INFO_EXT_TIME, 4},  // clock ticks since the server came up
    {"utilization", 4, 4},                        // processor utilisation, percent
    {"packetsReceived", 8, 4},
    {"packetsRouted", 12, 4},
    {"ncpRequests", 16, 4},
    {"badRequests", 20, 4},
    {"status", nwrec::SERVER_INFO_EXT_STATUS, 1},  // 0 running, 1 going down
    {"cacheBuffers", 28, 4},
    {"originalCacheBuffers", 32, 4},
    {"directoryCacheBuffers", 36, 4},
    {"routingBuffers", 40, 4},
    {"availableRoutingBuffers", 44, 4},
    {"openFiles", 48, 4},
    {"loadedNlms", 52, 4},
    {"serviceProcesses", nwrec::SERVER_INFO_EXT_140, 4},
    {"maxServiceProcesses", nwrec::SERVER_INFO_EXT_144, 4},
};

// NWGetCacheInfo, 240 bytes; the twelve fields at nwrec::CACHE_INFO_OFFSETS are the ones the library reads.
inline constexpr Field CACHE_INFO[] = {
    {"upTime", 0, 4},
    {"cacheBuffers", 28, 4},
    {"readRequests", 84, 4},
    {"writeRequests", 96, 4},
    {"hits", 160, 4},
    {"misses", 168, 4},
    {"physicalReads", 196, 4},
    {"physicalWrites", 200, 4},
    {"dirtyBuffers", 216, 4},
    {"bufferSize", 220, 4},
    {"maxDirtyTime", 224, 4},
    {"lruSittingTime", 228, 4},
};

// NWGetFileSystemStats, 192 bytes.
inline constexpr Field FILE_SYSTEM_STATS[] = {
    {"upTime", 0, 4},
    {"maxOpenFiles", 4, 4},
    {"maxFilesOpened", 8, 4},
    {"openFiles", 12, 4},
    {"filesOpened", 16, 4},
    {"readRequests", 20, 4},
    {"writeRequests", 24, 4},
    {"changedFatSectors", 28, 4},
    {"fatSectorsChanged", 32, 4},
    {"fatWriteErrors", 36, 4},
    {"fatalFatWriteErrors", 40, 4},
    {"fatScanErrors", 44, 4},
    {"maxIndexedFiles", 48, 4},
    {"indexedFilesOpen", 52, 4},
    {"attachedIndexedFiles", 56, 4},
    {"availableIndexedFiles", 60, 4},
};

// NWGetDiskCacheStats, 208 bytes.
inline constexpr Field DISK_CACHE_STATS[] = {
    {"upTime", 0, 4},
    {"cacheBuffers", 4, 4},
    {"bufferSize", 8, 4},
    {"dirtyBuffers", 12, 4},
    {"readRequests", 16, 4},
    {"writeRequests", 20, 4},
    {"hits", 24, 4},
    {"misses", 28, 4},
    {"physicalReads", 32, 4},
    {"physicalWrites", 36, 4},
    {"physicalReadErrors", 40, 4},
    {"physicalWriteErrors", 44, 4},
    {"getRequests", 48, 4},
    {"fullWrites", 52, 4},
    {"partialWrites", 56, 4},
    {"backgroundDirtyWrites", 60, 4},
    {"backgroundAgedWrites", 64, 4},
    {"cacheWrites", 68, 4},
    {"allocations", 72, 4},
    {"thrashing", 76, 4},
    {"lruDirtyBlocks", 80, 4},
    {"readBeyondWrite", 84, 4},
    {"fragmentedWrites", 88, 4},
    {"hitsOnUnavailable", 92, 4},
    {"scrappedBlocks", 96, 4},
};

inline constexpr std::size_t SERVER_INFO_SIZE = nwrec::SERVER_INFO_EXT_SIZE;
inline constexpr std::size_t CACHE_INFO_SIZE = nwrec::CACHE_INFO_SIZE;
inline constexpr std::size_t FILE_SYSTEM_STATS_SIZE = nwrec::FILE_SYSTEM_STATS_SIZE;
inline constexpr std::size_t DISK_CACHE_STATS_SIZE = nwrec::DISK_CACHE_STATS_SIZE;

// The field of a layout by name; null when the layout has none.
constexpr const Field* find(std::span<const Field> layout, std::string_view name) {
    for (const Field& f : layout)
        if (f.name == name) return &f;
    return nullptr;
}

// Version-1 connection information (NWCCGetAllConnInfo, NWCCGetAllConnRefInfo), 256 bytes.
namespace conninfo {
inline constexpr std::size_t AUTH_STATE = 0;        // 32-bit: 0 attached, 1 logged in
inline constexpr std::size_t BROADCAST_STATE = 4;   // 32-bit broadcast mode
inline constexpr std::size_t CONN_REF = 8;          // 32-bit
inline constexpr std::size_t TREE_NAME = nwrec::CONN_INFO_TREE_NAME;      // zero-terminated, to byte 47
inline constexpr std::size_t CONN_NUMBER = nwrec::CONN_INFO_CONN_NUMBER;  // 32-bit
inline constexpr std::size_t USER_ID = 52;          // 32-bit, high-low
inline constexpr std::size_t SERVER_NAME = nwrec::CONN_INFO_SERVER_NAME;  // 48 bytes
inline constexpr std::size_t NDS_STATE = 104;       // 32-bit: 1 when the server is in a tree
inline constexpr std::size_t MAX_PACKET_SIZE = 108; // 32-bit
inline constexpr std::size_t LICENSE_STATE = 112;   // 32-bit: 1 licensed, 0 not
inline constexpr std::size_t SERVER_VERSION = 116;  // major, minor, revision bytes
inline constexpr std::size_t USER_NAME = 120;       // 48 bytes
}  // namespace conninfo

// NWCCGetConnInfo information types (besides the three nwrec names).
namespace infotype {
inline constexpr nuint32 AUTH_STATE = 1;            // 32-bit
inline constexpr nuint32 BROADCAST_STATE = nwrec::CONN_INFO_BROADCAST_STATE;  // 16-bit
inline constexpr nuint32 CONN_REF = 3;              // 32-bit
inline constexpr nuint32 TREE_NAME = 4;             // 48 bytes
inline constexpr nuint32 CONN_NUMBER = nwrec::CONN_INFO_CONN_NUMBER_TYPE;     // 32-bit
inline constexpr nuint32 USER_ID = 6;               // 32-bit, high-low
inline constexpr nuint32 SERVER_NAME = nwrec::CONN_INFO_SERVER_NAME_TYPE;     // 48 bytes
}  // namespace infotype

// NWGetConnectionStatus, 256 bytes.
namespace connstatus {
inline constexpr std::size_t CONN_NUMBER = nwrec::CONN_STATUS_CONN_NUMBER;  // 32-bit
inline constexpr std::size_t USER_ID = 4;           // 32-bit, high-low
inline constexpr std::size_t USER_TYPE = 8;         // 16-bit type code
inline constexpr std::size_t CONN_FLAGS = 10;       // 8-bit: 1 in use, 2 logged in
inline constexpr std::size_t SERVER_NAME = nwrec::CONN_STATUS_SERVER_NAME;  // 48 bytes
inline constexpr std::size_t USER_NAME = 72;        // 48 bytes
}  // namespace connstatus

// NWGetUserInfo, 128 bytes; the library reads 21, 32, 46, 48, 50, 56 and 64.
namespace userinfo {
inline constexpr std::size_t CONN_NUMBER = 0;       // 32-bit
inline constexpr std::size_t OBJECT_ID = 4;         // 32-bit, high-low
inline constexpr std::size_t OBJECT_TYPE = 8;       // 16-bit type code
inline constexpr std::size_t NODE = 10;             // 6 bytes
inline constexpr std::size_t NETWORK = 16;          // 4 bytes
inline constexpr std::size_t STATUS = 20;           // 8-bit: 1 logged in
inline constexpr std::size_t LOGIN_TIME = nwrec::USER_INFO_LOGIN_TIME;  // year-1900, month, day, h, min, s, 0
inline constexpr std::size_t PROJECTED = nwrec::USER_INFO_PROJECTED;    // signed 32-bit
inline constexpr std::size_t ELAPSED = 36;          // 32-bit clock ticks since login
inline constexpr std::size_t BROADCAST_MODE = 40;   // 8-bit
inline constexpr std::size_t OPEN_FILES = nwrec::USER_INFO_WORD46;      // 16-bit
inline constexpr std::size_t LOCKS = nwrec::USER_INFO_WORD48;           // 16-bit
inline constexpr std::size_t BYTES_READ = nwrec::USER_INFO_BYTES_A;     // 6-byte counter, high-low
inline constexpr std::size_t BYTES_WRITTEN = nwrec::USER_INFO_BYTES_B;  // 6-byte counter, high-low
inline constexpr std::size_t REQUESTS = nwrec::USER_INFO_VALUE64;       // 32-bit
}  // namespace userinfo

}  // namespace emu::records
