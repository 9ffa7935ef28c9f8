// What the file-system client functions share: paths taken apart against a connection and a directory
// handle, packed dates, and the scans' search attributes.
#pragma once

#include <cstdint>

#include <kavel/client/nwclient.h>

#include "model/files.h"

namespace emu::calls {

// A path as the client passes it: VOLUME:PATH (or SERVER/VOLUME:PATH on that connection's server), or a path
// below a directory handle. "." and ".." are resolved and may not climb above the volume's root.
NWCCODE resolve(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, VolumePath& out);
bool passes(const DirEntry& entry, std::uint32_t searchAttrs);
Network& network();
// Whether the connection's user holds every one of rights (trustees::MODIFY, …) at a path, as its effective
// rights there give them: what a server asks before it shows or changes what lies there.
bool holds(NWCONN_HANDLE conn, const VolumePath& at, std::uint16_t rights);

// DOS packing: the date in the high word, 0 for dates NetWare cannot hold.
std::uint32_t packDate(const DateTime& t);
std::uint32_t packDateTime(const DateTime& t);
DateTime unpackDate(std::uint16_t date, const DateTime& keepTime);
DateTime unpackDateTime(std::uint32_t packed);

}  // namespace emu::calls
