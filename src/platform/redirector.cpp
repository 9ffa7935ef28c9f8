#include "redirector.h"

#include <sys/stat.h>

#include <cstdint>
#include <mutex>

#include "winapi.h"

namespace winapi {
namespace {

// The entry the emulated calls library exports for the redirector, and its type.
constexpr const char* kRedirectEntry = "KavelRedirectPath";
using RedirectPath = std::uint32_t (*)(const char* windowsPath, char* hostPath, std::uint32_t hostPathSize);

constexpr std::size_t kHostPathSize = 4096;
constexpr std::size_t kWindowsPathSize = 260;  // MAX_PATH

bool isDriveLetterPath(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return false;
    const char c = path[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return path.size() == 2 || path[2] == '\\' || path[2] == '/';
}

// Looked up once: the calls library stays loaded for the life of the process, like the units' own handle.
RedirectPath redirector() {
    static std::once_flag once;
    static RedirectPath entry = nullptr;
    std::call_once(once, [] {
        if (HMODULE calls = LoadLibraryA("CALWIN32.DLL"))
            entry = reinterpret_cast<RedirectPath>(GetProcAddress(calls, kRedirectEntry));
    });
    return entry;
}

}  // namespace

std::string hostPath(std::string_view path) {
    if (!isDriveLetterPath(path)) return std::string(path);
    // A longer path is no Windows path; cutting it could name another file.
    if (path.size() >= kWindowsPathSize) return {};
    const RedirectPath redirect = redirector();
    if (!redirect) return {};
    const std::string text(path);
    char host[kHostPathSize] = {};
    if (redirect(text.c_str(), host, sizeof host) != 0) return {};
    host[sizeof host - 1] = '\0';
    return host;
}

bool sameFile(std::string_view a, std::string_view b) {
    const std::string first = hostPath(a), second = hostPath(b);
    if (first.empty() || second.empty()) return false;
    struct stat sa {}, sb {};
    if (::stat(first.c_str(), &sa) != 0 || ::stat(second.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace winapi
