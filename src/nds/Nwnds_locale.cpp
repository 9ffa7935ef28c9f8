// Unit Nwnds: the workstation's locale as the client reports it.
#include <kavel/nds/Nwnds.h>

#include <kavel/nds/Nwnds_private.h>
#include <kavel/platform/winapi.h>

namespace Nwnds {

std::int32_t ndsGetCodePage() {
    // A program may need the code page before it starts the directory (to convert what its user typed), so
    // the locale library is loaded here when no TNWNDS has loaded it yet; like every client library it then
    // stays loaded.
    auto& locale = kavel::bind::moduleOf(nwclient::Library::LOCWIN32);
    if (!locale) locale = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::LOCWIN32));
    auto localeconv = cells::NWLlocaleconv.lazy();
    if (!localeconv) return 0;
    unsigned char record[ndsrec::LOCALE_SIZE] = {};
    // The answer is no completion code: a client that cannot say leaves the record as it was, zeroed.
    localeconv(record);
    return nwbuf::readAt<nint32>(record, ndsrec::LOCALE_CODE_PAGE);
}

}  // namespace Nwnds
