/*
 * Test-side control of the emulator: opening a throw-away network imported from a description
 * folder, restoring it, injecting failures, reading the call trace, running SQL on the network's
 * database, and finding network directories. Functions that touch the shared State take its
 * recursive mutex, the same one each gate holds for a whole client call, so control calls and
 * client calls never interleave. Opening a copy closes and deletes the previous copy, imports the
 * new one, restarts the directory client and opens the network at once, so a bad description
 * throws here rather than on the first client call.
 */
#include <kavelemu/control.h>
#include <kavelemu/networkdir.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "control/state.h"
#include "model/nds.h"
#include "model/transfer.h"

namespace fs = std::filesystem;

namespace emu {

using detail::State;

namespace {

// The names of every client function, from the tables.
const std::set<std::string, std::less<>>& functionNames() {
// Each table line expands to its name as a string literal and a comma, so the four tables make one
// initializer list.
#define KAVEL_EMU_NAME(name, gate, ret, params, args) #name,
    // Built once, on the first check, and shared by every later call.
    static const std::set<std::string, std::less<>> names = {
        KAVEL_CALWIN32_FUNCTIONS(KAVEL_EMU_NAME) KAVEL_CLXWIN32_FUNCTIONS(KAVEL_EMU_NAME)
            KAVEL_NETWIN32_FUNCTIONS(KAVEL_EMU_NAME) KAVEL_LOCWIN32_FUNCTIONS(KAVEL_EMU_NAME)};
#undef KAVEL_EMU_NAME
    return names;
}

// A new, empty temporary directory.
fs::path temporaryDirectory() {
    // mkdtemp replaces the XXXXXX in place, which is why pattern is a mutable string and is
    // returned after the call.
    std::string pattern = (fs::temp_directory_path() / "kavel-network-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

}  // namespace

std::string openNetworkCopy(const std::string& sourceDir) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    const fs::path source = fs::absolute(sourceDir);
    // Failures and the trace are cleared first, so even a failed open leaves a clean slate.
    s.failures.clear();
    s.trace.clear();
    // The previous copy is of no further use.
    const fs::path old = s.copySource() ? s.directory() : fs::path();
    // The current network is closed before its directory is removed, so nothing still holds files
    // in it.
    s.use({}, std::nullopt);
    if (!old.empty()) {
        std::error_code ec;
        fs::remove_all(old, ec);
        s.copies.erase(std::remove(s.copies.begin(), s.copies.end(), old), s.copies.end());
    }
    const fs::path copy = temporaryDirectory();
    try {
        createNetwork(source / DESCRIPTION_FILE, copy);
    } catch (const std::exception& e) {
        // Until a good network is opened, every call answers that the network is not available.
        std::error_code ec;
        fs::remove_all(copy, ec);
        // The removed path stays selected with no copy source, so later opens do not fall back to
        // the default directory. The reason is reported once before it is thrown.
        s.use(copy, std::nullopt);
        s.report("network not available: " + std::string(e.what()));
        throw std::runtime_error("network not available: " + std::string(e.what()));
    }
    // Listed in copies so that State's destructor removes it when the process ends.
    s.copies.push_back(copy);
    // Restarting the directory client drops contexts and buffers left over from the previous
    // network.
    nds::Client::get().reset();
    s.use(copy, source);
    // The network is opened now, so a copy that cannot be opened throws from this call.
    s.require();
    return copy.string();
}

void reset() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    s.failures.clear();
    s.trace.clear();
    // A network that is not a copy is only closed; the next call reopens the same directory as it
    // is.
    if (!s.copySource()) {
        s.close();
        return;
    }
    const fs::path dir = s.directory();
    const fs::path source = *s.copySource();
    s.close();
    // The directory itself is kept and only its contents are replaced, so the path returned
    // earlier stays valid.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    createNetwork(source / DESCRIPTION_FILE, dir);
    nds::Client::get().reset();
    s.use(dir, source);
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
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    // The reply size lives in the database and is set in its own write transaction.
    Db& db = s.require().db();
    Transaction t(db, Transaction::Kind::Write);
    nds::setReplySize(db, bytes);
    t.commit();
}

void failCall(const std::string& function, std::uint32_t code) {
    // The name is checked against the function tables, so a misspelt name throws instead of never
    // matching a call.
    if (!functionNames().count(function)) throw std::invalid_argument("no client function is named " + function);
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

// Only calls still in the trace are counted. The trace drops its oldest half when full.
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

void execute(const std::string& sql) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    // The SQL runs straight on the network's database, opening the network first if need be.
    s.require().db().exec(sql);
}

std::vector<Row> query(const std::string& sql) {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    return s.require().db().rows(sql);
}

std::string networkDirectory() {
    State& s = State::get();
    std::lock_guard lock(s.mutex);
    return s.require().dir().string();
}

// ---- network directories

void importNetwork(const std::string& descriptionFile, const std::string& dir) { createNetwork(descriptionFile, dir); }

// The qualified call with a path argument selects the path overload, not this function.
std::string exportNetwork(const std::string& dir) { return emu::exportNetwork(fs::path(dir)); }

std::string networkDirectoryName() { return detail::networkDirectoryName().string(); }

std::string defaultNetworkDirectory() { return detail::defaultNetworkDir().string(); }

}  // namespace emu
