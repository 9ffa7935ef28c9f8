/*
 * Defines the client module handle table and looks up a library's export by name through
 * GetProcAddress.
 */
#include <kavel/client/binding.h>

#include <kavel/platform/winapi.h>

namespace kavel::bind {

Module clientModules[4] = {};

void* resolve(nwclient::Library lib, const char* name) {
    return reinterpret_cast<void*>(winapi::GetProcAddress(moduleOf(lib), name));
}

}  // namespace kavel::bind
