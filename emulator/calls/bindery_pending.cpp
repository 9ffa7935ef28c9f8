// The bindery-writing and trustee calls until the network store that keeps their changes is in place: each
// answers that the server does not support the request, and changes nothing.
#include "calls/api.h"
#include "calls/common.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace emu::impl {

#define KAVEL_EMU_NOT_YET(name, gate, ret, params, args) \
    ret NWAPI name params { return nwerr::REQUEST_NOT_SUPPORTED; }
KAVEL_CALWIN32_BINDERY(KAVEL_EMU_NOT_YET)
#undef KAVEL_EMU_NOT_YET

}  // namespace emu::impl
