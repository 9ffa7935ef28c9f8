// A stream over a file handle someone else opened: reads, writes and moves on the handle and leaves
// closing it to whoever owns it.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/framework/classes.h>

namespace kavel::rtl {

class THandleStream : public TObject {
public:
    explicit THandleStream(std::int32_t handle) : handle_(handle) {}

    std::int32_t handle() const { return handle_; }
    // Bytes read or written; 0 at the end of the file or when the handle fails.
    std::uint32_t read(void* buffer, std::uint32_t count);
    std::uint32_t write(const void* buffer, std::uint32_t count);
    // Origins as for _llseek (0 the start, 1 here, 2 the end); the new position, -1 on failure.
    std::int32_t seek(std::int32_t offset, int origin);
    std::int32_t size();
    // Cuts or extends the file to size bytes; the position moves to the end when it lay beyond it.
    bool setSize(std::int32_t size);

    // The whole file from its start, and the whole file replaced by text; false when the handle fails.
    bool readAll(std::string& text);
    bool writeAll(const std::string& text);

private:
    std::int32_t handle_;
};

}  // namespace kavel::rtl
