// The emulator's process-wide state and the gate every client function passes first: the call goes into the
// trace, an injected failure answers it, the network is opened, and the call runs in one transaction of the
// kind its table line asks for (none, a read snapshot, or a change that is committed when the call is done).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <kavel/client/nwclient.h>
#include <kavelemu/control.h>

#include "model/db.h"
#include "model/store.h"

namespace emu::detail {

class State {
public:
    static State& get();

    std::recursive_mutex mutex;
    std::vector<Call> trace;
    bool tracing = false;
    std::map<std::string, std::uint32_t, std::less<>> failures;

    // The open network, opening it on first use; null when it cannot be opened (openError says why, and the
    // reason has been written once to standard error). retry: try again after an earlier failure.
    Network* network(bool retry);
    Network& require();  // network(true) or throw std::runtime_error with the reason
    // The network the gate opened for the call under way.
    Network& current() { return net_ ? *net_ : require(); }
    // Points the emulator at dir; copySource: the description folder dir is a throw-away import of.
    void use(const std::filesystem::path& dir, std::optional<std::filesystem::path> copySource);
    void close();
    const std::optional<std::filesystem::path>& copySource() const { return copySource_; }
    const std::filesystem::path& directory() const { return dir_; }
    const std::string& openError() const { return openError_; }
    // Writes a reason to standard error, once per reason.
    void report(const std::string& reason);
    void record(std::string_view function, std::string args);

    std::vector<std::filesystem::path> copies;  // removed when the process ends

    ~State();

private:
    State();
    std::filesystem::path dir_;
    std::optional<std::filesystem::path> copySource_;
    std::unique_ptr<Network> net_;
    bool inherited_ = false;  // net_ was opened by the parent of this process
    bool tried_ = false;
    std::string openError_;
    std::string reported_;
};

// ---- where networks are

// $KAVEL_NETWORK, else the user's own network directory; nothing is created.
std::filesystem::path networkDirectoryName();
// The directory the network is read from when no test chose one: KAVEL_NETWORK, else the user's copy of
// the demo network, set up when the directory does not exist.
std::filesystem::path defaultNetworkDir();
// The demo network's description folder: installed beside the emulator, else the source tree's.
std::filesystem::path demoNetworkDir();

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

// Passes a call: records it, answers an injected failure or a network that cannot be opened, and runs the
// call in its transaction. A change that cannot be saved answers the client's code for why.
class Gate {
public:
    template <typename... A>
    Gate(const char* function, nwclient::Gate needs, const char* argNames, const std::tuple<A...>& args)
        : lock_(State::get().mutex), needs_(needs) {
        State& s = State::get();
        if (s.tracing) s.record(function, formatArgs(argNames, args));
        enter(function);
    }

    template <typename R, typename F>
    R run(F&& call) {
        if (blocked_) return static_cast<R>(code_);
        try {
            const R result = call();
            if (finish()) return result;
        } catch (...) {
            fail();
        }
        return static_cast<R>(code_);
    }

private:
    void enter(std::string_view function);
    bool finish();  // commits; false with code_ set when that fails
    void fail();    // the current exception ended the call: rolls back and sets code_
    std::unique_lock<std::recursive_mutex> lock_;
    nwclient::Gate needs_;
    std::optional<Transaction> transaction_;
    bool blocked_ = false;
    std::uint32_t code_ = 0;
};

// The client's completion code for a failure of the store.
std::uint32_t codeFor(const StoreError& e);

// For the functions: the open network and its database, and a detail to add to the current trace entry.
Network& network();
Db& db();
void note(const std::string& text);
// Whether a note would be kept: callers skip building its text when not.
bool noting();

}  // namespace emu::detail
