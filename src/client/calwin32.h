// CALWIN32: bindery, connections, file system, broadcasts, server facts, queues.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
// The library's table is the union of its areas; an area that grows long gets a file of its own
// (calwin32_<area>.h defining KAVEL_CALWIN32_<AREA>(X)) and one line below.
#pragma once

#include <kavel/client/calwin32_bindery.h>
#include <kavel/client/calwin32_control.h>
#include <kavel/client/calwin32_drives.h>
#include <kavel/client/calwin32_files.h>
#include <kavel/client/calwin32_queues.h>

// Expands X once per function of the library, core area first and then files, bindery, queues,
// drives and control, so a table built from it lists them in that order. CORE may be defined below
// because a macro body is only expanded where FUNCTIONS is used. Parameters and argument names
// travel in parentheses so their inner commas do not split X's five arguments, and X can paste
// them straight after a name: NWLongSwap gives (nuint32 value) for a declaration and (value) for a
// forwarding call. Every line but the last must end in a backslash.
#define KAVEL_CALWIN32_FUNCTIONS(X)                                                                             \
    KAVEL_CALWIN32_CORE(X) KAVEL_CALWIN32_FILES(X) KAVEL_CALWIN32_BINDERY(X) KAVEL_CALWIN32_QUEUES(X)            \
        KAVEL_CALWIN32_DRIVES(X) KAVEL_CALWIN32_CONTROL(X)

// Connections, identity, bindery reads, broadcasts and server facts.
#define KAVEL_CALWIN32_CORE(X)                                                                                    \
    X(NWCallsInit, READ, NWCCODE, (void* reserved1, void* reserved2), (reserved1, reserved2))                          \
    X(NWGetPrimaryConnectionID, READ, NWCCODE, (NWCONN_HANDLE * conn), (conn))                                         \
    X(NWGetConnectionNumber, READ, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM * connNumber), (conn, connNumber))         \
    X(NWGetFileServerName, READ, NWCCODE, (NWCONN_HANDLE conn, char* serverName), (conn, serverName))                  \
    X(NWGetConnectionStatus, READ, NWCCODE, (NWCONN_HANDLE conn, void* status, nuint32 statusSize),                    \
      (conn, status, statusSize))                                                                                      \
    X(NWGetConnectionList, READ, NWCCODE, (nuint32 mode, nuint16 * connList, nuint16 maxConns, nuint16 * numConns),    \
      (mode, connList, maxConns, numConns))                                                                            \
    X(NWGetConnectionHandle, READ, NWCCODE,                                                                            \
      (const char* serverName, nuint16 reserved1, NWCONN_HANDLE* conn, nuint16* reserved2),                            \
      (serverName, reserved1, conn, reserved2))                                                                        \
    X(NWSetPrimaryConnectionID, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                         \
    X(NWGetConnectionInformation, READ, NWCCODE,                                                                       \
      (NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* objectName, NWOBJ_TYPE* objectType, NWOBJ_ID* objectID,        \
       nuint8* loginTime),                                                                                             \
      (conn, connNumber, objectName, objectType, objectID, loginTime))                                                 \
    X(NWGetConnectionUsageStats, READ, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, void* stats),              \
      (conn, connNumber, stats))                                                                                       \
    X(NWGetInetAddr, READ, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint8* inetAddr),                     \
      (conn, connNumber, inetAddr))                                                                                    \
    X(NWGetObjectName, READ, NWCCODE,                                                                                  \
      (NWCONN_HANDLE conn, NWOBJ_ID objectID, char* objectName, NWOBJ_TYPE* objectType),                               \
      (conn, objectID, objectName, objectType))                                                                        \
    X(NWGetObjectID, READ, NWCCODE,                                                                                    \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, NWOBJ_ID* objectID),                         \
      (conn, objectName, objectType, objectID))                                                                        \
    X(NWLongSwap, NONE, nuint32, (nuint32 value), (value))                                                             \
    X(NWGetFileServerDateAndTime, READ, NWCCODE, (NWCONN_HANDLE conn, nuint8 * dateTime), (conn, dateTime))            \
    X(NWSetFileServerDateAndTime, CHANGE, NWCCODE,                                                                     \
      (NWCONN_HANDLE conn, nuint8 year, nuint8 month, nuint8 day, nuint8 hour, nuint8 minute, nuint8 second),          \
      (conn, year, month, day, hour, minute, second))                                                                  \
    X(NWGetMaximumConnections, READ, NWCCODE, (nuint16 * maxConns), (maxConns))                                        \
    X(NWSetNetWareErrorMode, CHANGE, NWCCODE, (nuint8 mode, nuint8 * prevMode), (mode, prevMode))                      \
    X(NWScanObject, READ, NWCCODE,                                                                                     \
      (NWCONN_HANDLE conn, const char* searchName, NWOBJ_TYPE searchType, NWOBJ_ID* objectID, char* objectName,        \
       NWOBJ_TYPE* objectType, nuint8* hasProperties, nuint8* objectFlags, nuint8* objectSecurity),                    \
      (conn, searchName, searchType, objectID, objectName, objectType, hasProperties, objectFlags, objectSecurity))    \
    X(NWReadPropertyValue, READ, NWCCODE,                                                                              \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName, nuint8 segment,    \
       nuint8* value, nuint8* moreSegments, nuint8* propertyFlags),                                                    \
      (conn, objectName, objectType, propertyName, segment, value, moreSegments, propertyFlags))                       \
    X(NWIsObjectInSet, READ, NWCCODE,                                                                                  \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* propertyName,                    \
       const char* memberName, NWOBJ_TYPE memberType),                                                                 \
      (conn, objectName, objectType, propertyName, memberName, memberType))                                            \
    X(NWVerifyObjectPassword, CHANGE, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* password),                       \
      (conn, objectName, objectType, password))                                                                        \
    X(NWCheckConsolePrivileges, READ, NWCCODE, (NWCONN_HANDLE conn), (conn))                                           \
    X(NWIsManager, READ, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                        \
    X(NWGetObjectConnectionNumbers, READ, NWCCODE,                                                                     \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, nuint16* numConns, NWCONN_NUM* connList,     \
       nuint16 maxConns),                                                                                              \
      (conn, objectName, objectType, numConns, connList, maxConns))                                                    \
    X(NWSetBroadcastMode, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint16 mode), (conn, mode))                           \
    X(NWEnableBroadcasts, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                               \
    X(NWDisableBroadcasts, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                              \
    X(NWGetBroadCastMessage, CHANGE, NWCCODE, (NWCONN_HANDLE conn, char* message), (conn, message))                    \
    X(NWBroadcastToConsole, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* message), (conn, message))               \
    X(NWSendBroadcastMessage, CHANGE, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, const char* message, nuint16 numConns, const NWCONN_NUM* connList, nuint8* resultList),     \
      (conn, message, numConns, connList, resultList))                                                                 \
    X(NWGetFileServerInformation, READ, NWCCODE,                                                                       \
      (NWCONN_HANDLE conn, char* serverName, nuint8* majorVersion, nuint8* minorVersion, nuint8* revision,             \
       nuint16* maxConns, nuint16* maxConnsUsed, nuint16* connsInUse, nuint16* numVolumes, nuint8* SFTLevel,           \
       nuint8* TTSLevel),                                                                                              \
      (conn, serverName, majorVersion, minorVersion, revision, maxConns, maxConnsUsed, connsInUse, numVolumes,         \
       SFTLevel, TTSLevel))                                                                                            \
    X(NWGetFileServerInfo, READ, NWCCODE, (NWCONN_HANDLE conn, void* info), (conn, info))                              \
    X(NWGetCacheInfo, READ, NWCCODE, (NWCONN_HANDLE conn, void* info), (conn, info))                                   \
    X(NWGetFileSystemStats, READ, NWCCODE, (NWCONN_HANDLE conn, void* stats), (conn, stats))                           \
    X(NWGetDiskCacheStats, READ, NWCCODE, (NWCONN_HANDLE conn, void* stats), (conn, stats))                            \
    X(NWGetNetworkSerialNumber, READ, NWCCODE, (NWCONN_HANDLE conn, nuint32 * serialNumber, nuint16 * appNumber),      \
      (conn, serialNumber, appNumber))                                                                                 \
    X(NWParseNetWarePath, READ, NWCCODE,                                                                               \
      (const char* path, NWCONN_HANDLE* conn, NWDIR_HANDLE* dirHandle, char* newPath),                                 \
      (path, conn, dirHandle, newPath))                                                                                \
    X(NWGetFileServerLoginStatus, READ, NWCCODE, (NWCONN_HANDLE conn, nuint8 * loginEnabled), (conn, loginEnabled))    \
    X(NWGetUserInfo, READ, NWCCODE, (NWCONN_HANDLE conn, NWCONN_NUM connNumber, char* userName, void* userInfo),       \
      (conn, connNumber, userName, userInfo))                                                                          \
    X(NWUnpackDateTime, NONE, NWCCODE, (nuint32 dateTime, NW_DATE * date, NW_TIME * time), (dateTime, date, time))
