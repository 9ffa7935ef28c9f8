// The directory functions until the directory model exists: every one answers that the request is not
// supported, and contexts cannot be created.
#include <tuple>

#include "calls/api.h"
#include <kavel/client/nwerrors.h>

namespace emu::impl {
#define KAVEL_EMU_PENDING(name, gate, ret, params, args)                                                          \
    ret NWAPI name params {                                                                                        \
        std::ignore = std::make_tuple args;                                                                        \
        return static_cast<ret>(nwerr::REQUEST_NOT_SUPPORTED);                                                     \
    }
KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_PENDING)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_PENDING)
#undef KAVEL_EMU_PENDING
}  // namespace emu::impl
