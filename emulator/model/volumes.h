// The servers' volumes with their trustee assignments, and the files behind them: a volume's files are real
// files under volumes/<SERVER>/<VOLUME>/ of the network directory, reached only through openBelow, which
// follows no link, so that nothing outside the network directory is ever read or written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"
#include "model/store.h"
#include "model/types.h"

namespace emu {

struct Volume {
    std::uint16_t number = 0;
    std::string name;
    std::uint32_t blockSize = 4096;
    std::uint32_t totalBlocks = 0, freeBlocks = 0;
    std::uint32_t dirEntries = 0, freeDirEntries = 0;
    bool removable = false, mounted = true;
};

struct Trustee {
    std::string path;          // directory or file below the volume root, "\"-separated, "" for the root
    ObjectId object = 0;
    std::uint16_t rights = 0;  // R 0x01 W 0x02 O 0x04 C 0x08 E 0x10 A 0x20 F 0x40 M 0x80 S 0x100
};

// An open file descriptor, closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();
    int get() const { return fd_; }
    int release();
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens parts[0]/parts[1]/… below the folder dirFd with flags (O_CREAT's mode is mode). Every part is opened
// by itself without following a link; a part that is empty, "." or "..", or holds a "/", is refused. Only
// regular files and folders are opened. On failure the handle is empty and errno says why.
FileHandle openBelow(int dirFd, const std::vector<std::string>& parts, int flags, mode_t mode = 0600);

namespace volumes {

extern const Area AREA;

std::optional<Volume> named(Db& db, std::string_view server, std::string_view name);
std::optional<Volume> numbered(Db& db, std::string_view server, std::uint16_t number);
std::vector<Volume> all(Db& db, std::string_view server);  // by number
std::vector<Trustee> trustees(Db& db, std::string_view server, std::uint16_t volume);

// A file or folder of a volume by its path below the volume's root ("DIR\FILE" or "DIR/FILE").
FileHandle open(Network& net, std::string_view server, std::string_view volume, std::string_view path, int flags,
                mode_t mode = 0600);

}  // namespace volumes
}  // namespace emu
