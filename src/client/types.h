// The client's own scalar types and the calling convention, as the client functions take them.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define NWAPI __stdcall
#else
#define NWAPI
#endif

using nuint8 = std::uint8_t;
using nint16 = std::int16_t;
using nuint16 = std::uint16_t;
using nuint32 = std::uint32_t;
using NWCCODE = std::uint32_t;        // completion code, 0 = success
using NWCONN_HANDLE = std::uint32_t;  // client connection handle
using NWCONN_NUM = std::uint16_t;     // connection number at a server
using NWOBJ_ID = std::uint32_t;       // bindery object ID, high-low byte order as stored
using NWOBJ_TYPE = std::uint16_t;     // bindery object type, high-low (user = 0x0100)
using NWDIR_HANDLE = std::uint8_t;
using NWFILE_HANDLE = std::int32_t;  // an open file of the client, usable with the workstation's file calls

// Packed-date parts filled by NWUnpackDateTime.
struct NW_DATE {
    nuint8 day;
    nuint8 month;
    nuint16 year;
};
struct NW_TIME {
    nuint8 seconds;
    nuint8 minutes;
    nuint16 hours;
};

