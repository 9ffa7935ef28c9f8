// CALWIN32: control of a server: semaphores, logins, attaching and logging in, connections, NLMs, NCF files,
// volumes mounted and server parameters. One line per function, as in calwin32.h.
// KavelServerUp is no NetWare function: the emulated network offers it so that a server brought down can be
// started again (a real server is started at its own console); a real client has no such entry.
#pragma once

// Lists the server-control calls as an X-macro: each entry passes X the name, the gate, the
// NWCCODE return type, the parameter list and the bare argument names, so one expansion can
// declare a function and another can forward the same arguments unchanged. Only
// NWExamineSemaphore, NWGetNLMLoadedList and NWGetNLMInfo are READ; every other entry is CHANGE.
// NWOpenSemaphore writes the semHandle that the wait, signal, examine and close calls then take.
// NWAttachToFileServer writes the NWCONN_HANDLE that login, logout and detach take.
// NWAttachToFileServer and KavelServerUp take a server name instead of a connection.
#define KAVEL_CALWIN32_CONTROL(X)                                                                                  \
    X(NWOpenSemaphore, CHANGE, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, const char* name, nint16 initialValue, nuint32* semHandle, nuint16* openCount),          \
      (conn, name, initialValue, semHandle, openCount))                                                             \
    X(NWWaitOnSemaphore, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint32 semHandle, nuint16 timeOut),                 \
      (conn, semHandle, timeOut))                                                                                   \
    X(NWSignalSemaphore, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint32 semHandle), (conn, semHandle))               \
    X(NWExamineSemaphore, READ, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, nuint32 semHandle, nint16 * value, nuint16 * openCount), (conn, semHandle, value,       \
                                                                                      openCount))                  \
    X(NWCloseSemaphore, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint32 semHandle), (conn, semHandle))                \
    X(NWDisableFileServerLogin, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                      \
    X(NWEnableFileServerLogin, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                       \
    X(NWDownFileServer, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint8 forceFlag), (conn, forceFlag))                 \
    X(NWAttachToFileServer, CHANGE, NWCCODE, (const char* serverName, nuint16 scopeFlag, NWCONN_HANDLE* conn),      \
      (serverName, scopeFlag, conn))                                                                                \
    X(NWLoginToFileServer, CHANGE, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType, const char* password),                    \
      (conn, objectName, objectType, password))                                                                     \
    X(NWLogoutFromFileServer, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                        \
    X(NWDetachFromFileServer, CHANGE, NWCCODE, (NWCONN_HANDLE conn), (conn))                                        \
    X(NWClearConnectionNumber, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint32 connNumber), (conn, connNumber))       \
    X(NWGetNLMLoadedList, READ, NWCCODE, (NWCONN_HANDLE conn, nuint32 startNumber, void* reply),                    \
      (conn, startNumber, reply))                                                                                   \
    X(NWGetNLMInfo, READ, NWCCODE,                                                                                  \
      (NWCONN_HANDLE conn, nuint32 nlmNumber, char* fileName, char* nlmName, char* copyright, void* info),          \
      (conn, nlmNumber, fileName, nlmName, copyright, info))                                                        \
    X(NWSMExecuteNCFFile, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* path), (conn, path))                    \
    X(NWSMLoadNLM, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* loadCommand), (conn, loadCommand))             \
    X(NWSMUnloadNLM, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* nlmName), (conn, nlmName))                   \
    X(NWSMMountVolume, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* volumeName, nuint32* volumeNumber),        \
      (conn, volumeName, volumeNumber))                                                                             \
    X(NWSMDismountVolumeByName, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* volumeName), (conn, volumeName))  \
    X(NWSMSetDynamicCmdStrValue, CHANGE, NWCCODE,                                                                   \
      (NWCONN_HANDLE conn, const char* parameterName, const char* value), (conn, parameterName, value))            \
    X(NWSMSetDynamicCmdIntValue, CHANGE, NWCCODE, (NWCONN_HANDLE conn, const char* parameterName, nuint32 value),   \
      (conn, parameterName, value))                                                                                 \
    X(KavelServerUp, CHANGE, NWCCODE, (const char* serverName), (serverName))
