// What the benchmarks share: counting the client calls an operation makes, and the emulated client's entry
// points as an application without the library would bind them.
#pragma once

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include <kavelemu/control.h>

namespace bench {

// Client calls one run of f makes, counted from the trace outside the timed loop.
template <typename F>
std::size_t callsOf(F&& f) {
    emu::setTracing(true);
    emu::clearTrace();
    f();
    const std::size_t n = emu::trace().size();
    emu::clearTrace();
    emu::setTracing(false);
    return n;
}

// An entry point of a library of the profile folder KAVEL_CLIENT_DIR names (libcalwin32.so unless another is
// named), looked up by name as the library binds it; throws when the folder, the library or the function is
// missing.
template <typename Fn>
Fn* clientFunction(const char* name, const std::string& library = "libcalwin32.so") {
    static std::map<std::string, void*> modules;
    void*& module = modules[library];
    if (!module) {
        const char* dir = std::getenv("KAVEL_CLIENT_DIR");
        if (!dir) throw std::runtime_error("KAVEL_CLIENT_DIR is not set");
        const std::string path = std::string(dir) + "/" + library;
        module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) throw std::runtime_error("cannot load " + path);
    }
    void* f = ::dlsym(module, name);
    if (!f) throw std::runtime_error(std::string("the client lacks ") + name);
    return reinterpret_cast<Fn*>(f);
}

// The counters every list benchmark reports; expected is what one list must hold, or the run is refused.
inline void finishList(benchmark::State& state, std::size_t listed, std::size_t expected, std::size_t calls) {
    if (listed != expected) {
        state.SkipWithError(("listed " + std::to_string(listed) + " of " + std::to_string(expected)).c_str());
        return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * listed));
    state.SetComplexityN(state.range(0));
    state.counters["items"] = static_cast<double>(listed);
    // The trace keeps a bounded number of calls: past half of it, the count would not be whole.
    if (calls < emu::MAX_TRACE / 2)
        state.counters["calls/item"] = static_cast<double>(calls) / static_cast<double>(listed);
}

}  // namespace bench
