// CALWIN32.DLL of the emulated client.
#include "clients/export.h"

KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_EXPORT)
