// The locale and Unicode tables: the workstation's country and code page, and the tables the directory
// client needs to turn the network's texts into Unicode and back.
#include <cstring>

#include "calls/api.h"
#include "calls/common.h"
#include "model/nds.h"
#include "model/workstation.h"
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>

namespace emu::impl {

namespace {
// The emulated workstation is a US one; its code page is the one its network description names.
constexpr nint32 kCountry = 1;
// Code pages the emulated client has Unicode tables for.
constexpr nint32 kCodePages[] = {437, 850, 852, 865, 1252};
}  // namespace

nuint32 NWLlocaleconv(void* localeRecord) {
    if (!localeRecord) return nwerr::INVALID_PARAMETER;
    std::memset(localeRecord, 0, ndsrec::LOCALE_SIZE);
    nwbuf::writeAt<nint32>(localeRecord, ndsrec::LOCALE_CODE_PAGE, workstation::codePage(db()));
    nwbuf::writeAt<nint32>(localeRecord, ndsrec::LOCALE_COUNTRY, kCountry);
    return 0;
}

NWCCODE NWInitUnicodeTables(nint32, nint32 codePage) {
    for (nint32 known : kCodePages)
        if (codePage == known) return 0;
    return nwerr::INVALID_PARAMETER;
}

NWCCODE NWFreeUnicodeTables() { return 0; }

}  // namespace emu::impl
