// NETWIN32: directory services.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
// The library's table is the union of its areas; an area that grows long gets a file of its own
// (netwin32_<area>.h defining KAVEL_NETWIN32_<AREA>(X)) and one line below.
#pragma once

#include <kavel/client/nds_records.h>
#include <kavel/client/netwin32_context.h>
#include <kavel/client/netwin32_names.h>
#include <kavel/client/netwin32_objects.h>

#define KAVEL_NETWIN32_FUNCTIONS(X) KAVEL_NETWIN32_CONTEXT(X) KAVEL_NETWIN32_NAMES(X) KAVEL_NETWIN32_OBJECTS(X)
