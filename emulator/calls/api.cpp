#include "calls/api.h"

#include <tuple>

#include "control/state.h"

namespace emu::api {

// Every entry point: the gate first, the model's answer only when the gate lets the call through.
#define KAVEL_EMU_DEFINE(name, ret, params, args)                    \
    ret NWAPI name params {                                          \
        const detail::Gate gate(#name, #args, std::make_tuple args); \
        if (gate.blocked()) return static_cast<ret>(gate.code());    \
        return impl::name args;                                      \
    }
KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
#undef KAVEL_EMU_DEFINE

}  // namespace emu::api
