// Layouts of the queue and capture records: the job entry record, the job list reply, and the two capture
// records, shared by the library and the emulated client so both agree on every byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nwrec {

// Job entry record (NWReadQueueJobEntry2, NWChangeQueueJobEntry2, NWCreateQueueFile2). Object IDs are in
// the client's order; the other numbers in machine order.
inline constexpr std::size_t JOB_RECORD_SIZE = 272;
inline constexpr std::size_t JOB_CLIENT_STATION = 0;     // 32-bit
inline constexpr std::size_t JOB_CLIENT_ID = 8;          // 32-bit
inline constexpr std::size_t JOB_TARGET_SERVER = 12;     // 32-bit; all bits set: any server
inline constexpr std::size_t JOB_TARGET_TIME = 16;       // year-1900, month, day, hour, minute, second
inline constexpr std::size_t JOB_ENTRY_TIME = 22;        // same order
inline constexpr std::size_t JOB_TIME_SIZE = 6;
inline constexpr std::uint8_t JOB_TIME_ASAP = 0xFF;      // all six target bytes: as soon as possible
inline constexpr std::size_t JOB_NUMBER = 28;            // 32-bit
inline constexpr std::size_t JOB_POSITION = 34;          // 16-bit, 1 at the head of the queue
inline constexpr std::size_t JOB_CONTROL = 36;           // 16-bit job control flags
inline constexpr std::size_t JOB_FILE_NAME = 38;         // a length byte, then the text
inline constexpr std::size_t JOB_FILE_NAME_SIZE = 26;    // length byte included: up to 25 characters
inline constexpr std::size_t JOB_SERVICING_SERVER = 64;  // 32-bit; 0 while no server prints the job
inline constexpr std::size_t JOB_DESCRIPTION = 68;       // zero-terminated
inline constexpr std::size_t JOB_DESCRIPTION_SIZE = 50;
// The print job's own part of the record, read by the print server.
inline constexpr std::size_t JOB_PRINT_VERSION = 118;    // 8-bit
inline constexpr std::size_t JOB_PRINT_TAB_SIZE = 119;   // 8-bit
inline constexpr std::size_t JOB_PRINT_COPIES = 120;     // 16-bit, high byte first
inline constexpr std::size_t JOB_PRINT_FLAGS = 122;      // 16-bit
inline constexpr std::size_t JOB_PRINT_FORM_NAME = 128;  // zero-terminated
inline constexpr std::size_t JOB_PRINT_FORM_NAME_SIZE = 13;

// Job control flags.
inline constexpr std::uint16_t JOB_AUTO_START = 0x08;
inline constexpr std::uint16_t JOB_RESTART = 0x10;
inline constexpr std::uint16_t JOB_ENTRY_OPEN = 0x20;    // the job's file is still being written
inline constexpr std::uint16_t JOB_USER_HOLD = 0x40;
inline constexpr std::uint16_t JOB_OPERATOR_HOLD = 0x80;

// Job list reply (NWGetQueueJobList2): total jobs, job numbers in this reply, then the numbers (32-bit).
inline constexpr std::size_t JOB_LIST_TOTAL = 0;
inline constexpr std::size_t JOB_LIST_COUNT = 4;
inline constexpr std::size_t JOB_LIST_NUMBERS = 8;
inline constexpr std::size_t JOB_LIST_PER_REPLY = 125;
inline constexpr std::size_t JOB_LIST_REPLY_SIZE = JOB_LIST_NUMBERS + JOB_LIST_PER_REPLY * 4;
inline constexpr std::size_t JOB_NUMBERS_MAX = 2 * JOB_LIST_PER_REPLY;  // what two replies can hold

// Read-write capture record (NWGetCaptureFlags, NWSetCaptureFlags); 16-bit values in machine order.
inline constexpr std::size_t CAPTURE_RW_SIZE = 102;
inline constexpr std::size_t CAPTURE_JOB_DESCRIPTION = 0;    // zero-terminated
inline constexpr std::size_t CAPTURE_JOB_DESCRIPTION_SIZE = 50;
inline constexpr std::size_t CAPTURE_JOB_CONTROL = 50;       // 8-bit
inline constexpr std::size_t CAPTURE_TAB_SIZE = 51;          // 8-bit
inline constexpr std::size_t CAPTURE_COPIES = 52;            // 16-bit
inline constexpr std::size_t CAPTURE_PRINT_FLAGS = 54;       // 16-bit
inline constexpr std::size_t CAPTURE_MAX_LINES = 56;         // 16-bit
inline constexpr std::size_t CAPTURE_MAX_CHARS = 58;         // 16-bit
inline constexpr std::size_t CAPTURE_FORM_NAME = 60;         // zero-terminated
inline constexpr std::size_t CAPTURE_FORM_NAME_SIZE = 13;
inline constexpr std::size_t CAPTURE_FORM_TYPE = 82;         // 16-bit
inline constexpr std::size_t CAPTURE_BANNER = 84;            // zero-terminated
inline constexpr std::size_t CAPTURE_BANNER_SIZE = 13;
inline constexpr std::size_t CAPTURE_FLUSH_TIMEOUT = 98;     // 16-bit, seconds
inline constexpr std::size_t CAPTURE_FLUSH_ON_CLOSE = 100;   // 8-bit, 1: submit the job when the port is closed

// Print flags of the capture record.
inline constexpr std::uint16_t PRINT_KEEP_ON_CLOSE = 0x04;
inline constexpr std::uint16_t PRINT_NO_FORM_FEED = 0x08;
inline constexpr std::uint16_t PRINT_EXPAND_TABS = 0x40;
inline constexpr std::uint16_t PRINT_BANNER = 0x80;

// Read-only capture record (NWGetCaptureFlags): the connection handle and the queue's object ID.
inline constexpr std::size_t CAPTURE_RO_SIZE = 64;
inline constexpr std::size_t CAPTURE_RO_CONN = 0;            // 32-bit
inline constexpr std::size_t CAPTURE_RO_QUEUE = 4;           // 32-bit, client order

// Banner user name buffer (NWGetBannerUserName); the client keeps at most 12 characters.
inline constexpr std::size_t BANNER_NAME_BUFFER_SIZE = 128;
inline constexpr std::size_t BANNER_NAME_MAX = 12;

// NWGetCaptureStatus answers this when the port is captured.
inline constexpr std::uint32_t CAPTURE_ACTIVE = 0xFF;

}  // namespace nwrec
