// The NetWare client functions Kavel calls, declared once.
//
// Each library's functions are one table, X(name, return type, parameters, argument names). The library
// expands the tables into lazily bound entry points; the emulated client expands them into its exported
// definitions, so both sides agree on every signature. Written from what each wrapper passes and reads.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the client entry points use the stdcall convention. Elsewhere NWAPI is empty,
// so every F_t below carries the platform default, and the loader and the emulated client agree on
// it.
#define NWAPI __stdcall
#else
#define NWAPI
#endif

using nuint8 = std::uint8_t;
using nuint16 = std::uint16_t;
using nuint32 = std::uint32_t;
using NWCCODE = std::uint32_t;        // completion code, 0 = success
using NWCONN_HANDLE = std::uint32_t;  // client connection handle
using NWCONN_NUM = std::uint16_t;     // connection number at a server
using NWOBJ_ID = std::uint32_t;       // bindery object ID, high-low byte order as stored
using NWOBJ_TYPE = std::uint16_t;     // bindery object type, high-low (user = 0x0100)
using NWDIR_HANDLE = std::uint8_t;

// Packed-date parts filled by NWUnpackDateTime.
struct NW_DATE {
    // Field order and widths are the layout NWUnpackDateTime writes into. Changing them changes
    // what both sides of that call read and write.
    nuint8 day;
    nuint8 month;
    // Year takes sixteen bits while day and month take one byte each, which makes the struct four
    // bytes.
    nuint16 year;
};
// Same shape as NW_DATE: two bytes, then a sixteen-bit field, for four bytes in all.
struct NW_TIME {
    nuint8 seconds;
    nuint8 minutes;
    nuint16 hours;
};

// Sizes and byte offsets of the client records and buffers the wrappers read or fill.
namespace nwrec {
// 48 bytes including the terminator, so a name holds at most 47 characters.
inline constexpr std::size_t OBJECT_NAME_SIZE = 48;  // bindery object and server names, zero included
// Three bytes wider than OBJECT_NAME_SIZE. A buffer sized for object names is too small for
// NWGetUserInfo.
inline constexpr std::size_t USER_NAME_SIZE = 51;    // NWGetUserInfo's name buffer
// The year is stored as an offset from 1900 so it fits in one byte, like the six fields after it.
inline constexpr std::size_t LOGIN_TIME_SIZE = 7;    // year-1900, month, day, hour, minute, second, weekday
// Same seven-byte layout as LOGIN_TIME_SIZE, so code that decodes one record can decode the other.
inline constexpr std::size_t DATE_TIME_SIZE = 7;     // same layout, server clock
// One segment of a property value. NWReadPropertyValue fetches them one at a time by segment
// number and reports through moreSegments whether another follows.
inline constexpr std::size_t PROPERTY_SEGMENT_SIZE = 128;
// 32 IDs of four bytes each is 128 bytes, exactly PROPERTY_SEGMENT_SIZE. A set-property segment is
// nothing but object IDs.
inline constexpr std::size_t SET_SLOTS = 32;          // object IDs per set-property segment
// Including the terminator, so a message holds at most 127 characters.
inline constexpr std::size_t MESSAGE_SIZE = 128;      // broadcast messages, zero included
// Upper bound for the connection and result lists passed to NWSendBroadcastMessage.
inline constexpr std::size_t MAX_BROADCAST_CONNS = 50;
inline constexpr std::size_t PATH_SIZE = 256;
// 4 network bytes, 6 node bytes and 2 socket bytes make the 12.
inline constexpr std::size_t INET_ADDR_SIZE = 12;     // network 0..3, node 4..9, socket 10..11

// Version-1 connection-information record of the connection-control library.
inline constexpr std::size_t CONN_INFO_SIZE = 256;
// The tree name runs from byte 12 to just before the connection number: bytes 12..47.
inline constexpr std::size_t CONN_INFO_TREE_NAME = 12;     // zero-terminated, up to byte 47
// Four bytes, 48..51. Bytes 52..55 are not named here, and the server name starts at 56.
inline constexpr std::size_t CONN_INFO_CONN_NUMBER = 48;   // 32-bit
// Ends at byte 104, well inside the 256-byte record.
inline constexpr std::size_t CONN_INFO_SERVER_NAME = 56;   // zero-terminated, 48 bytes
// Derived: 48 − 12 = 36 bytes for the tree name, terminator included.
inline constexpr std::size_t CONN_INFO_TREE_NAME_SIZE = CONN_INFO_CONN_NUMBER - CONN_INFO_TREE_NAME;

// Connection status record of the calls library (NWGetConnectionStatus).
inline constexpr std::size_t CONN_STATUS_SIZE = 256;
// Four bytes at the start of the record, 0..3.
inline constexpr std::size_t CONN_STATUS_CONN_NUMBER = 0;  // 32-bit
// Bytes 24..71, within CONN_STATUS_SIZE.
inline constexpr std::size_t CONN_STATUS_SERVER_NAME = 24; // zero-terminated, 48 bytes

// NWGetConnectionUsageStats: elapsed time 0..3, bytes read 4..9, bytes written 10..15, requests 16..19.
inline constexpr std::size_t USAGE_STATS_SIZE = 20;
// Four bytes, 0..3.
inline constexpr std::size_t USAGE_ELAPSED = 0;
// Six bytes, 4..9: wider than 32 bits, so reading it as a 32-bit value would drop its last two
// bytes.
inline constexpr std::size_t USAGE_BYTES_READ = 4;
// Also six bytes, 10..15.
inline constexpr std::size_t USAGE_BYTES_WRITTEN = 10;
// Four bytes, 16..19, ending exactly at USAGE_STATS_SIZE.
inline constexpr std::size_t USAGE_REQUESTS = 16;

// NWCCGetConnInfo information types and the lengths the wrappers pass.
inline constexpr nuint32 CONN_INFO_BROADCAST_STATE = 2;  // 16-bit
// Passed as infoType with a four-byte buffer length.
inline constexpr nuint32 CONN_INFO_CONN_NUMBER_TYPE = 5; // 32-bit
// 48 bytes, the same as OBJECT_NAME_SIZE, so an object-name buffer fits this reply.
inline constexpr nuint32 CONN_INFO_SERVER_NAME_TYPE = 7; // 48 bytes

// NWCCOpenConnByName name formats and open states.
inline constexpr nuint32 NAME_FORMAT_BIND = 2;
// Values for NWCCOpenConnByName's nameFormat argument.
inline constexpr nuint32 NAME_FORMAT_NDS_TREE = 8;
// Values for the openState argument, which NWCCOpenConnByName and NWCCOpenConnByRef both take.
inline constexpr nuint32 OPEN_LICENSED = 1;
inline constexpr nuint32 OPEN_UNLICENSED = 2;

// Extended server information (NWGetFileServerInfo).
inline constexpr std::size_t SERVER_INFO_EXT_SIZE = 160;
// Offsets into the 160-byte record handed to NWGetFileServerInfo.
inline constexpr std::size_t SERVER_INFO_EXT_TIME = 0;
inline constexpr std::size_t SERVER_INFO_EXT_STATUS = 24;
// SERVER_INFO_EXT_140 and SERVER_INFO_EXT_144 are named only by their offsets. Both four-byte
// reads end by byte 148, inside the record.
inline constexpr std::size_t SERVER_INFO_EXT_140 = 140;
inline constexpr std::size_t SERVER_INFO_EXT_144 = 144;

// Cache information (NWGetCacheInfo): twelve 32-bit values the wrappers read, at these offsets.
inline constexpr std::size_t CACHE_INFO_SIZE = 240;
// The offsets are not in ascending order: 196 and 200 come last. The array index, not the offset
// order, picks which value a wrapper reads. The largest offset is 228, and 228 + 4 = 232 stays
// inside the 240-byte record.
inline constexpr std::size_t CACHE_INFO_OFFSETS[12] = {0, 28, 84, 96, 160, 168, 216, 220, 224, 228, 196, 200};

// Pass-through records.
inline constexpr std::size_t FILE_SYSTEM_STATS_SIZE = 192;
// Only the sizes of these records are given. No field offsets are defined here.
inline constexpr std::size_t DISK_CACHE_STATS_SIZE = 208;

// User information record (NWGetUserInfo).
inline constexpr std::size_t USER_INFO_SIZE = 128;
// Bytes 21..27. Unlike LOGIN_TIME_SIZE, the seventh byte here is milliseconds, not a weekday, so
// the two seven-byte layouts are not interchangeable.
inline constexpr std::size_t USER_INFO_LOGIN_TIME = 21;   // year-1900, month, day, hour, minute, second, ms
// Bytes 32..35, read as signed.
inline constexpr std::size_t USER_INFO_PROJECTED = 32;    // signed 32-bit
// Bytes 46..47 and 48..49. The two six-byte fields that follow take 50..55 and 56..61.
inline constexpr std::size_t USER_INFO_WORD46 = 46;       // 16-bit
inline constexpr std::size_t USER_INFO_WORD48 = 48;       // 16-bit
inline constexpr std::size_t USER_INFO_BYTES_A = 50;      // six bytes
inline constexpr std::size_t USER_INFO_BYTES_B = 56;      // six bytes
// Bytes 64..67. Every field above lies inside USER_INFO_SIZE.
inline constexpr std::size_t USER_INFO_VALUE64 = 64;      // 32-bit

// Fifty 16-bit entries, 100 bytes, the same count as MAX_BROADCAST_CONNS.
inline constexpr std::size_t USER_CONN_LIST_SIZE = 50;    // 16-bit entries
}  // namespace nwrec

// CALWIN32: bindery, connections, file system, broadcasts, server facts.
#define KAVEL_CALWIN32_FUNCTIONS(X)                                                                                   \
    X(NWCallsInit, NWCCODE, (void* reserved1, void* reserved2), (reserved1, reserved2))                               \
    X(NWGetPrimaryConnectionID, NWCCODE, (NWCONN_HANDLE * conn), (conn))                                              \
    X(NWGetConnectionNumber, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM * connNumber), (conn, connNumber))              \
    X(NWGetFileServerName, NWCCODE, (NWCONN_HANDLE conn, char* serverName), (conn, serverName))                       \
    X(NWGetConnectionStatus, NWCCODE, (NWCONN_HANDLE conn, void* status, nuint32 statusSize),                         \
      (conn, status, statusSize))                                                                                     \
    X(NWGetConnectionList, NWCCODE,                                                                                   \
      (nuint32 mode, nuint16 * connList, nuint16 maxConns, nuint16 * numConns), (mode, connList, maxConns, numConns)) \
    X(NWGetConnectionHandle, NWCCODE,                                                                                 \
      (const char* serverName, nuint16 reserved1, NWCONN_HANDLE* conn, nuint16* reserved2),                           \
      (serverName, reserved1, conn, reserved2))                                                                       \
    X(NWSetPrimaryConnectionID, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                \
    X(NWGetConnectionInformation, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* objectName, NWOBJ_TYPE* objectType, NWOBJ_ID* objectID,       \
       nuint8* loginTime),                                                                                            \
      (conn, connNumber, objectName, objectType, objectID, loginTime))                                                \
    X(NWGetConnectionUsageStats, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, void* stats),                   \
      (conn, connNumber, stats))                                                                                      \
    X(NWGetInetAddr, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint8* inetAddr),                          \
      (conn, connNumber, inetAddr))                                                                                   \
    X(NWGetObjectName, NWCCODE, (NWCONN_HANDLE conn, NWOBJ_ID objectID, char* objectName, NWOBJ_TYPE* objectType),    \
      (conn, objectID, objectName, objectType))                                                                       \
    X(NWGetObjectID, NWCCODE,                                                                                         \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, NWOBJ_ID* objectID),                        \
      (conn, objectName, objectType, objectID))                                                                       \
    X(NWLongSwap, nuint32, (nuint32 value), (value))                                                                  \
    X(NWGetFileServerDateAndTime, NWCCODE, (NWCONN_HANDLE conn, nuint8 * dateTime), (conn, dateTime))                 \
    X(NWSetFileServerDateAndTime, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, nuint8 year, nuint8 month, nuint8 day, nuint8 hour, nuint8 minute, nuint8 second),         \
      (conn, year, month, day, hour, minute, second))                                                                 \
    X(NWGetMaximumConnections, NWCCODE, (nuint16 * maxConns), (maxConns))                                             \
    X(NWSetNetWareErrorMode, NWCCODE, (nuint8 mode, nuint8 * prevMode), (mode, prevMode))                             \
    X(NWScanObject, NWCCODE,                                                                                          \
      (NWCONN_HANDLE conn, const char* searchName, NWOBJ_TYPE searchType, NWOBJ_ID* objectID, char* objectName,       \
       NWOBJ_TYPE* objectType, nuint8* hasProperties, nuint8* objectFlags, nuint8* objectSecurity),                   \
      (conn, searchName, searchType, objectID, objectName, objectType, hasProperties, objectFlags, objectSecurity))   \
    X(NWReadPropertyValue, NWCCODE,                                                                                   \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName, nuint8 segment,   \
       nuint8* value, nuint8* moreSegments, nuint8* propertyFlags),                                                  \
      (conn, objectName, objectType, propertyName, segment, value, moreSegments, propertyFlags))                      \
    X(NWIsObjectInSet, NWCCODE,                                                                                       \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                   \
       const char* memberName, NWOBJ_TYPE memberType),                                                                \
      (conn, objectName, objectType, propertyName, memberName, memberType))                                           \
    X(NWVerifyObjectPassword, NWCCODE,                                                                                \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* password),                      \
      (conn, objectName, objectType, password))                                                                       \
    X(NWCheckConsolePrivileges, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                \
    X(NWIsManager, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                             \
    X(NWGetObjectConnectionNumbers, NWCCODE,                                                                          \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, nuint16* numConns, NWCONN_NUM* connList,    \
       nuint16 maxConns),                                                                                             \
      (conn, objectName, objectType, numConns, connList, maxConns))                                                   \
    X(NWSetBroadcastMode, NWCCODE, (NWCONN_HANDLE conn, nuint16 mode), (conn, mode))                                  \
    X(NWEnableBroadcasts, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                      \
    X(NWDisableBroadcasts, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                     \
    X(NWGetBroadCastMessage, NWCCODE, (NWCONN_HANDLE conn, char* message), (conn, message))                           \
    X(NWBroadcastToConsole, NWCCODE, (NWCONN_HANDLE conn, const char* message), (conn, message))                      \
    X(NWSendBroadcastMessage, NWCCODE,                                                                                \
      (NWCONN_HANDLE conn, const char* message, nuint16 numConns, const NWCONN_NUM* connList, nuint8* resultList),    \
      (conn, message, numConns, connList, resultList))                                                                \
    X(NWGetFileServerInformation, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, char* serverName, nuint8* majorVersion, nuint8* minorVersion, nuint8* revision,            \
       nuint16* maxConns, nuint16* maxConnsUsed, nuint16* connsInUse, nuint16* numVolumes, nuint8* SFTLevel,          \
       nuint8* TTSLevel),                                                                                             \
      (conn, serverName, majorVersion, minorVersion, revision, maxConns, maxConnsUsed, connsInUse, numVolumes,        \
       SFTLevel, TTSLevel))                                                                                           \
    X(NWGetFileServerInfo, NWCCODE, (NWCONN_HANDLE conn, void* info), (conn, info))                                   \
    X(NWGetCacheInfo, NWCCODE, (NWCONN_HANDLE conn, void* info), (conn, info))                                        \
    X(NWGetFileSystemStats, NWCCODE, (NWCONN_HANDLE conn, void* stats), (conn, stats))                                \
    X(NWGetDiskCacheStats, NWCCODE, (NWCONN_HANDLE conn, void* stats), (conn, stats))                                 \
    X(NWGetNetworkSerialNumber, NWCCODE, (NWCONN_HANDLE conn, nuint32 * serialNumber, nuint16 * appNumber),           \
      (conn, serialNumber, appNumber))                                                                                \
    X(NWParseNetWarePath, NWCCODE,                                                                                    \
      (const char* path, NWCONN_HANDLE* conn, NWDIR_HANDLE* dirHandle, char* newPath),                                \
      (path, conn, dirHandle, newPath))                                                                               \
    X(NWGetFileServerLoginStatus, NWCCODE, (NWCONN_HANDLE conn, nuint8 * loginEnabled), (conn, loginEnabled))         \
    X(NWGetUserInfo, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* userName, void* userInfo),            \
      (conn, connNumber, userName, userInfo))                                                                         \
    X(NWUnpackDateTime, NWCCODE, (nuint32 dateTime, NW_DATE * date, NW_TIME * time), (dateTime, date, time))

// CLXWIN32: connection control. Every function here begins with NWCC.
#define KAVEL_CLXWIN32_FUNCTIONS(X)                                                                                   \
    X(NWCCGetPrimConnRef, NWCCODE, (nuint32 * connRef), (connRef))                                                    \
    X(NWCCOpenConnByRef, NWCCODE, (nuint32 connRef, nuint32 openState, nuint32 reserved, NWCONN_HANDLE * conn),       \
      (connRef, openState, reserved, conn))                                                                           \
    X(NWCCGetConnInfo, NWCCODE, (NWCONN_HANDLE conn, nuint32 infoType, nuint32 length, void* buffer),                 \
      (conn, infoType, length, buffer))                                                                               \
    X(NWCCGetAllConnInfo, NWCCODE, (NWCONN_HANDLE conn, nuint32 infoVersion, void* connInfo),                         \
      (conn, infoVersion, connInfo))                                                                                  \
    X(NWCCGetAllConnRefInfo, NWCCODE, (nuint32 connRef, nuint32 infoVersion, void* connInfo),                         \
      (connRef, infoVersion, connInfo))                                                                               \
    X(NWCCScanConnRefs, NWCCODE, (nuint32 * scanIterator, nuint32 * connRef), (scanIterator, connRef))                \
    X(NWCCSetPrefServerName, NWCCODE, (const char* serverName), (serverName))                                         \
    X(NWCCOpenConnByName, NWCCODE,                                                                                    \
      (NWCONN_HANDLE startConn, const char* name, nuint32 nameFormat, nuint32 openState, nuint32 tranType,            \
       NWCONN_HANDLE* conn),                                                                                          \
      (startConn, name, nameFormat, openState, tranType, conn))

// NETWIN32 and LOCWIN32: directory services and Unicode tables (filled as those units arrive).
#define KAVEL_NETWIN32_FUNCTIONS(X)
// The NETWIN32 and LOCWIN32 tables expand to nothing, so no F_t or F_lib exists yet for those
// libraries, even though the declaration macros below run over them.
#define KAVEL_LOCWIN32_FUNCTIONS(X)

namespace nwclient {

// Each enumerator has a matching case in libraryName. A new library needs both an enumerator and a
// name there.
enum class Library : std::uint8_t { CALWIN32, CLXWIN32, NETWIN32, LOCWIN32 };

// The DLL name each library is loaded by.
constexpr const char* libraryName(Library lib) {
    // Constexpr, so the DLL name of a function's F_lib can be taken at compile time.
    switch (lib) {
        case Library::CALWIN32: return "CALWIN32.DLL";
        case Library::CLXWIN32: return "CLXWIN32.DLL";
        case Library::NETWIN32: return "NETWIN32.DLL";
        case Library::LOCWIN32: return "LOCWIN32.DLL";
    }
    // Reached only for a value outside the four enumerators, for example one produced by a cast.
    return "";
}

// For every function F: the function type F_t and the library F_lib it is exported from.
#define KAVEL_DECLARE_TYPE_CAL(name, ret, params, args)                                                               \
    using name##_t = ret NWAPI params;                                                                                \
    inline constexpr Library name##_lib = Library::CALWIN32;
// Identical to the CALWIN32 macro except for the library. Each table must be expanded with its own
// macro so that F_lib names the DLL that exports F.
#define KAVEL_DECLARE_TYPE_CLX(name, ret, params, args)                                                               \
    using name##_t = ret NWAPI params;                                                                                \
    inline constexpr Library name##_lib = Library::CLXWIN32;
// The NETWIN32 version of the same pair.
#define KAVEL_DECLARE_TYPE_NET(name, ret, params, args)                                                               \
    using name##_t = ret NWAPI params;                                                                                \
    inline constexpr Library name##_lib = Library::NETWIN32;
// The LOCWIN32 version of the same pair.
#define KAVEL_DECLARE_TYPE_LOC(name, ret, params, args)                                                               \
    using name##_t = ret NWAPI params;                                                                                \
    inline constexpr Library name##_lib = Library::LOCWIN32;
// For example, the NWGetPrimaryConnectionID row yields NWGetPrimaryConnectionID_t = NWCCODE NWAPI
// (NWCONN_HANDLE* conn) and NWGetPrimaryConnectionID_lib = Library::CALWIN32. The argument-name
// column goes unused here. The macros are undefined afterwards so they do not leak to includers.
KAVEL_CALWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_CAL)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_CLX)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_NET)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_LOC)
#undef KAVEL_DECLARE_TYPE_CAL
#undef KAVEL_DECLARE_TYPE_CLX
#undef KAVEL_DECLARE_TYPE_NET
#undef KAVEL_DECLARE_TYPE_LOC

}  // namespace nwclient
