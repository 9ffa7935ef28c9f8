// The Windows calls the units make, over the host system.
#pragma once

#include <cstdint>

namespace winapi {

using HMODULE = void*;  // 0 (nullptr) while a library is not loaded
using FARPROC = void (*)();
using HFILE = std::int32_t;
inline constexpr HFILE HFILE_ERROR = -1;

// Open modes for _lopen.
inline constexpr int OF_READ = 0x0000;
inline constexpr int OF_WRITE = 0x0001;
inline constexpr int OF_READWRITE = 0x0002;
inline constexpr int OF_SHARE_DENY_NONE = 0x0040;
// Origins for _llseek.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Loads a client library by its DLL name ("CALWIN32.DLL" is found as libcalwin32.so in the directories of
// KAVEL_CLIENT_DIR, else in kavel/clients/complete beside the Kavel library); 0 when it cannot be loaded.
HMODULE LoadLibraryA(const char* name);
// The exported function of that name, or null; null for a module of 0.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Milliseconds since the system started, wrapping at 2^32.
std::uint32_t GetTickCount();
bool DeleteFileA(const char* path);

HFILE _lopen(const char* path, int mode);
HFILE _lcreat(const char* path, int attributes);
std::uint32_t _lread(HFILE file, void* buffer, std::uint32_t count);   // bytes read, 0xFFFFFFFF on error
std::uint32_t _lwrite(HFILE file, const void* buffer, std::uint32_t count);
std::int32_t _llseek(HFILE file, std::int32_t offset, int origin);     // new position, -1 on error
HFILE _lclose(HFILE file);

}  // namespace winapi
