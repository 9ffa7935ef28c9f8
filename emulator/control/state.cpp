#include "control/state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <kavel/client/nwerrors.h>

#ifndef KAVEL_DEMO_NETWORK_DIR
#define KAVEL_DEMO_NETWORK_DIR ""
#endif

namespace fs = std::filesystem;

namespace emu::detail {

State& State::get() {
    static State state;
    return state;
}

State::~State() {
    for (const fs::path& p : copies_) {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
}

void copyTree(const fs::path& from, const fs::path& to) {
    if (!fs::is_directory(from))
        throw fs::filesystem_error("not a network directory", from, std::make_error_code(std::errc::not_a_directory));
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path defaultNetworkDir() {
    if (const char* env = std::getenv("KAVEL_NETWORK"); env && *env) return env;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        throw std::runtime_error("neither KAVEL_NETWORK nor HOME is set");
    const fs::path dir = base / "kavel" / "network";
    if (fs::exists(dir / "network.json")) return dir;
    // First use: the demo network is copied beside its final place and renamed into it, so that a copy cut
    // short is never taken for a network.
    const fs::path demo = KAVEL_DEMO_NETWORK_DIR;
    if (demo.empty() || !fs::exists(demo / "network.json"))
        throw std::runtime_error("the demo network is not installed (" + demo.string() + ")");
    const fs::path partial = base / "kavel" / ("network.partial." + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(partial, ec);
    copyTree(demo, partial);
    if (fs::exists(dir)) fs::remove_all(dir);  // a directory without network.json holds nothing to keep
    fs::rename(partial, dir);
    return dir;
}

void State::setDirectory(const fs::path& dir) {
    dir_ = dir;
    file_ = dir / "network.json";
}

void State::use(const fs::path& dir, std::optional<fs::path> copySource) {
    setDirectory(dir);
    copySource_ = std::move(copySource);
    net_.reset();
    fileId_.reset();
    tried_ = false;
    loadError_.clear();
}

void State::load() {
    tried_ = true;
    net_.reset();
    fileId_.reset();
    try {
        if (dir_.empty()) setDirectory(defaultNetworkDir());
        net_ = Network::load(dir_);
        loadError_.clear();
        remember();
    } catch (const std::exception& e) {
        // The client has no other way to tell a user why the network is unavailable; once per reason.
        loadError_ = e.what();
        if (shownError_ != loadError_) std::fprintf(stderr, "kavel client: network not available: %s\n", e.what());
        shownError_ = loadError_;
    }
}

void State::reload() {
    tried_ = false;
    load();
}

Network* State::ensureLoaded(bool retry) {
    if (net_) {
        // Another process (the kavel tool, a second test process) may have saved the network since.
        if (fileChanged()) {
            try {
                Network fresh = Network::load(dir_);
                net_ = std::move(fresh);
                remember();
            } catch (const std::exception&) {
                // A half-edited file by hand: keep working with what was loaded.
                remember();
            }
        }
        return &*net_;
    }
    if (!tried_ || retry) load();
    return net_ ? &*net_ : nullptr;
}

Network& State::require() {
    if (Network* n = ensureLoaded(true)) return *n;
    throw std::runtime_error("network not available: " + loadError_);
}

Network& State::current() {
    if (net_) return *net_;
    return require();
}

void State::saveNow() {
    require().save();
    remember();
}

void State::changed() {
    if (!net_) return;
    try {
        saveNow();
    } catch (const std::exception& e) {
        if (!saveErrorShown_) std::fprintf(stderr, "kavel client: changes not saved: %s\n", e.what());
        saveErrorShown_ = true;
    }
}

namespace {
std::optional<std::tuple<std::uintmax_t, std::uintmax_t, std::uintmax_t, std::int64_t>> statFile(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return std::make_tuple(static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino),
                           static_cast<std::uintmax_t>(st.st_size),
                           static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}
}  // namespace

void State::remember() {
    const auto st = statFile(file());
    if (!st) {
        fileId_.reset();
        return;
    }
    fileId_ = FileId{std::get<0>(*st), std::get<1>(*st), std::get<2>(*st), std::get<3>(*st)};
}

bool State::fileChanged() const {
    const auto st = statFile(file());
    if (!st || !fileId_) return false;
    return !(FileId{std::get<0>(*st), std::get<1>(*st), std::get<2>(*st), std::get<3>(*st)} == *fileId_);
}

// ---- trace text

std::string formatValue(std::string_view name, const char* text) {
    if (!text) return std::string(name) + "=null";
    std::string out = std::string(name) + "=\"";
    // Inputs are zero-terminated by contract; the trace still reads no more than a long path's worth.
    for (std::size_t i = 0; i < 512 && text[i]; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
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
    if (bits == 16 && endsWith("Type"))
        std::snprintf(buf, sizeof buf, "=0x%04llX", static_cast<unsigned long long>(value));
    else if (bits == 32 && (endsWith("ID") || name == "value" || name == "dateTime"))
        std::snprintf(buf, sizeof buf, "=0x%08llX", static_cast<unsigned long long>(value));
    else
        std::snprintf(buf, sizeof buf, "=%llu", static_cast<unsigned long long>(value));
    return std::string(name) + buf;
}

// ---- the gate

void Gate::decide(std::string_view function, nwclient::Gate needs) {
    State& s = State::get();
    if (const auto it = s.failures.find(function); it != s.failures.end()) {
        blocked_ = true;
        code_ = it->second;
        return;
    }
    if (needs == nwclient::Gate::NONE) return;
    if (!s.ensureLoaded(function == "NWCallsInit")) {
        blocked_ = true;
        code_ = nwerr::REQUESTER_FAILURE;
    }
}

Network& net() { return State::get().current(); }

void changed() { State::get().changed(); }

bool noting() {
    const State& s = State::get();
    return s.tracing && !s.trace.empty();
}

void note(const std::string& text) {
    State& s = State::get();
    if (!s.tracing || s.trace.empty()) return;
    std::string& args = s.trace.back().args;
    if (!args.empty()) args += ' ';
    args += text;
}

}  // namespace emu::detail
