// LOCWIN32: Unicode tables and the locale.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
#pragma once

#include <kavel/client/nds_records.h>

// NWLlocaleconv fills a locale record of ndsrec::LOCALE_SIZE bytes; its answer is not a completion code and
// nothing reads it.
#define KAVEL_LOCWIN32_FUNCTIONS(X)                                                                               \
    X(NWLlocaleconv, READ, nuint32, (void* localeRecord), (localeRecord))                                          \
    X(NWInitUnicodeTables, NONE, NWCCODE, (nint32 countryCode, nint32 codePage), (countryCode, codePage))          \
    X(NWFreeUnicodeTables, NONE, NWCCODE, (), ())
