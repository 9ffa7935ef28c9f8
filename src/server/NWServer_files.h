// What the file-system parts of unit NWServer share: where their codes go, and the decoding of the
// directory and deleted-entry records.
#pragma once

#include <cstdint>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/result.h>
#include <kavel/server/NWServer.h>

namespace NWServer::files {

// Where the file-system operations leave their codes: failures in the unit's lasterror, 0 standing for the
// primary connection.
inline constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// The thirteen rights flags of a rights mask, the same for live and deleted entries.
template <typename Info>
void decodeRights(std::uint16_t mask, Info& info) {
    info.RightRead = (mask & nwrec::RIGHT_READ) != 0;
    info.RightWrite = (mask & nwrec::RIGHT_WRITE) != 0;
    info.RightOpen = (mask & nwrec::RIGHT_OPEN) != 0;
    info.RightCreate = (mask & nwrec::RIGHT_CREATE) != 0;
    info.RightDelete = (mask & nwrec::RIGHT_ERASE) != 0;
    info.RightErase = info.RightDelete;
    info.RightAccessControl = (mask & nwrec::RIGHT_ACCESS_CONTROL) != 0;
    info.RightSearch = (mask & nwrec::RIGHT_FILE_SCAN) != 0;
    info.RightFileScan = info.RightSearch;
    info.RightModify = (mask & nwrec::RIGHT_MODIFY) != 0;
    info.RightAny = (mask & 0x1FB) != 0;
    info.RightSupervisor = (mask & nwrec::RIGHT_SUPERVISOR) != 0;
    info.RightAnyLow = (mask & 0xFB) != 0;
}

// A directory scan record into TNWFileInfo; owner, archiver and updater named through conn.
void fillFileInfo(NWCONN_HANDLE conn, const std::uint8_t* entry, TNWFileInfo& info);
// A deleted-entry scan record into TNWDeletedFileInfo; owner, archiver, updater and deletor named through conn.
void fillDeletedInfo(NWCONN_HANDLE conn, const std::uint8_t* entry, TNWDeletedFileInfo& info);

// A 16-bit packed date (no time) as a date-time at midnight.
TDateTime accessDate(std::uint16_t packedDate);

}  // namespace NWServer::files
