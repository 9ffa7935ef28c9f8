// Unit kavel: loading the client, the unit's state and the primary connection.
#include <kavel/calls/kavel.h>

#include <cstddef>

#include <kavel/calls/kavel_private.h>
#include <kavel/framework/sysutils.h>

namespace kavel {

// Bound to the binding table's slots at compile time, so no other unit's start-up can see them unbound.
winapi::HMODULE& hNWCalls = bind::clientModules[static_cast<std::size_t>(nwclient::Library::CALWIN32)];
winapi::HMODULE& hNWClx = bind::clientModules[static_cast<std::size_t>(nwclient::Library::CLXWIN32)];
std::int32_t lasterror = 0;
bool isNDS = false;

namespace detail {

std::int32_t lastResult = 0;
std::uint32_t primaryConnID = 0;

bool record(NWCCODE code) {
    lastResult = static_cast<std::int32_t>(code);
    if (code != 0) lasterror = lastResult;
    return code == 0;
}

std::uint32_t connOrPrimary(std::uint32_t conn) { return conn != 0 ? conn : getPrimaryServerID(); }

}  // namespace detail

namespace {
// Reported when a client library will not load.
constexpr std::int32_t libraryMissing = 0xFFFF;
}  // namespace

TKavel::TKavel() {
    detail::primaryConnID = 0;
    lasterror = 0;
    hNWCalls = nullptr;
    hNWClx = nullptr;
    isNDS = false;

    hNWCalls = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::CALWIN32));
    if (!hNWCalls) {
        lasterror = libraryMissing;
        return;
    }
    hNWClx = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::CLXWIN32));
    if (!hNWClx) {
        lasterror = libraryMissing;
        return;
    }
    // A client that cannot start, or has no start call, simply leaves the primary connection unknown.
    if (auto init = cells::NWCallsInit.get()) {
        std::uint32_t scratch = 0;
        if (init(&scratch, &scratch) == 0) detail::primaryConnID = getPrimaryServerID();
    }
}

std::string TKavel::getLastError() const { return lastErrorText(lasterror); }

void TKavel::resetLastError() { lasterror = 0; }

void setAutoNDS(bool value) { isNDS = value; }

std::string getKavelVersion() { return "3.30 - 12 Aug 1997"; }

bool nwInit() { return hNWCalls && hNWClx && getPrimaryServerID() != 0; }

std::uint32_t getPrimaryServerID() {
    if (detail::primaryConnID != 0) return detail::primaryConnID;

    lastResult = noEntryPoint;
    NWCONN_HANDLE handle = 0;
    if (auto primRef = cells::NWCCGetPrimConnRef.get()) {
        nuint32 ref = 0;
        if (primRef(&ref) == 0) {
            // The client may gain or lose this one between uses, so it is never kept.
            if (auto open = cells::NWCCOpenConnByRef.fresh())
                lastResult = static_cast<std::int32_t>(open(ref, nwrec::OPEN_LICENSED, 0, &handle));
        }
    } else if (auto primary = cells::NWGetPrimaryConnectionID.get()) {
        lastResult = static_cast<std::int32_t>(primary(&handle));
    }
    if (lastResult == 0) return handle;
    lasterror = lastResult;
    return 0;
}

}  // namespace kavel
