/*
 * Keeps the emulator's process-wide state: the chosen network directory, the lazily opened
 * Network, and the trace and injected failures. It finds the default network from environment
 * variables or an installed demo. It also formats argument values for the trace and implements the
 * gate's steps. Each call first checks for an injected failure, then opens the network, then
 * begins a read or write transaction, and on return commits it. A failure rolls back and maps
 * store errors to completion codes. A network inherited across fork is dropped in the child, and
 * open failures are cached and reported once to standard error.
 */
#include "control/state.h"

#include <dlfcn.h>
#include <pthread.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <kavel/client/nwerrors.h>

#include "model/transfer.h"

#ifndef KAVEL_DEMO_NETWORK_DIR
// With no build-time path, demoNetworkDir can yield an empty path, and defaultNetworkDir then
// throws that the demo is not installed.
#define KAVEL_DEMO_NETWORK_DIR ""
#endif

namespace fs = std::filesystem;

namespace emu::detail {

State& State::get() {
    // A function-local static: built on first use and destroyed at exit, when the destructor
    // deletes the temporary copies.
    static State state;
    return state;
}

State::State() {
    // A connection is never carried into a child process: the child opens its own on its first call.
    ::pthread_atfork(nullptr, nullptr, [] { State::get().inherited_ = true; });
}

State::~State() {
    // The network is released before its directories are deleted.
    net_.reset();
    for (const fs::path& p : copies) {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
}

// ---- where networks are

fs::path networkDirectoryName() {
    if (const char* env = std::getenv("KAVEL_NETWORK"); env && *env) return env;
    fs::path base;
    // XDG_STATE_HOME counts only when it is absolute. Example: with it unset and HOME=/home/u, the
    // result is /home/u/.local/state/kavel/network.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        throw std::runtime_error("neither KAVEL_NETWORK nor HOME is set");
    return base / "kavel" / "network";
}

fs::path demoNetworkDir() {
    // Installed, the demo network lies in share/kavel/networks/demo beside the lib/ folder of this library.
    Dl_info info{};
    // dladdr on one of this library's own functions gives the file it was loaded from. Example:
    // /usr/lib/libx.so gives /usr/share/kavel/networks/demo.
    if (::dladdr(reinterpret_cast<const void*>(&demoNetworkDir), &info) != 0 && info.dli_fname) {
        std::error_code ec;
        const fs::path lib = fs::canonical(info.dli_fname, ec);
        const fs::path installed = lib.parent_path().parent_path() / "share" / "kavel" / "networks" / "demo";
        // The installed folder is used only if its description file exists there.
        if (!ec && fs::is_regular_file(installed / DESCRIPTION_FILE, ec)) return installed;
    }
    return KAVEL_DEMO_NETWORK_DIR;
}

fs::path defaultNetworkDir() {
    const fs::path dir = networkDirectoryName();
    // A directory named by the variable is returned even if it does not exist.
    if (std::getenv("KAVEL_NETWORK") && *std::getenv("KAVEL_NETWORK")) return dir;  // named: used, never created
    // Anything at that name, even a dangling link, is the user's: it is opened as it is, never replaced.
    std::error_code ec;
    // symlink_status makes a dangling link count as present, so it is never overwritten.
    if (fs::exists(fs::symlink_status(dir, ec))) return dir;
    const fs::path demo = demoNetworkDir();
    if (demo.empty() || !fs::is_regular_file(demo / DESCRIPTION_FILE, ec))
        throw std::runtime_error("the demo network is not installed (" + demo.string() + ")");
    fs::create_directories(dir.parent_path());
    try {
        createNetwork(demo / DESCRIPTION_FILE, dir);
    } catch (const std::exception&) {
        // Another process may have set it up meanwhile; then that one is the user's network.
        if (fs::is_directory(dir, ec)) return dir;
        throw;
    }
    return dir;
}

// ---- the open network

void State::use(const fs::path& dir, std::optional<fs::path> copySource) {
    // close() runs first, so the old network is dropped and tried_ is cleared. The next network()
    // call then tries the new directory.
    close();
    dir_ = dir;
    copySource_ = std::move(copySource);
}

void State::close() {
    // An inherited network is abandoned before it is released.
    if (net_ && inherited_) net_->abandon();
    inherited_ = false;
    net_.reset();
    tried_ = false;
    openError_.clear();
}

void State::report(const std::string& reason) {
    // The client has no other way to tell a user why the network is unavailable; once per reason.
    if (reported_ == reason) return;
    std::fprintf(stderr, "kavel client: %s\n", reason.c_str());
    reported_ = reason;
}

Network* State::network(bool retry) {
    // In a forked child, the first call drops the parent's network and opens afresh.
    if (inherited_) close();
    if (net_) return net_.get();
    // A failure is cached: without retry, later calls get null at once. require() always retries,
    // and the gate retries only for NWCallsInit.
    if (tried_ && !retry) return nullptr;
    tried_ = true;
    try {
        // The directory is chosen on first use and then kept; defaultNetworkDir may set up the
        // demo copy.
        if (dir_.empty()) dir_ = defaultNetworkDir();
        net_ = openOrImport(dir_);
        openError_.clear();
    } catch (const std::exception& e) {
        openError_ = e.what();
        report("network not available: " + openError_);
    }
    return net_.get();
}

Network& State::require() {
    if (Network* n = network(true)) return *n;
    throw std::runtime_error("network not available: " + openError_);
}

void State::record(std::string_view function, std::string args) {
    // Bounded: the oldest half goes once the trace is full, so a long run keeps its latest calls.
    if (trace.size() >= MAX_TRACE) trace.erase(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(MAX_TRACE / 2));
    trace.push_back({std::string(function), std::move(args)});
}

// ---- trace text

namespace {

bool isSecret(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Any argument whose name contains "password" or "secret" in any letter case, such as
    // newPassword, is traced as ***.
    return lower.find("password") != std::string::npos || lower.find("secret") != std::string::npos;
}

}  // namespace

std::string formatValue(std::string_view name, const char* text) {
    if (!text) return std::string(name) + "=null";
    if (isSecret(name)) return std::string(name) + "=***";
    std::string out = std::string(name) + "=\"";
    // Inputs are zero-terminated by contract; the trace still reads no more than a long path's worth.
    for (std::size_t i = 0; i < 512 && text[i]; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Quotes and backslashes get a backslash. Other control characters and DEL become \xNN, so
        // a tab is written \x09.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string formatValue(std::string_view name, std::uint64_t value, int bits) {
    auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    char buf[48];
    // A 16-bit name ending in Type prints as 0x%04X. A 32-bit name ending in ID, or named value or
    // dateTime, prints as 0x%08X. Anything else prints in decimal. Example: a 32-bit objectID of
    // 0x1234 gives objectID=0x00001234.
    if (bits == 16 && endsWith("Type"))
        std::snprintf(buf, sizeof buf, "=0x%04llX", static_cast<unsigned long long>(value));
    else if (bits == 32 && (endsWith("ID") || name == "value" || name == "dateTime"))
        std::snprintf(buf, sizeof buf, "=0x%08llX", static_cast<unsigned long long>(value));
    else
        std::snprintf(buf, sizeof buf, "=%llu", static_cast<unsigned long long>(value));
    return std::string(name) + buf;
}

// ---- the gate

std::uint32_t codeFor(const StoreError& e) {
    // A full disk and a busy or locked database have their own codes; any other store error is an
    // I/O failure.
    switch (e.code()) {
        case SQLITE_FULL: return nwerr::INSUFFICIENT_SPACE;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return nwerr::BINDERY_LOCKED;
        default: return nwerr::IO_FAILURE;
    }
}

void Gate::enter(std::string_view function) {
    State& s = State::get();
    // Injected failures are checked before the network is opened, so they answer even when no
    // network can be opened.
    if (!s.failures.empty()) {
        if (const auto it = s.failures.find(function); it != s.failures.end()) {
            blocked_ = true;
            code_ = it->second;
            return;
        }
    }
    // A function that needs nothing runs with no network and no transaction.
    if (needs_ == nwclient::Gate::NONE) return;
    Network* net = s.network(function == "NWCallsInit");
    if (!net) {
        blocked_ = true;
        // A network that cannot be opened answers REQUESTER_FAILURE without running the function.
        code_ = nwerr::REQUESTER_FAILURE;
        return;
    }
    try {
        transaction_.emplace(net->db(),
                             needs_ == nwclient::Gate::CHANGE ? Transaction::Kind::Write : Transaction::Kind::Read);
    } catch (const StoreError& e) {
        // If the transaction cannot begin, the call is blocked with the store's code and the
        // reason is reported.
        blocked_ = true;
        code_ = codeFor(e);
        s.report("the network cannot be used now: " + std::string(e.what()));
    }
}

bool Gate::finish() {
    if (!transaction_) return true;
    try {
        transaction_->commit();
        return true;
    } catch (...) {
        // finish() calls fail() from inside its catch block, so fail's rethrow has an exception to
        // classify.
        fail();
        return false;
    }
}

void Gate::fail() {
    // Any transaction is rolled back before the exception is mapped to a code.
    if (transaction_) transaction_->rollback();
    try {
        // Rethrowing the current exception sorts it by type, so fail() may only be called while a
        // catch block is handling one.
        throw;
    } catch (const StoreError& e) {
        code_ = codeFor(e);
        State::get().report(needs_ == nwclient::Gate::CHANGE ? "the change was not saved: " + std::string(e.what())
                                                               : "the network cannot be read: " + std::string(e.what()));
    } catch (const std::exception& e) {
        code_ = nwerr::REQUESTER_FAILURE;
        State::get().report(e.what());
    } catch (...) {
        code_ = nwerr::REQUESTER_FAILURE;
    }
}

// The gate has normally opened the network already. Otherwise require() opens it or throws.
Network& network() { return State::get().current(); }

Db& db() { return network().db(); }

bool noting() {
    const State& s = State::get();
    return s.tracing && !s.trace.empty();
}

void note(const std::string& text) {
    State& s = State::get();
    if (!s.tracing || s.trace.empty()) return;
    std::string& args = s.trace.back().args;
    // The note joins the last trace entry, which is the call under way because the gate records it
    // before running. Notes are separated by single spaces.
    if (!args.empty()) args += ' ';
    args += text;
}

}  // namespace emu::detail
