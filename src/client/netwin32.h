// NETWIN32: directory services.
// One line per function: X(name, gate, return type, parameters, argument names); gate says what the
// emulated client needs before it answers (NONE: nothing, READ: the network, CHANGE: the network, changed).
#pragma once

#define KAVEL_NETWIN32_FUNCTIONS(X)
