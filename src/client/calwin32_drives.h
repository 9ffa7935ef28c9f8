// CALWIN32: the workstation's drives, paths taken apart, copies on the server and open files.
// One line per function: X(name, gate, return type, parameters, argument names), as in calwin32.h.
// KavelRedirectPath is no NetWare function: it is the workstation's redirector, which on Windows lets the
// system's file calls open F:\DIR\FILE on a mapped drive. Here the platform stand-in asks it for the host
// file behind such a path (src/platform/redirector.h); 0 and the path, or a completion code.
#pragma once

// Lists the drive, path, copy and open-file calls as an X-macro, with the same five fields per
// entry as the other CALWIN32 lists. NWSetDriveBase, NWDeleteDriveBase and NWFileServerFileCopy
// are CHANGE; the rest are READ. The scans take their iterator or sequence by pointer and hand it
// back advanced, so the caller passes the same variable on each call. The untyped buffers follow
// the layouts in control_records.h: for example, NWScanOpenFilesByConn2 fills a 16-byte control
// record and a 276-byte open-file record, and NWScanConnectionsUsingFile fills an 8-byte usage
// record and a 20-byte summary.
#define KAVEL_CALWIN32_DRIVES(X)                                                                                   \
    X(NWSetDriveBase, CHANGE, NWCCODE,                                                                              \
      (nuint16 driveNumber, NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* dirPath, nuint16 driveScope),   \
      (driveNumber, conn, dirHandle, dirPath, driveScope))                                                          \
    X(NWDeleteDriveBase, CHANGE, NWCCODE, (nuint16 driveNumber, nuint16 driveScope), (driveNumber, driveScope))    \
    X(NWGetFirstDrive, READ, NWCCODE, (nuint16 * firstDrive), (firstDrive))                                         \
    X(NWGetDriveStatus, READ, NWCCODE,                                                                              \
      (nuint16 driveNumber, nuint16 pathFormat, nuint16 * status, NWCONN_HANDLE * conn, char* rootPath,            \
       char* relativePath, char* fullPath),                                                                         \
      (driveNumber, pathFormat, status, conn, rootPath, relativePath, fullPath))                                    \
    X(NWParsePath, READ, NWCCODE,                                                                                   \
      (const char* path, char* serverName, NWCONN_HANDLE* conn, char* volumeName, char* dirPath),                   \
      (path, serverName, conn, volumeName, dirPath))                                                                \
    X(NWConvertFileHandle, READ, NWCCODE,                                                                           \
      (nuint32 fileHandle, nuint16 handleType, nuint8 * netwareHandle, NWCONN_HANDLE * conn),                      \
      (fileHandle, handleType, netwareHandle, conn))                                                                \
    X(NWFileServerFileCopy, CHANGE, NWCCODE,                                                                        \
      (nuint32 sourceHandle, nuint32 destHandle, nuint32 sourceOffset, nuint32 destOffset, nuint32 bytesToCopy,     \
       nuint32 * bytesCopied),                                                                                      \
      (sourceHandle, destHandle, sourceOffset, destOffset, bytesToCopy, bytesCopied))                               \
    X(NWScanOpenFilesByConn2, READ, NWCCODE,                                                                        \
      (NWCONN_HANDLE conn, NWCONN_NUM connNumber, nuint32 * iterator, void* control, void* openFile),               \
      (conn, connNumber, iterator, control, openFile))                                                              \
    X(NWIntScanDirectoryInformation2, READ, NWCCODE,                                                                \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* searchPath, nuint8* sequence, char* dirName,         \
       nuint32* dirDateTime, NWOBJ_ID* ownerID, nuint8* rightsMask, nuint16 augmentFlag),                           \
      (conn, dirHandle, searchPath, sequence, dirName, dirDateTime, ownerID, rightsMask, augmentFlag))              \
    X(NWScanConnectionsUsingFile, READ, NWCCODE,                                                                    \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* filePath, nuint32* iterator, void* usage,            \
       void* summary),                                                                                              \
      (conn, dirHandle, filePath, iterator, usage, summary))                                                        \
    X(KavelRedirectPath, READ, NWCCODE, (const char* windowsPath, char* hostPath, nuint32 hostPathSize),            \
      (windowsPath, hostPath, hostPathSize))
