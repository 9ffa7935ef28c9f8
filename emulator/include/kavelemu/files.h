// Control of the emulated file system, for tests and set-up: what a user at another workstation would do to
// the files of a volume.
#pragma once

#include <string>

namespace emu {

// Deletes a file of a volume as NetWare does: its bytes and entry become salvageable, deleted by the named
// bindery object of that server, now. volumePath is VOLUME:DIR\FILE. Throws std::runtime_error naming the
// completion code when the server would refuse it.
void eraseFile(const std::string& server, const std::string& volumePath, const std::string& deletor);

}  // namespace emu
