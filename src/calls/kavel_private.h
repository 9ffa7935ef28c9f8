// What the sources of unit kavel share and nothing else sees: the unit's entry-point cells, its error sink
// and the cached primary connection.
#pragma once

#include <cstdint>

#include <kavel/client/binding.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/result.h>

namespace kavel::cells {

// One cell per client function the unit calls; operations that name the same function share its cell.
inline KAVEL_CELL(NWCallsInit);
inline KAVEL_CELL(NWCCGetPrimConnRef);
inline KAVEL_CELL(NWCCOpenConnByRef);
inline KAVEL_CELL(NWGetPrimaryConnectionID);
inline KAVEL_CELL(NWCCGetConnInfo);
inline KAVEL_CELL(NWCCGetAllConnInfo);
inline KAVEL_CELL(NWCCGetAllConnRefInfo);
inline KAVEL_CELL(NWCCScanConnRefs);
inline KAVEL_CELL(NWCCSetPrefServerName);
inline KAVEL_CELL(NWGetConnectionNumber);
inline KAVEL_CELL(NWGetFileServerName);
inline KAVEL_CELL(NWGetConnectionStatus);
inline KAVEL_CELL(NWGetConnectionList);
inline KAVEL_CELL(NWGetConnectionHandle);
inline KAVEL_CELL(NWSetPrimaryConnectionID);
inline KAVEL_CELL(NWGetConnectionInformation);
inline KAVEL_CELL(NWGetConnectionUsageStats);
inline KAVEL_CELL(NWGetInetAddr);
inline KAVEL_CELL(NWGetObjectName);
inline KAVEL_CELL(NWGetObjectID);
inline KAVEL_CELL(NWLongSwap);
inline KAVEL_CELL(NWGetFileServerDateAndTime);
inline KAVEL_CELL(NWGetMaximumConnections);
inline KAVEL_CELL(NWSetNetWareErrorMode);
inline KAVEL_CELL(NWScanObject);
inline KAVEL_CELL(NWReadPropertyValue);
inline KAVEL_CELL(NWIsObjectInSet);
inline KAVEL_CELL(NWVerifyObjectPassword);
inline KAVEL_CELL(NWCheckConsolePrivileges);
inline KAVEL_CELL(NWIsManager);
inline KAVEL_CELL(NWGetObjectConnectionNumbers);
inline KAVEL_CELL(NWSetBroadcastMode);
inline KAVEL_CELL(NWEnableBroadcasts);
inline KAVEL_CELL(NWDisableBroadcasts);
inline KAVEL_CELL(NWGetBroadCastMessage);
inline KAVEL_CELL(NWBroadcastToConsole);
inline KAVEL_CELL(NWSendBroadcastMessage);

}  // namespace kavel::cells

namespace kavel::detail {

// The primary connection once known; 0 makes getPrimaryServerID ask the client.
extern std::uint32_t primaryConnID;

// Where every wrapper of the unit leaves its codes: lasterror, with 0 standing for the primary connection.
extern result::ErrorSink errors;

}  // namespace kavel::detail

namespace kavel {

// The unit's sources use the framework's run-time routines freely.
using namespace rtl;
using detail::errors;

// A bindery name handed to the client, cut to what the client takes, and a buffer the client fills with one.
using ObjectName = nwbuf::Text<nwrec::OBJECT_NAME_SIZE>;
using NameBuffer = char[nwrec::OBJECT_NAME_SIZE];

}  // namespace kavel
