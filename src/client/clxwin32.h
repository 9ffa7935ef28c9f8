// CLXWIN32: connection control. Every function here begins with NWCC.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
#pragma once

#define KAVEL_CLXWIN32_FUNCTIONS(X)                                                                                    \
    X(NWCCGetPrimConnRef, READ, NWCCODE, (nuint32 * connRef), (connRef))                                               \
    X(NWCCOpenConnByRef, CHANGE, NWCCODE,                                                                              \
      (nuint32 connRef, nuint32 openState, nuint32 reserved, NWCONN_HANDLE * conn),                                    \
      (connRef, openState, reserved, conn))                                                                            \
    X(NWCCGetConnInfo, READ, NWCCODE, (NWCONN_HANDLE conn, nuint32 infoType, nuint32 length, void* buffer),            \
      (conn, infoType, length, buffer))                                                                                \
    X(NWCCGetAllConnInfo, READ, NWCCODE, (NWCONN_HANDLE conn, nuint32 infoVersion, void* connInfo),                    \
      (conn, infoVersion, connInfo))                                                                                   \
    X(NWCCGetAllConnRefInfo, READ, NWCCODE, (nuint32 connRef, nuint32 infoVersion, void* connInfo),                    \
      (connRef, infoVersion, connInfo))                                                                                \
    X(NWCCScanConnRefs, READ, NWCCODE, (nuint32 * scanIterator, nuint32 * connRef), (scanIterator, connRef))           \
    X(NWCCSetPrefServerName, CHANGE, NWCCODE, (const char* serverName), (serverName))                                  \
    X(NWCCOpenConnByName, CHANGE, NWCCODE,                                                                             \
      (NWCONN_HANDLE startConn, const char* name, nuint32 nameFormat, nuint32 openState, nuint32 tranType,             \
       NWCONN_HANDLE* conn),                                                                                           \
      (startConn, name, nameFormat, openState, tranType, conn))                                                      \
    KAVEL_CLXWIN32_SHARED(X)

// Connection calls NETWIN32.DLL exports as well; the directory unit binds them there.
#define KAVEL_CLXWIN32_SHARED(X)                                                                                       \
    X(NWCCCloseConn, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                                    \
    X(NWCCLicenseConn, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))
