// Sizes and byte offsets of the file-system records: volumes, directory entries, file information,
// trustees, disk restrictions and deleted files. Shared by the library and the emulated client, so both
// agree on every layout. All numbers are in machine order unless a field says high-low.
#pragma once

#include <cstddef>

#include <kavel/client/types.h>

namespace nwrec {

inline constexpr std::size_t VOLUME_NAME_SIZE = 16;      // volume names, zero included
inline constexpr std::size_t VOLUME_NAME_BUFFER = 48;    // NWGetVolumeName's buffer
inline constexpr std::size_t BLOCK_SIZE = 4096;          // bytes per block in every count the client gives
inline constexpr std::size_t DOS_NAME_SIZE = 12;         // 8.3 names: "FILENAME.EXT"

// Volume statistics (NWGetVolumeStats).
inline constexpr std::size_t VOL_STATS_SIZE = 40;
inline constexpr std::size_t VOL_STATS_ELAPSED = 0;           // 32-bit, server ticks
inline constexpr std::size_t VOL_STATS_NUMBER = 4;            // 8-bit
inline constexpr std::size_t VOL_STATS_DRIVE = 5;             // 8-bit, the server's logical drive
inline constexpr std::size_t VOL_STATS_SECTORS_PER_BLOCK = 6; // 16-bit, 512-byte sectors
inline constexpr std::size_t VOL_STATS_START_BLOCK = 8;       // 16-bit
inline constexpr std::size_t VOL_STATS_TOTAL_BLOCKS = 10;     // 16-bit
inline constexpr std::size_t VOL_STATS_FREE_BLOCKS = 12;      // 16-bit
inline constexpr std::size_t VOL_STATS_TOTAL_DIR_SLOTS = 14;  // 16-bit
inline constexpr std::size_t VOL_STATS_FREE_DIR_SLOTS = 16;   // 16-bit
inline constexpr std::size_t VOL_STATS_MAX_DIR_USED = 18;     // 16-bit
inline constexpr std::size_t VOL_STATS_HASHING = 20;          // 8-bit
inline constexpr std::size_t VOL_STATS_CACHING = 21;          // 8-bit
inline constexpr std::size_t VOL_STATS_REMOVABLE = 22;        // 8-bit
inline constexpr std::size_t VOL_STATS_MOUNTED = 23;          // 8-bit
inline constexpr std::size_t VOL_STATS_NAME = 24;             // VOLUME_NAME_SIZE bytes

// Extended volume information (NWGetExtendedVolumeInfo); 32-bit counts.
inline constexpr std::size_t VOL_EXT_INFO_SIZE = 132;
inline constexpr std::size_t VOL_EXT_TYPE = 0;
inline constexpr std::size_t VOL_EXT_STATUS_FLAGS = 4;
inline constexpr std::size_t VOL_EXT_SECTOR_SIZE = 8;
inline constexpr std::size_t VOL_EXT_SECTORS_PER_CLUSTER = 12;
inline constexpr std::size_t VOL_EXT_SIZE_IN_CLUSTERS = 16;
inline constexpr std::size_t VOL_EXT_FREE_CLUSTERS = 20;
inline constexpr std::size_t VOL_EXT_SUB_ALLOC_FREE = 24;
inline constexpr std::size_t VOL_EXT_FREEABLE_LIMBO = 28;     // clusters held by salvageable files
inline constexpr std::size_t VOL_EXT_NON_FREEABLE_LIMBO = 32;
inline constexpr std::size_t VOL_EXT_AVAILABLE_SUB_ALLOC = 36;
inline constexpr std::size_t VOL_EXT_DIR_ENTRIES = 40;
inline constexpr std::size_t VOL_EXT_FREE_DIR_ENTRIES = 44;
inline constexpr std::size_t VOL_EXT_FILES = 48;
inline constexpr std::size_t VOL_EXT_DELETED_FILES = 52;

// Directory space of a volume (NWGetDirSpaceInfo); 32-bit counts.
inline constexpr std::size_t DIR_SPACE_INFO_SIZE = 48;
inline constexpr std::size_t DIR_SPACE_TOTAL_BLOCKS = 0;
inline constexpr std::size_t DIR_SPACE_FREE_BLOCKS = 4;
inline constexpr std::size_t DIR_SPACE_PURGEABLE_BLOCKS = 8;      // held by salvageable files
inline constexpr std::size_t DIR_SPACE_NOT_PURGEABLE_BLOCKS = 12;
inline constexpr std::size_t DIR_SPACE_TOTAL_DIR_ENTRIES = 16;
inline constexpr std::size_t DIR_SPACE_FREE_DIR_ENTRIES = 20;
inline constexpr std::size_t DIR_SPACE_SECTORS_PER_BLOCK = 28;    // 8-bit
inline constexpr std::size_t DIR_SPACE_NAME_LENGTH = 29;          // 8-bit
inline constexpr std::size_t DIR_SPACE_NAME = 30;                 // VOLUME_NAME_SIZE bytes

// File attributes: the low byte, then the extended byte (bits 0x10 to 0x80 of the second byte).
inline constexpr nuint32 ATTR_READ_ONLY = 0x01;
inline constexpr nuint32 ATTR_HIDDEN = 0x02;
inline constexpr nuint32 ATTR_SYSTEM = 0x04;
inline constexpr nuint32 ATTR_EXECUTE_ONLY = 0x08;
inline constexpr nuint32 ATTR_SUBDIRECTORY = 0x10;
inline constexpr nuint32 ATTR_ARCHIVE = 0x20;
inline constexpr nuint32 ATTR_SHAREABLE = 0x80;
inline constexpr nuint32 ATTR_TRANSACTIONAL = 0x1000;
inline constexpr nuint32 ATTR_INDEXED = 0x2000;
inline constexpr nuint32 ATTR_READ_AUDIT = 0x4000;
inline constexpr nuint32 ATTR_WRITE_AUDIT = 0x8000;

// Search attributes of the scans: normal files are always found, these add the hidden kinds.
inline constexpr nuint16 SEARCH_HIDDEN = 0x02;
inline constexpr nuint16 SEARCH_SYSTEM = 0x04;
inline constexpr nuint16 SEARCH_SUBDIRECTORIES = 0x10;
inline constexpr nuint16 SEARCH_FILES_ALL = SEARCH_HIDDEN | SEARCH_SYSTEM;                    // 6
inline constexpr nuint16 SEARCH_ALL = SEARCH_HIDDEN | SEARCH_SYSTEM | SEARCH_SUBDIRECTORIES;  // 22

// Trustee and inherited rights: R W O C E A F M, then Supervisor in the second byte.
inline constexpr nuint16 RIGHT_READ = 0x01;
inline constexpr nuint16 RIGHT_WRITE = 0x02;
inline constexpr nuint16 RIGHT_OPEN = 0x04;
inline constexpr nuint16 RIGHT_CREATE = 0x08;
inline constexpr nuint16 RIGHT_ERASE = 0x10;
inline constexpr nuint16 RIGHT_ACCESS_CONTROL = 0x20;
inline constexpr nuint16 RIGHT_FILE_SCAN = 0x40;
inline constexpr nuint16 RIGHT_MODIFY = 0x80;
inline constexpr nuint16 RIGHT_SUPERVISOR = 0x100;
inline constexpr nuint16 RIGHTS_ALL = 0x1FF;

// Directory entry (NWIntScanDirEntryInfo). Packed date-times hold the date in the high word.
inline constexpr std::size_t DIR_ENTRY_SIZE = 132;
inline constexpr std::size_t DIR_ENTRY_SEQUENCE = 0;         // 32-bit, the entry's place in its directory
inline constexpr std::size_t DIR_ENTRY_ATTRIBUTES = 8;       // 32-bit
inline constexpr std::size_t DIR_ENTRY_FLAGS = 13;           // 8-bit
inline constexpr std::size_t DIR_ENTRY_NAME_SPACE = 14;      // 8-bit, 0 = DOS
inline constexpr std::size_t DIR_ENTRY_NAME_LENGTH = 15;     // 8-bit
inline constexpr std::size_t DIR_ENTRY_NAME = 16;            // DOS_NAME_SIZE bytes, zero-terminated when shorter
inline constexpr std::size_t DIR_ENTRY_CREATED = 28;         // packed date-time
inline constexpr std::size_t DIR_ENTRY_OWNER = 32;           // object ID, high-low
inline constexpr std::size_t DIR_ENTRY_ARCHIVED = 36;        // packed date-time
inline constexpr std::size_t DIR_ENTRY_ARCHIVER = 40;        // object ID, high-low
inline constexpr std::size_t DIR_ENTRY_UPDATED = 44;         // packed date-time
inline constexpr std::size_t DIR_ENTRY_UPDATER = 48;         // object ID, high-low
inline constexpr std::size_t DIR_ENTRY_SIZE_BYTES = 52;      // 32-bit file size
inline constexpr std::size_t DIR_ENTRY_EXTRA = 100;          // 32-bit: a directory's maximum space in blocks
inline constexpr std::size_t DIR_ENTRY_ACCESSED = 102;       // 16-bit packed date, a file's last access
inline constexpr std::size_t DIR_ENTRY_RIGHTS = 104;         // 16-bit inherited rights mask

// File information (NWIntScanFileInformation2, NWSetFileInformation2).
inline constexpr std::size_t FILE_INFO_SIZE = 282;
inline constexpr std::size_t FILE_INFO_ATTRIBUTES = 0;       // 8-bit
inline constexpr std::size_t FILE_INFO_EXT_ATTRIBUTES = 1;   // 8-bit: the second byte of the attributes
inline constexpr std::size_t FILE_INFO_SIZE_BYTES = 2;       // 32-bit
inline constexpr std::size_t FILE_INFO_CREATED = 6;          // 16-bit packed date
inline constexpr std::size_t FILE_INFO_ACCESSED = 8;         // 16-bit packed date
inline constexpr std::size_t FILE_INFO_UPDATED = 10;         // packed date-time
inline constexpr std::size_t FILE_INFO_OWNER = 14;           // object ID, high-low
inline constexpr std::size_t FILE_INFO_ARCHIVED = 18;        // packed date-time
inline constexpr std::size_t FILE_INFO_NAME = 22;            // 260 bytes, zero-terminated
inline constexpr std::size_t FILE_INFO_NAME_SIZE = FILE_INFO_SIZE - FILE_INFO_NAME;

// Trustees of a directory or file (NWIntScanForTrustees): up to 20 per answer.
inline constexpr std::size_t TRUSTEE_INFO_SIZE = 188;
inline constexpr std::size_t TRUSTEE_INFO_NAME = 0;          // 16 bytes, the entry's name
inline constexpr std::size_t TRUSTEE_INFO_NAME_SIZE = 16;
inline constexpr std::size_t TRUSTEE_INFO_ATTRIBUTES = 16;   // 32-bit
inline constexpr std::size_t TRUSTEE_INFO_OWNER = 20;        // object ID, high-low
inline constexpr std::size_t TRUSTEE_INFO_CREATED = 24;      // packed date-time
inline constexpr std::size_t TRUSTEE_INFO_ENTRIES = 28;      // entries of TRUSTEE_ENTRY_SIZE bytes
inline constexpr std::size_t TRUSTEE_ENTRY_SIZE = 8;         // object ID (high-low), 16-bit rights, 2 spare
inline constexpr std::size_t TRUSTEE_ENTRY_RIGHTS = 4;
inline constexpr std::size_t TRUSTEES_PER_ANSWER = 20;

// Deleted entry (NWScanForDeletedFiles). The last access date is kept high-low in this record.
inline constexpr std::size_t DELETED_ENTRY_SIZE = 360;
inline constexpr std::size_t DELETED_ATTRIBUTES = 8;         // 32-bit
inline constexpr std::size_t DELETED_FLAGS = 13;
inline constexpr std::size_t DELETED_NAME_SPACE = 14;
inline constexpr std::size_t DELETED_NAME_LENGTH = 15;
inline constexpr std::size_t DELETED_NAME = 16;              // zero-terminated, up to DELETED_NAME_SIZE bytes
inline constexpr std::size_t DELETED_NAME_SIZE = 256;
inline constexpr std::size_t DELETED_CREATED = 272;          // packed date-time
inline constexpr std::size_t DELETED_OWNER = 276;            // object ID, high-low
inline constexpr std::size_t DELETED_ARCHIVED = 280;
inline constexpr std::size_t DELETED_ARCHIVER = 284;
inline constexpr std::size_t DELETED_UPDATED = 288;
inline constexpr std::size_t DELETED_UPDATER = 292;
inline constexpr std::size_t DELETED_SIZE_BYTES = 296;       // 32-bit
inline constexpr std::size_t DELETED_RIGHTS = 344;           // 16-bit inherited rights mask
inline constexpr std::size_t DELETED_ACCESSED = 346;         // 16-bit packed date, high-low
inline constexpr std::size_t DELETED_DELETED = 352;          // packed date-time of the deletion
inline constexpr std::size_t DELETED_DELETOR = 356;          // object ID, high-low

// A deleted entry's locator: what recovering or purging it needs again.
inline constexpr std::size_t LOCATOR_NAME_SIZE = 128;        // zero included: names are cut to 127 bytes

}  // namespace nwrec
