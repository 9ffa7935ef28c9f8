// How every unit reports a client call: the one place that decides what reaches a unit's lasterror.
//
// A unit keeps its lasterror where applications look for it (kavel::lasterror, NWServer::lasterror) and owns
// one ErrorSink bound to it. lasterror takes failures only and is cleared only by the unit's resetLastError;
// the sink's lastResult takes every code, success included, for the operations that look back at the call
// they just made.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/client/nwerrors.h>
#include <kavel/client/types.h>

namespace kavel {

// A code as lasterror shows it: upper-case hexadecimal, at least four digits (-1 gives FFFFFFFF).
std::string lastErrorText(std::int32_t code);

namespace result {

// A client library could not be loaded.
inline constexpr std::int32_t LIBRARY_NOT_LOADED = static_cast<std::int32_t>(nwerr::LIBRARY_NOT_LOADED);
// None of the entry points an operation can use exists in the loaded client.
inline constexpr std::int32_t NO_ENTRY_POINT = static_cast<std::int32_t>(nwerr::NO_ENTRY_POINT);

class ErrorSink {
public:
    using PrimaryConnection = std::uint32_t (*)();

    constexpr ErrorSink(std::int32_t& lasterror, PrimaryConnection primary)
        : lasterror_(lasterror), primary_(primary) {}
    ErrorSink(const ErrorSink&) = delete;
    ErrorSink& operator=(const ErrorSink&) = delete;

    // Records the code of a call; a failure also goes to lasterror. True on success.
    bool record(NWCCODE code) {
        lastResult = static_cast<std::int32_t>(code);
        if (code != nwerr::SUCCESSFUL) lasterror_ = lastResult;
        return code == nwerr::SUCCESSFUL;
    }
    // A call whose failure the operation does not report: lasterror stays as it was. True on success.
    bool quiet(NWCCODE code) {
        lastResult = static_cast<std::int32_t>(code);
        return code == nwerr::SUCCESSFUL;
    }
    // A condition the unit finds itself (a library that did not load, a value the client cannot take).
    void report(std::int32_t code) { lasterror_ = code; }

    // For an operation that tries one entry point, else another: until a call is made the outcome is
    // NO_ENTRY_POINT, so finding neither is reported too.
    void expectEntryPoint() { lastResult = NO_ENTRY_POINT; }
    // True when the last call succeeded; otherwise its code, or NO_ENTRY_POINT, goes to lasterror.
    bool settled() {
        if (lastResult == nwerr::SUCCESSFUL) return true;
        lasterror_ = lastResult;
        return false;
    }

    // A connection handle with 0 standing for the primary connection.
    std::uint32_t conn(std::uint32_t handle) const { return handle != 0 ? handle : primary_(); }

    std::string text() const { return lastErrorText(lasterror_); }
    void reset() { lasterror_ = 0; }

    // Code of the unit's most recent client call, 0 included.
    std::int32_t lastResult = 0;

private:
    std::int32_t& lasterror_;
    PrimaryConnection primary_;
};

}  // namespace result
}  // namespace kavel
