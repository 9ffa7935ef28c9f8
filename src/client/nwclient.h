// The NetWare client functions Kavel calls, declared once.
//
// Each library's functions are one table (calwin32.h, clxwin32.h, netwin32.h, locwin32.h), one line per
// function. The library expands the tables into lazily bound entry points; the emulated client expands them
// into its exported definitions and its gate, so both sides agree on every signature. Written from what each
// wrapper passes and reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kavel/client/calwin32.h>
#include <kavel/client/clxwin32.h>
#include <kavel/client/locwin32.h>
#include <kavel/client/netwin32.h>
#include <kavel/client/records.h>
#include <kavel/client/types.h>

namespace nwclient {

enum class Library : std::uint8_t { CALWIN32, CLXWIN32, NETWIN32, LOCWIN32 };

// What the emulated client must have before a function answers: nothing (pure conversions), the network to
// read, or the network to change in one transaction. The library ignores it.
enum class Gate : std::uint8_t { NONE, READ, CHANGE };

// The DLL name each library is loaded by.
constexpr const char* libraryName(Library lib) {
    switch (lib) {
        case Library::CALWIN32: return "CALWIN32.DLL";
        case Library::CLXWIN32: return "CLXWIN32.DLL";
        case Library::NETWIN32: return "NETWIN32.DLL";
        case Library::LOCWIN32: return "LOCWIN32.DLL";
    }
    return "";
}

// For every function F: the function type F_t and the library F_lib it is exported from.
#define KAVEL_DECLARE_TYPE_CAL(name, gate, ret, params, args)                                                          \
    using name##_t = ret NWAPI params;                                                                                 \
    inline constexpr Library name##_lib = Library::CALWIN32;
#define KAVEL_DECLARE_TYPE_CLX(name, gate, ret, params, args)                                                          \
    using name##_t = ret NWAPI params;                                                                                 \
    inline constexpr Library name##_lib = Library::CLXWIN32;
#define KAVEL_DECLARE_TYPE_NET(name, gate, ret, params, args)                                                          \
    using name##_t = ret NWAPI params;                                                                                 \
    inline constexpr Library name##_lib = Library::NETWIN32;
#define KAVEL_DECLARE_TYPE_LOC(name, gate, ret, params, args)                                                          \
    using name##_t = ret NWAPI params;                                                                                 \
    inline constexpr Library name##_lib = Library::LOCWIN32;
KAVEL_CALWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_CAL)
KAVEL_CLXWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_CLX)
KAVEL_NETWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_NET)
KAVEL_LOCWIN32_FUNCTIONS(KAVEL_DECLARE_TYPE_LOC)
#undef KAVEL_DECLARE_TYPE_CAL
#undef KAVEL_DECLARE_TYPE_CLX
#undef KAVEL_DECLARE_TYPE_NET
#undef KAVEL_DECLARE_TYPE_LOC

}  // namespace nwclient
