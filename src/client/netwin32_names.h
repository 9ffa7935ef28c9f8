// NETWIN32, names, identity, login and servers: converting names, mapping objects to IDs, logging in and
// out, passwords, directory servers, their connections and the trees the workstation sees.
#pragma once

// Lists, one X entry per function, the NETWIN32 calls for names, identity, login and servers. Each
// entry hands X the function's name, its gate, its return type, its parameter list and an argument
// list naming those parameters in the same order, so an expansion can forward a call unchanged.
// Gates follow the work: name conversions need nothing, lookups and scans read, and login, logout,
// password, connection and lock calls change. Only NWIsDSServer returns nuint16; the rest return
// NWDSCCODE. Output names are plain char* with no length, so the caller's buffer must be large
// enough.
#define KAVEL_NETWIN32_NAMES(X)                                                                                   \
    X(NWDSCanonicalizeName, NONE, NWDSCCODE, (NWDSContextHandle context, const char* objectName, char* canonName), \
      (context, objectName, canonName))                                                                           \
    X(NWDSAbbreviateName, NONE, NWDSCCODE, (NWDSContextHandle context, const char* inName, char* abbrevName),     \
      (context, inName, abbrevName))                                                                              \
    X(NWDSRemoveAllTypes, NONE, NWDSCCODE, (NWDSContextHandle context, const char* name, char* typelessName),     \
      (context, name, typelessName))                                                                              \
    X(NWDSGetPartitionRoot, READ, NWDSCCODE,                                                                      \
      (NWDSContextHandle context, const char* objectName, char* partitionRoot), (context, objectName, partitionRoot))\
    X(NWDSWhoAmI, READ, NWDSCCODE, (NWDSContextHandle context, char* objectName), (context, objectName))           \
    X(NWDSGetServerDN, READ, NWDSCCODE, (NWDSContextHandle context, NWCONN_HANDLE conn, char* serverDN),          \
      (context, conn, serverDN))                                                                                  \
    X(NWDSGetBinderyContext, READ, NWDSCCODE,                                                                     \
      (NWDSContextHandle context, NWCONN_HANDLE conn, char* binderyContext), (context, conn, binderyContext))     \
    X(NWDSMapNameToID, READ, NWDSCCODE,                                                                           \
      (NWDSContextHandle context, NWCONN_HANDLE conn, const char* objectName, nuint32* objectID),                 \
      (context, conn, objectName, objectID))                                                                      \
    X(NWDSAuditGetObjectID, READ, NWDSCCODE,                                                                      \
      (NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn, nuint32* objectID),               \
      (context, objectName, conn, objectID))                                                                      \
    X(NWDSMapIDToName, READ, NWDSCCODE,                                                                           \
      (NWDSContextHandle context, NWCONN_HANDLE conn, nuint32 objectID, char* objectName),                        \
      (context, conn, objectID, objectName))                                                                      \
    X(NWDSLogin, CHANGE, NWDSCCODE,                                                                               \
      (NWDSContextHandle context, nuint32 optionsFlag, const char* objectName, const char* password,             \
       nuint32 validityPeriod),                                                                                   \
      (context, optionsFlag, objectName, password, validityPeriod))                                               \
    X(NWDSLogout, CHANGE, NWDSCCODE, (NWDSContextHandle context), (context))                                       \
    X(NWDSVerifyObjectPassword, CHANGE, NWDSCCODE,                                                                \
      (NWDSContextHandle context, nuint32 optionsFlag, const char* objectName, const char* password),             \
      (context, optionsFlag, objectName, password))                                                               \
    X(NWDSChangeObjectPassword, CHANGE, NWDSCCODE,                                                                \
      (NWDSContextHandle context, nuint32 optionsFlag, const char* objectName, const char* oldPassword,          \
       const char* newPassword),                                                                                  \
      (context, optionsFlag, objectName, oldPassword, newPassword))                                               \
    X(NWDSOpenConnToNDSServer, CHANGE, NWDSCCODE,                                                                 \
      (NWDSContextHandle context, const char* serverName, NWCONN_HANDLE* conn), (context, serverName, conn))      \
    X(NWDSAuthenticateConn, CHANGE, NWDSCCODE, (NWDSContextHandle context, NWCONN_HANDLE conn), (context, conn))   \
    X(NWDSAuthenticate, CHANGE, NWDSCCODE, (NWCONN_HANDLE conn, nuint32 optionsFlag, void* sessionKey),           \
      (conn, optionsFlag, sessionKey))                                                                            \
    X(NWDSResolveName, READ, NWDSCCODE,                                                                           \
      (NWDSContextHandle context, const char* objectName, NWCONN_HANDLE* conn, nuint32* objectID),               \
      (context, objectName, conn, objectID))                                                                      \
    X(NWDSCanDSAuthenticate, READ, NWDSCCODE, (NWDSContextHandle context), (context))                              \
    X(NWIsDSServer, READ, nuint16, (NWCONN_HANDLE conn, char* treeName), (conn, treeName))                         \
    X(NWGetPreferredDSServer, READ, NWDSCCODE, (NWCONN_HANDLE * conn), (conn))                                     \
    X(NWSetPreferredDSTree, CHANGE, NWDSCCODE, (nuint16 length, const char* treeName), (length, treeName))         \
    X(NWDSGetDSVerInfo, READ, NWDSCCODE,                                                                          \
      (NWCONN_HANDLE conn, nuint32 * dsVersion, nuint32 * rootMostEntryDepth, char* sapName, nuint32* flags,     \
       char* treeName),                                                                                           \
      (conn, dsVersion, rootMostEntryDepth, sapName, flags, treeName))                                            \
    X(NWDSScanForAvailableTrees, READ, NWDSCCODE,                                                                 \
      (NWDSContextHandle context, NWCONN_HANDLE conn, const char* scanFilter, nint32* scanIndex, char* treeName), \
      (context, conn, scanFilter, scanIndex, treeName))                                                           \
    X(NWDSUnlockConnection, CHANGE, NWDSCCODE, (NWCONN_HANDLE conn), (conn))                                       \
    X(NWDSLockConnection, CHANGE, NWDSCCODE, (NWCONN_HANDLE conn), (conn))                                         \
    X(NWDSSetMonitoredConnection, CHANGE, NWDSCCODE, (NWCONN_HANDLE conn), (conn))
