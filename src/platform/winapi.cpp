/*
 * Provides the Windows calls the program uses, on top of POSIX. LoadLibraryA turns a DLL name into
 * lib<name>.so and tries each directory of a colon-separated list, either from KAVEL_CLIENT_DIR or
 * one found beside this library. GetProcAddress then resolves names in the handle it returned
 * through dlsym. The _l file calls wrap open, read, write, lseek and close, using the raw
 * descriptor as the HFILE. That lets an HFILE from _lopen or _lcreat be passed straight to the
 * other calls.
 */
#include "winapi.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef KAVEL_CLIENTS_SUBDIR
#define KAVEL_CLIENTS_SUBDIR "kavel/clients"
#endif

namespace winapi {
namespace {

// "CALWIN32.DLL" -> "libcalwin32.so"
std::string sharedObjectName(std::string_view dllName) {
    std::string base(dllName);
    // Requiring more than four characters leaves a bare ".DLL" name unstripped. The extension is
    // matched without regard to case.
    if (base.size() > 4) {
        std::string ext = base.substr(base.size() - 4);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dll") base.resize(base.size() - 4);
    }
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "lib" + base + ".so";
}

// The complete client profile beside this library: <folder of the library>/kavel/clients/complete, in the
// build tree as in an installation. Empty when the library cannot tell where it was loaded from.
std::string defaultClientDir() {
    Dl_info info{};
    // Looking up one of its own functions finds the shared object this code was loaded from.
    if (::dladdr(reinterpret_cast<void*>(&defaultClientDir), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // A file name with no slash leaves nothing before it, which yields the empty result.
    path.resize(slash == std::string::npos ? 0 : slash);
    if (path.empty()) return {};
    return path + "/" KAVEL_CLIENTS_SUBDIR "/complete";
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) return nullptr;
    const std::string file = sharedObjectName(name);
    // KAVEL_CLIENT_DIR, when set, is the whole search path: a client profile that lacks a library must not
    // find it elsewhere.
    const char* env = std::getenv("KAVEL_CLIENT_DIR");
    // Computed once, on the first call. KAVEL_CLIENT_DIR is read again on every call.
    static const std::string installed = defaultClientDir();
    std::string_view dirs = env ? std::string_view(env) : std::string_view(installed);
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // Empty entries, as in "a::b" or a trailing colon, are skipped.
        if (dir.empty()) continue;
        const std::string path = std::string(dir) + "/" + file;
        if (::access(path.c_str(), R_OK) != 0) continue;
        // RTLD_NOW makes unresolved symbols fail at load time. A failed dlopen moves on to the
        // next directory.
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module, name));
}

std::uint32_t GetTickCount() {
    using namespace std::chrono;
    // Truncating to 32 bits makes the count wrap after 2^32 ms, about 49.7 days, as GetTickCount
    // does.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool DeleteFileA(const char* path) { return path && ::unlink(path) == 0; }

HFILE _lopen(const char* path, int mode) {
    if (!path) return HFILE_ERROR;
    int flags = O_RDONLY;
    // Only the low two bits of mode choose the access. Any other value leaves it read-only.
    if ((mode & 3) == OF_WRITE) flags = O_WRONLY;
    if ((mode & 3) == OF_READWRITE) flags = O_RDWR;
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return HFILE_ERROR;
    struct stat st {};
    // open succeeds on a directory opened read-only, so directories are turned away after opening.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return HFILE_ERROR;
    }
    return fd;
}

HFILE _lcreat(const char* path, int attributes) {
    if (!path) return HFILE_ERROR;
    const mode_t perms = (attributes & 1) ? 0444 : 0666;  // attribute 1: read-only
    const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, perms);
    return fd < 0 ? HFILE_ERROR : fd;
}

std::uint32_t _lread(HFILE file, void* buffer, std::uint32_t count) {
    const ssize_t n = ::read(file, buffer, count);
    // A short read returns its actual count. Only an error gives 0xFFFFFFFF.
    return n < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

std::uint32_t _lwrite(HFILE file, const void* buffer, std::uint32_t count) {
    const ssize_t n = ::write(file, buffer, count);
    return n < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

std::int32_t _llseek(HFILE file, std::int32_t offset, int origin) {
    const int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
    const off_t pos = ::lseek(file, offset, whence);
    // Positions that do not fit a signed 32-bit value give -1, even though lseek has already moved
    // the file.
    return pos < 0 || pos > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(pos);
}

// Returns 0 on success, mirroring the Windows call.
HFILE _lclose(HFILE file) { return ::close(file) == 0 ? 0 : HFILE_ERROR; }

}  // namespace winapi
