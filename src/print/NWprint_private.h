// What the sources of unit NWprint share and nothing else sees: the unit's entry-point cells, the code of the
// last call, and the steps every wrapper takes.
#pragma once

#include <cstdint>

#include <kavel/client/binding.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/result.h>
#include <kavel/core/nwtypes.h>
#include <kavel/framework/sysutils.h>

namespace NWprint::cells {

inline KAVEL_CELL(NWGetQueueJobList2);
inline KAVEL_CELL(NWReadQueueJobEntry2);
inline KAVEL_CELL(NWChangeQueueJobEntry2);
inline KAVEL_CELL(NWChangeQueueJobPosition2);
inline KAVEL_CELL(NWRemoveJobFromQueue2);
inline KAVEL_CELL(NWGetQueueJobFileSize2);
inline KAVEL_CELL(NWReadPropertyValue);
inline KAVEL_CELL(NWGetCaptureFlags);
inline KAVEL_CELL(NWSetCaptureFlags);
inline KAVEL_CELL(NWStartQueueCapture);
inline KAVEL_CELL(NWEndCapture);
inline KAVEL_CELL(NWGetCaptureStatus);
inline KAVEL_CELL(NWSetBannerUserName);
inline KAVEL_CELL(NWGetBannerUserName);
inline KAVEL_CELL(NWGetMaxPrinters);
inline KAVEL_CELL(NWCreateQueueFile2);
inline KAVEL_CELL(NWCloseFileAndStartQueueJob2);
inline KAVEL_CELL(NWParseNetWarePath);

}  // namespace NWprint::cells

namespace NWprint::detail {

// Print queues by the code the client takes: type 3 with its bytes swapped.
inline constexpr std::uint16_t PRINT_QUEUE = nwtypes::OT_PRINT_QUEUE;

using kavel::rtl::TDateTime;

// Where every operation of the unit leaves its codes, with 0 standing for the primary connection.
extern kavel::result::ErrorSink errors;

// A queue's object ID, 0 when the bindery has no such queue (the code then is in unit kavel's lasterror).
std::uint32_t queueID(std::uint32_t conn, const std::string& queueName);

// Six job time bytes (year-1900 kept to 8 bits, month, day, hour, minute, second) of a date and time.
void putJobTime(unsigned char* out, TDateTime value);
// The date and time of six job time bytes; now when they make no valid date and time.
TDateTime jobTime(const unsigned char* in);

}  // namespace NWprint::detail
