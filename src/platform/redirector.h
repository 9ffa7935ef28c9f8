// The workstation's redirector as the Windows file calls see it: a path on a mapped network drive
// (F:\DIR\FILE) names the file on the drive's volume. On Windows the system does this itself; here the
// client's redirector is asked, so the framework's file routines and DeleteFileA open the same files the
// client's calls reach.
#pragma once

#include <string>
#include <string_view>

namespace winapi {

// The host file behind path. A drive-letter path is resolved through the client's redirector and gives ""
// when no mapped drive holds it (a letter that is free or no network drive, a path leaving its volume, no
// client loaded); any other path is returned as it is.
std::string hostPath(std::string_view path);

// True when both paths name the same existing file, however they are written.
bool sameFile(std::string_view a, std::string_view b);

}  // namespace winapi
