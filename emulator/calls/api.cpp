#include "calls/api.h"

#include <tuple>

#include "control/state.h"

namespace emu::api {

// Every entry point: the gate first, the model's answer only when the gate lets the call through, inside the
// transaction the gate opened; nothing thrown ever leaves the client.
#define KAVEL_EMU_DEFINE(name, gate, ret, params, args)                                       \
    ret NWAPI name params {                                                                   \
        detail::Gate passed(#name, nwclient::Gate::gate, #args, std::make_tuple args);        \
        return passed.run<ret>([&] { return impl::name args; });                              \
    }
KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_DEFINE)
#undef KAVEL_EMU_DEFINE

}  // namespace emu::api
