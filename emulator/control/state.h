// The emulator's process-wide state and the gate every client function passes first: the call goes into the
// trace, an injected failure answers it, and the network is loaded (or reloaded after another process
// changed it) before the function acts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <kavel/client/nwclient.h>

#include "control/emucontrol.h"
#include "model/network.h"

namespace emu::detail {

class State {
public:
    static State& get();

    std::recursive_mutex mutex;
    std::vector<Call> trace;
    bool tracing = true;
    std::map<std::string, std::uint32_t, std::less<>> failures;

    // The loaded model, loading it on first use; null when it cannot be loaded (loadError says why).
    // retry: try again after an earlier failure.
    Network* ensureLoaded(bool retry);
    Network& require();  // ensureLoaded or throw
    Network& current();  // the model the gate has loaded for this call
    void changed();      // saves the model after a change; a failure is reported once
    void saveNow();      // saves the model; throws when it cannot
    void use(const std::filesystem::path& dir, std::optional<std::filesystem::path> copySource);
    void reload();
    const std::optional<std::filesystem::path>& copySource() const { return copySource_; }
    const std::filesystem::path& directory() const { return dir_; }
    const std::string& loadError() const { return loadError_; }

    ~State();

private:
    State() = default;
    void load();
    void remember();  // the identity of network.json as loaded or saved
    bool fileChanged() const;
    void setDirectory(const std::filesystem::path& dir);
    const std::filesystem::path& file() const { return file_; }

    std::filesystem::path dir_;
    std::filesystem::path file_;  // dir_/network.json, looked at on every call
    std::optional<std::filesystem::path> copySource_;
    std::vector<std::filesystem::path> copies_;  // removed when the process ends
    std::optional<Network> net_;
    bool tried_ = false;
    std::string loadError_;
    std::string shownError_;
    struct FileId {
        std::uintmax_t dev = 0, ino = 0, size = 0;
        std::int64_t mtimeNs = 0;
        bool operator==(const FileId&) const = default;
    };
    std::optional<FileId> fileId_;
    bool saveErrorShown_ = false;

    friend std::string emu::openNetworkCopy(const std::string&);
};

// The directory the network is read from when no test chose one: KAVEL_NETWORK, else the user's copy of
// the demo network (made on first use).
std::filesystem::path defaultNetworkDir();
// Copies a directory tree; throws std::filesystem::filesystem_error.
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);

// ---- argument text for the trace

std::string formatValue(std::string_view name, const char* text);
std::string formatValue(std::string_view name, std::uint64_t value, int bits);

template <typename T>
std::string formatArg(std::string_view name, const T& value) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char const* const>) {
        return formatValue(name, value);
    } else if constexpr (std::is_integral_v<T>) {
        return formatValue(name, static_cast<std::uint64_t>(value), static_cast<int>(sizeof(T) * 8));
    } else {
        return {};  // outputs and buffers: the function adds what matters itself
    }
}

// "(conn, objectName, ...)" and the argument values -> "conn=1 objectName=\"ALICE\" ..."
template <typename... A>
std::string formatArgs(std::string_view names, const std::tuple<A...>& args) {
    std::vector<std::string_view> list;
    std::string_view rest = names;
    while (!rest.empty() && (rest.front() == '(' || rest.front() == ' ')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ')' || rest.back() == ' ')) rest.remove_suffix(1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view n = rest.substr(0, comma);
        while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
        list.push_back(n);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    std::string out;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... value) {
            ((out +=
              [&] {
                  std::string piece = i < list.size() ? formatArg(list[i], value) : std::string{};
                  ++i;
                  return piece.empty() || out.empty() ? piece : " " + piece;
              }()),
             ...);
        },
        args);
    return out;
}

// Passes a call: records it, then answers an injected failure or a missing network.
class Gate {
public:
    template <typename... A>
    Gate(const char* function, nwclient::Gate needs, const char* argNames, const std::tuple<A...>& args)
        : lock_(State::get().mutex) {
        State& s = State::get();
        if (s.tracing) s.trace.push_back({function, formatArgs(argNames, args)});
        decide(function, needs);
    }
    bool blocked() const { return blocked_; }
    std::uint32_t code() const { return code_; }

private:
    void decide(std::string_view function, nwclient::Gate needs);
    std::unique_lock<std::recursive_mutex> lock_;
    bool blocked_ = false;
    std::uint32_t code_ = 0;
};

// For the functions: the loaded network, a change to save, and a detail to add to the current trace entry.
Network& net();
void changed();
void note(const std::string& text);
// Whether a note would be kept: callers skip building its text when not.
bool noting();

}  // namespace emu::detail
