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

std::uint32_t primaryConnID = 0;
constinit result::ErrorSink errors{lasterror, getPrimaryServerID};

}  // namespace detail

TKavel::TKavel() {
    detail::primaryConnID = 0;
    errors.reset();
    hNWCalls = nullptr;
    hNWClx = nullptr;
    isNDS = false;

    hNWCalls = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::CALWIN32));
    if (!hNWCalls) {
        errors.report(result::LIBRARY_NOT_LOADED);
        return;
    }
    hNWClx = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::CLXWIN32));
    if (!hNWClx) {
        errors.report(result::LIBRARY_NOT_LOADED);
        return;
    }
    // A client that cannot start, or has no start call, simply leaves the primary connection unknown.
    if (auto init = cells::NWCallsInit.get()) {
        std::uint32_t scratch = 0;
        if (errors.quiet(init(&scratch, &scratch))) detail::primaryConnID = getPrimaryServerID();
    }
}

std::string TKavel::getLastError() const { return errors.text(); }

void TKavel::resetLastError() { errors.reset(); }

void setAutoNDS(bool value) { isNDS = value; }

std::string getKavelVersion() { return "3.30 - 12 Aug 1997"; }

bool nwInit() { return hNWCalls && hNWClx && getPrimaryServerID() != 0; }

std::uint32_t getPrimaryServerID() {
    if (detail::primaryConnID != 0) return detail::primaryConnID;

    errors.expectEntryPoint();
    NWCONN_HANDLE handle = 0;
    if (auto primRef = cells::NWCCGetPrimConnRef.get()) {
        nuint32 ref = 0;
        // A client that has no primary reference to give is reported as having no way to find it.
        if (primRef(&ref) == 0) {
            // The client may gain or lose this one between uses, so it is never kept.
            if (auto open = cells::NWCCOpenConnByRef.fresh())
                errors.quiet(open(ref, nwrec::OPEN_LICENSED, 0, &handle));
        }
    } else if (auto primary = cells::NWGetPrimaryConnectionID.get()) {
        errors.quiet(primary(&handle));
    }
    return errors.settled() ? handle : 0;
}

}  // namespace kavel
