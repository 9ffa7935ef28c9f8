// The readers of what a client hands back: bounded texts and numbers from fixed-size buffers, the directory
// and deleted-entry scan records, packed dates, and lines of text read into string lists. The input is the
// bytes a client (or a file) could hold; the first byte picks a buffer size where one is needed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/client/file_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>
#include <kavel/server/NWServer.h>

#include "NWServer_files.h"

namespace {

// A heap block of exactly n bytes holding the input, zero-padded: a read past its end is a fault the
// address sanitizer sees.
std::unique_ptr<std::uint8_t[]> exactly(const std::uint8_t* data, std::size_t size, std::size_t n) {
    auto block = std::make_unique<std::uint8_t[]>(n);
    std::memcpy(block.get(), data, std::min(size, n));
    return block;
}

void check(bool holds) {
    if (!holds) std::abort();
}

std::vector<std::string> linesOf(const kavel::rtl::TStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers name owners through the client; with none to load the names stay empty, which is all the
    // records need here.
    ::setenv("KAVEL_CLIENT_DIR", "/nonexistent-kavel-client", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t bufferSize = data[0];
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;

    // Texts: never past the buffer, never past its first zero, and put always leaves a zero inside.
    {
        const auto buffer = exactly(rest, restSize, bufferSize);
        const std::string text = nwbuf::get(buffer.get(), bufferSize);
        check(text.size() <= bufferSize && text.find('\0') == std::string::npos);
        auto target = std::make_unique<char[]>(bufferSize);
        const std::string_view source(reinterpret_cast<const char*>(rest), restSize);
        nwbuf::put(target.get(), bufferSize, source);
        if (bufferSize > 0) check(std::memchr(target.get(), 0, bufferSize) != nullptr);
        nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(source);
        check(std::strlen(name) < nwrec::OBJECT_NAME_SIZE);
    }

    // Scan records: whatever the name length byte says, the name stays inside its field.
    {
        const auto entry = exactly(rest, restSize, nwrec::DIR_ENTRY_SIZE);
        NWServer::TNWFileInfo info;
        NWServer::files::fillFileInfo(0, entry.get(), info);
        check(info.Name.size() <= nwrec::DOS_NAME_SIZE);
        const auto deleted = exactly(rest, restSize, nwrec::DELETED_ENTRY_SIZE);
        NWServer::TNWDeletedFileInfo gone;
        NWServer::files::fillDeletedInfo(0, deleted.get(), gone);
        check(gone.Name.size() <= nwrec::DELETED_NAME_SIZE);
    }

    // Packed dates: any 32 bits give a date-time, bad ones the documented fallback.
    if (restSize >= 4) {
        std::uint32_t packed = 0;
        std::memcpy(&packed, rest, sizeof packed);
        static_cast<void>(NWServer::nwDateTimeToTDateTime(packed));
    }

    // Lines of text: a sorted list loaded whole reads as the lines added one by one, in every duplicates mode.
    {
        const std::string_view text(reinterpret_cast<const char*>(rest), restSize);
        const auto mode = static_cast<kavel::rtl::TDuplicates>(bufferSize % 3);
        kavel::rtl::TStringList loaded;
        loaded.setSorted(true);
        loaded.setDuplicates(mode);
        bool refused = false;
        try {
            loaded.setText(text);
        } catch (const kavel::rtl::Exception&) {
            refused = true;
        }
        kavel::rtl::TStringList plain;
        plain.setText(text);
        kavel::rtl::TStringList oneByOne;
        oneByOne.setSorted(true);
        oneByOne.setDuplicates(mode);
        bool refusedOne = false;
        try {
            for (const auto& item : plain) oneByOne.add(item.text);
        } catch (const kavel::rtl::Exception&) {
            refusedOne = true;
        }
        check(refused == refusedOne);
        if (!refused) check(linesOf(loaded) == linesOf(oneByOne));
        check(plain.text().size() >= static_cast<std::size_t>(plain.count()) * 2);
    }
    return 0;
}
