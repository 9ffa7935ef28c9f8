// CLXWIN32.DLL of the emulated client.
#include "clients/export.h"

KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_EXPORT)
