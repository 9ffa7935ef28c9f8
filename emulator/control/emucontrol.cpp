/*
 * Test-side control of the emulator that works on a copied directory tree. It copies a network
 * directory to a temporary location, restores it, injects failures, reads the trace, and hands out
 * the loaded Network for direct change and save. Opening or resetting restarts the directory
 * client and its session, clears failures and the trace, and reloads the State. Each function
 * except trace() takes State's recursive mutex.
 */
#include "control/emucontrol.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "control/state.h"
#include "model/nds.h"

namespace fs = std::filesystem;

namespace emu {

using detail::State;

std::string openNetworkCopy(const std::string& sourceDir) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    std::string pattern = (fs::temp_directory_path() / "kavel-network-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the mutable pattern, which then names the new copy.
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    const fs::path copy = pattern;
    s.copies_.push_back(copy);
    try {
        // If copying fails, the partial copy is removed and the error rethrown. The previous
        // network is still in use because use() has not been called yet.
        detail::copyTree(fs::absolute(sourceDir), copy);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(copy, ec);
        throw;
    }
    // The previous copy is of no further use.
    if (s.copySource_) {
        const fs::path old = s.dir_;
        std::error_code ec;
        fs::remove_all(old, ec);
        s.copies_.erase(std::remove(s.copies_.begin(), s.copies_.end(), old), s.copies_.end());
    }
    // The source is kept as an absolute path, so reset() copies from the same place even if the
    // working directory changes.
    s.use(copy, fs::absolute(sourceDir));
    nds::Client::get().reset();
    nds::resetSession();
    s.failures.clear();
    s.trace.clear();
    s.reload();
    // Loading is checked at once, so a copy that cannot be loaded throws here with its load error.
    if (!s.ensureLoaded(false)) throw std::runtime_error("network not available: " + s.loadError());
    return copy.string();
}

void reset() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    // Only a copy is refreshed from its source; any other directory is just reloaded as it is.
    if (s.copySource()) {
        const fs::path dir = s.directory();
        // The directory's contents are replaced while the directory itself is kept, so its path
        // stays valid.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        detail::copyTree(*s.copySource(), dir);
    }
    nds::Client::get().reset();
    nds::resetSession();
    s.failures.clear();
    s.trace.clear();
    s.reload();
}

std::size_t liveContexts() {
    std::lock_guard lock(State::get().mutex);
    return nds::Client::get().liveContexts();
}

std::size_t liveBuffers() {
    std::lock_guard lock(State::get().mutex);
    return nds::Client::get().liveBuffers();
}

void setReplySize(std::size_t bytes) {
    std::lock_guard lock(State::get().mutex);
    // The reply size is set on the directory client's session, with no database transaction.
    nds::setReplySize(bytes);
}

void failCall(const std::string& function, std::uint32_t code) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.failures[function] = code;
}

void clearFailures() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.failures.clear();
}

const std::vector<Call>& trace() { return State::get().trace; }

void clearTrace() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.trace.clear();
}

std::size_t callCount(const std::string& function) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    return static_cast<std::size_t>(
        std::count_if(s.trace.begin(), s.trace.end(), [&](const Call& c) { return c.function == function; }));
}

void setTracing(bool on) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.tracing = on;
}

Network& network() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    // The lock covers only the load; the returned model is used after it is released.
    return s.require();
}

void save() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.saveNow();
}

}  // namespace emu
