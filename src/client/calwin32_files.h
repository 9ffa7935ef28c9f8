// CALWIN32, file system: volumes, directory scans, file attributes, trustees of directories, disk
// restrictions and salvageable deleted files. Lines as in calwin32.h; records in file_records.h.
#pragma once

// Lists the file-system calls as an X-macro, one entry per function, each returning NWCCODE and
// gated READ or CHANGE. Allocating or freeing a directory handle, setting attributes, information
// or space limits, and recovering or purging deleted files are CHANGE; the rest are READ.
// NWAllocTemporaryDirectoryHandle writes a handle that later calls take as dirHandle until
// NWDeallocateDirectoryHandle releases it. NWScanForDeletedFiles writes the iterHandle, volNumber
// and dirBase that NWRecoverDeletedFile and NWPurgeDeletedFile then take by value, so one scan
// step comes first. Volume numbers are nuint8 in some entries and nuint16 or nuint32 in others, so
// 256 would not fit an nuint8 one.
#define KAVEL_CALWIN32_FILES(X)                                                                                        \
    X(NWGetVolumeName, READ, NWCCODE, (NWCONN_HANDLE conn, nuint16 volNumber, char* volName),                          \
      (conn, volNumber, volName))                                                                                      \
    X(NWGetVolumeNumber, READ, NWCCODE, (NWCONN_HANDLE conn, const char* volName, nuint16* volNumber),                 \
      (conn, volName, volNumber))                                                                                      \
    X(NWGetVolumeStats, READ, NWCCODE, (NWCONN_HANDLE conn, nuint8 volNumber, void* stats),                            \
      (conn, volNumber, stats))                                                                                        \
    X(NWGetVolumeInfoWithNumber, READ, NWCCODE,                                                                        \
      (NWCONN_HANDLE conn, nuint16 volNumber, char* volName, nuint16* totalBlocks, nuint16* sectorsPerBlock,           \
       nuint16* availableBlocks, nuint16* totalDirEntries, nuint16* availableDirEntries, nuint16* removable),          \
      (conn, volNumber, volName, totalBlocks, sectorsPerBlock, availableBlocks, totalDirEntries, availableDirEntries,  \
       removable))                                                                                                     \
    X(NWGetExtendedVolumeInfo, READ, NWCCODE, (NWCONN_HANDLE conn, nuint16 volNumber, void* info),                     \
      (conn, volNumber, info))                                                                                         \
    X(NWGetDirSpaceInfo, READ, NWCCODE, (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint16 volNumber, void* info),   \
      (conn, dirHandle, volNumber, info))                                                                              \
    X(NWGetDiskUtilization, READ, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWOBJ_ID objectID, nuint8 volNumber, nuint16* usedDirectories, nuint16* usedFiles,          \
       nuint16* usedBlocks),                                                                                           \
      (conn, objectID, volNumber, usedDirectories, usedFiles, usedBlocks))                                             \
    X(NWAllocTemporaryDirectoryHandle, CHANGE, NWCCODE,                                                                \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* dirPath, NWDIR_HANDLE* newDirHandle,                    \
       nuint8* rightsMask),                                                                                            \
      (conn, dirHandle, dirPath, newDirHandle, rightsMask))                                                            \
    X(NWDeallocateDirectoryHandle, CHANGE, NWCCODE, (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle), (conn, dirHandle))   \
    X(NWIntScanDirEntryInfo, READ, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint16 searchAttrs, nuint32* iterHandle,                           \
       const char* searchPattern, void* entryInfo, nuint16 augmentFlag),                                               \
      (conn, dirHandle, searchAttrs, iterHandle, searchPattern, entryInfo, augmentFlag))                               \
    X(NWIntScanFileInformation2, READ, NWCCODE,                                                                        \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* filePattern, nuint8 searchAttrs, nuint32* sequence,     \
       void* info, nuint16 augmentFlag),                                                                               \
      (conn, dirHandle, filePattern, searchAttrs, sequence, info, augmentFlag))                                        \
    X(NWSetFileAttributes, CHANGE, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint8 searchAttrs, nuint8 newAttrs),             \
      (conn, dirHandle, path, searchAttrs, newAttrs))                                                                  \
    X(NWSetFileInformation2, CHANGE, NWCCODE,                                                                          \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint8 searchAttrs, const void* info),            \
      (conn, dirHandle, path, searchAttrs, info))                                                                      \
    X(NWIntScanForTrustees, READ, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint32* iterHandle, nuint16* numEntries,         \
       void* trustees, nuint16 augmentFlag),                                                                           \
      (conn, dirHandle, path, iterHandle, numEntries, trustees, augmentFlag))                                          \
    X(NWGetObjDiskRestrictions, READ, NWCCODE,                                                                         \
      (NWCONN_HANDLE conn, nuint8 volNumber, NWOBJ_ID objectID, nuint32* restriction, nuint32* inUse),                 \
      (conn, volNumber, objectID, restriction, inUse))                                                                 \
    X(NWSetObjectVolSpaceLimit, CHANGE, NWCCODE,                                                                       \
      (NWCONN_HANDLE conn, nuint16 volNumber, NWOBJ_ID objectID, nuint32 restriction),                                 \
      (conn, volNumber, objectID, restriction))                                                                        \
    X(NWRemoveObjectDiskRestrictions, CHANGE, NWCCODE, (NWCONN_HANDLE conn, nuint8 volNumber, NWOBJ_ID objectID),      \
      (conn, volNumber, objectID))                                                                                     \
    X(NWScanForDeletedFiles, READ, NWCCODE,                                                                            \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32* iterHandle, nuint32* volNumber, nuint32* dirBase,          \
       void* entryInfo),                                                                                               \
      (conn, dirHandle, iterHandle, volNumber, dirBase, entryInfo))                                                    \
    X(NWRecoverDeletedFile, CHANGE, NWCCODE,                                                                           \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32 iterHandle, nuint32 volNumber, nuint32 dirBase,             \
       const char* deletedName, const char* recoverName),                                                              \
      (conn, dirHandle, iterHandle, volNumber, dirBase, deletedName, recoverName))                                     \
    X(NWPurgeDeletedFile, CHANGE, NWCCODE,                                                                             \
      (NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, nuint32 iterHandle, nuint32 volNumber, nuint32 dirBase,             \
       const char* fileName),                                                                                          \
      (conn, dirHandle, iterHandle, volNumber, dirBase, fileName))
