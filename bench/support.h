// What the benchmarks share: counting the client calls an operation makes, and the emulated client's entry
// points as an application without the library would bind them.
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>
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

// An entry point of libcalwin32.so in the profile folder KAVEL_CLIENT_DIR names, looked up by name as the
// library binds it; throws when the folder, the library or the function is missing.
template <typename Fn>
Fn* clientFunction(const char* name) {
    static void* const module = [] {
        const char* dir = std::getenv("KAVEL_CLIENT_DIR");
        if (!dir) throw std::runtime_error("KAVEL_CLIENT_DIR is not set");
        const std::string path = std::string(dir) + "/libcalwin32.so";
        void* m = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m) throw std::runtime_error("cannot load " + path);
        return m;
    }();
    void* f = ::dlsym(module, name);
    if (!f) throw std::runtime_error(std::string("the client lacks ") + name);
    return reinterpret_cast<Fn*>(f);
}

}  // namespace bench
