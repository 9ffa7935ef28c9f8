// Lazy binding of client functions: every wrapper of every unit calls the client through a cell that
// resolves its function by name on first use and keeps it for the life of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kavel/client/nwclient.h>

namespace kavel::bind {

// Module handles of the four client libraries, indexed by nwclient::Library; null while not loaded.
// Units name their own (kavel::hNWCalls is clientModules[CALWIN32]).
using Module = void*;
extern Module clientModules[4];

inline Module& moduleOf(nwclient::Library lib) { return clientModules[static_cast<std::size_t>(lib)]; }

// The named export of a loaded client library, or null (null also while the library is not loaded).
void* resolve(nwclient::Library lib, const char* name);

// One entry point of a client library. A cell that could not be resolved stays empty and is tried again on
// the next call, so a library loaded later is still found.
template <typename F>
class Cell {
public:
    constexpr Cell(const char* name, nwclient::Library lib) : name_(name), lib_(lib) {}

    // The bound function, or null when the library lacks it.
    F* get() {
        if (!fn_) fn_ = lookup();
        return fn_;
    }
    // Looked up afresh, never kept: for the few calls the client may gain or lose between uses.
    F* fresh() const { return lookup(); }
    const char* name() const { return name_; }

private:
    F* lookup() const {
        return reinterpret_cast<F*>(resolve(lib_, name_));
    }

    const char* name_;
    nwclient::Library lib_;
    F* fn_ = nullptr;
};

}  // namespace kavel::bind

// Declares the cell of a client function of the nwclient tables: KAVEL_CELL(NWGetObjectID);
#define KAVEL_CELL(fn) ::kavel::bind::Cell<::nwclient::fn##_t> fn{#fn, ::nwclient::fn##_lib}
// The cell of a function bound in another library that exports it too: KAVEL_CELL_IN(NWCCCloseConn, NETWIN32);
#define KAVEL_CELL_IN(fn, lib) ::kavel::bind::Cell<::nwclient::fn##_t> fn{#fn, ::nwclient::Library::lib}
