// The emulated client functions, one C++ function per entry of the client-function tables.
// emu::api::F is what the stand-in libraries export as F: it passes the gate (trace, injected failures,
// network open, transaction) and then runs emu::impl::F, which acts on the network model.
#pragma once

#include <kavel/client/nwclient.h>

namespace emu::api {
#define KAVEL_EMU_DECLARE(name, gate, ret, params, args) ret NWAPI name params;
KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
}  // namespace emu::api

namespace emu::impl {
KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_DECLARE)
#undef KAVEL_EMU_DECLARE
}  // namespace emu::impl
