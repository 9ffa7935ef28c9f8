/*
 * Wraps a descriptor in a stream whose reads, writes and seeks go through winapi's _lread, _lwrite
 * and _llseek. Their all-ones failure value becomes 0 bytes. readAll and writeAll always work from
 * offset 0, whatever the current position.
 */
#include <kavel/framework/streams.h>

#include <unistd.h>

#include <kavel/platform/winapi.h>

namespace kavel::rtl {

std::uint32_t THandleStream::read(void* buffer, std::uint32_t count) {
    const std::uint32_t n = winapi::_lread(handle_, buffer, count);
    // _lread signals failure with 0xFFFFFFFF. It becomes 0, the same as end of file.
    return n == 0xFFFFFFFFu ? 0 : n;
}

std::uint32_t THandleStream::write(const void* buffer, std::uint32_t count) {
    const std::uint32_t n = winapi::_lwrite(handle_, buffer, count);
    return n == 0xFFFFFFFFu ? 0 : n;
}

std::int32_t THandleStream::seek(std::int32_t offset, int origin) { return winapi::_llseek(handle_, offset, origin); }

std::int32_t THandleStream::size() {
    const std::int32_t here = seek(0, winapi::FILE_CURRENT);
    if (here < 0) return -1;
    const std::int32_t end = seek(0, winapi::FILE_END);
    // The caller's position is put back, so size does not move the stream.
    seek(here, winapi::FILE_BEGIN);
    return end;
}

bool THandleStream::setSize(std::int32_t size) {
    if (size < 0 || ::ftruncate(handle_, size) != 0) return false;
    if (seek(0, winapi::FILE_CURRENT) > size) seek(size, winapi::FILE_BEGIN);
    return true;
}

bool THandleStream::readAll(std::string& text) {
    if (seek(0, winapi::FILE_BEGIN) != 0) return false;
    std::string out;
    char chunk[4096];
    for (;;) {
        const std::uint32_t n = winapi::_lread(handle_, chunk, sizeof chunk);
        if (n == 0xFFFFFFFFu) return false;
        if (n == 0) break;
        out.append(chunk, n);
    }
    // text changes only after the whole file was read; a failure leaves it as it was.
    text = std::move(out);
    return true;
}

bool THandleStream::writeAll(const std::string& text) {
    if (seek(0, winapi::FILE_BEGIN) != 0 || !setSize(0)) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const std::uint32_t n = winapi::_lwrite(handle_, text.data() + done, static_cast<std::uint32_t>(text.size() - done));
        // A write that makes no progress fails instead of looping forever.
        if (n == 0xFFFFFFFFu || n == 0) return false;
        done += n;
    }
    return true;
}

}  // namespace kavel::rtl
