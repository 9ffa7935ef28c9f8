// One stand-in client library: each function of its table exported under the client's own name and
// forwarded to the emulator. Only these libraries carry the C names, so a profile can leave some out.
#pragma once

#include "calls/api.h"

#define KAVEL_EMU_EXPORT(name, gate, ret, params, args)                                                                  \
    extern "C" __attribute__((visibility("default"))) ret NWAPI name params { return emu::api::name args; }
