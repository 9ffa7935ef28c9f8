// Sizes, offsets and values of the client records behind drives, paths, copies and open files, and behind
// the control of a server (semaphores, NLMs), shared by the library and the emulated client.
#pragma once

#include <cstddef>

#include <kavel/client/file_records.h>
#include <kavel/client/types.h>

namespace nwrec {

// ---- drives
inline constexpr nuint16 FIRST_DRIVE = 1;   // A
inline constexpr nuint16 LAST_DRIVE = 26;   // Z
inline constexpr nuint16 DRIVE_SCOPE = 0;   // NWSetDriveBase, NWDeleteDriveBase: the workstation's drives
inline constexpr nuint16 PATH_FORMAT_NETWARE = 0;  // NWGetDriveStatus: paths as VOLUME:DIR\SUB

// Drive status bits NWGetDriveStatus reports; 0 is a free letter.
inline constexpr nuint16 DRIVE_CDROM = 0x0400;
inline constexpr nuint16 DRIVE_LOCAL = 0x0800;
inline constexpr nuint16 DRIVE_LOCAL_OTHER = 0x1000;
inline constexpr nuint16 DRIVE_NETWORK = 0x2000;


// ---- local file handles to NetWare ones (NWConvertFileHandle)
inline constexpr nuint16 HANDLE_TYPE_WIN32 = 2;
inline constexpr std::size_t NETWARE_HANDLE_SIZE = 6;

// ---- open files of a connection (NWScanOpenFilesByConn2)
inline constexpr std::size_t OPEN_FILE_CONTROL_SIZE = 16;
inline constexpr std::size_t OPEN_FILE_SIZE = 276;
inline constexpr std::size_t OPEN_FILE_TASK = 0;         // 16-bit
inline constexpr std::size_t OPEN_FILE_LOCK_TYPE = 2;    // 8-bit, attached to the line as it comes
inline constexpr std::size_t OPEN_FILE_ACCESS = 3;       // 8-bit: 1 read, 2 write, 4 deny read, 8 deny write
inline constexpr std::size_t OPEN_FILE_VOLUME = 5;       // 8-bit
inline constexpr std::size_t OPEN_FILE_DIR_HANDLE = 12;  // 8-bit: the name's base, 0 when the name is a full path
inline constexpr std::size_t OPEN_FILE_NAME_LENGTH = 18; // 8-bit
inline constexpr std::size_t OPEN_FILE_NAME = 19;        // zero-terminated, VOLUME:DIR\FILE
inline constexpr std::size_t OPEN_FILE_NAME_SIZE = OPEN_FILE_SIZE - OPEN_FILE_NAME;

// NWIntScanDirectoryInformation2: the scan sequence and the directory name it returns.
inline constexpr std::size_t DIR_SEQUENCE_SIZE = 9;
inline constexpr std::size_t DIR_NAME_SIZE = 256;

// ---- connections using a file (NWScanConnectionsUsingFile)
inline constexpr std::size_t FILE_USAGE_SIZE = 8;
inline constexpr std::size_t FILE_USAGE_CONN_NUMBER = 0;  // 16-bit
inline constexpr std::size_t FILE_USAGE_TASK = 2;         // 16-bit
inline constexpr std::size_t FILE_USAGE_LOCK_TYPE = 4;    // 8-bit
inline constexpr std::size_t FILE_USAGE_ACCESS = 5;       // 8-bit
inline constexpr std::size_t FILE_SUMMARY_SIZE = 20;
inline constexpr std::size_t FILE_SUMMARY_USE_COUNT = 2;   // 16-bit
inline constexpr std::size_t FILE_SUMMARY_OPEN_COUNT = 4;  // 16-bit
inline constexpr std::size_t FILE_SUMMARY_READERS = 6;     // 16-bit
inline constexpr std::size_t FILE_SUMMARY_WRITERS = 8;     // 16-bit
inline constexpr std::size_t FILE_SUMMARY_CONN_COUNT = 16; // 16-bit

// ---- NLMs
// NWGetNLMLoadedList reply: NLMs loaded in all, NLM numbers in this reply, then the numbers.
inline constexpr std::size_t NLM_LIST_SIZE = 512;
inline constexpr std::size_t NLM_LIST_LOADED = 12;   // 32-bit
inline constexpr std::size_t NLM_LIST_COUNT = 16;    // 32-bit
inline constexpr std::size_t NLM_LIST_NUMBERS = 20;  // 32-bit each
inline constexpr std::size_t NLM_LIST_CAPACITY = (NLM_LIST_SIZE - NLM_LIST_NUMBERS) / 4;

// NWGetNLMInfo: three texts of 128 bytes and the information record, 32-bit values at these offsets.
inline constexpr std::size_t NLM_TEXT_SIZE = 128;
inline constexpr std::size_t NLM_INFO_SIZE = 128;
inline constexpr std::size_t NLM_INFO_ID = 0;
inline constexpr std::size_t NLM_INFO_FLAGS = 16;
inline constexpr std::size_t NLM_INFO_TYPE = 20;
inline constexpr std::size_t NLM_INFO_PARENT = 24;
inline constexpr std::size_t NLM_INFO_MAJOR = 28;
inline constexpr std::size_t NLM_INFO_MINOR = 32;
inline constexpr std::size_t NLM_INFO_REVISION = 36;
inline constexpr std::size_t NLM_INFO_YEAR = 40;
inline constexpr std::size_t NLM_INFO_MONTH = 44;
inline constexpr std::size_t NLM_INFO_DAY = 48;
inline constexpr std::size_t NLM_INFO_ALLOC_AVAIL = 52;
inline constexpr std::size_t NLM_INFO_ALLOC_FREE = 56;
inline constexpr std::size_t NLM_INFO_LANGUAGE = 64;
inline constexpr std::size_t NLM_INFO_PUBLICS = 68;

// ---- semaphores
inline constexpr std::size_t SEMAPHORE_NAME_SIZE = 128;  // names of 1 to 127 characters

// ---- attaching and logging in
inline constexpr nuint16 ATTACH_SCOPE = 0;
inline constexpr nuint8 DOWN_UNFORCED = 0;  // NWDownFileServer: refuse while files are open

}  // namespace nwrec
