// LOCWIN32: Unicode tables and the locale.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
#pragma once

#define KAVEL_LOCWIN32_FUNCTIONS(X)
