// Volumes and NetWare paths: SERVER/VOLUME:PATH, VOLUME:PATH and drive letters taken apart.
#include <vector>

#include "calls/api.h"
#include "calls/common.h"
#include "model/volumes.h"

namespace emu::impl {

NWCCODE NWParseNetWarePath(const char* path, NWCONN_HANDLE* conn, NWDIR_HANDLE* dirHandle, char* newPath) {
    const auto given = inText(path, 4 * nwrec::PATH_SIZE);
    if (!given || !conn || !newPath) return nwerr::INVALID_PARAMETER;
    // A path of the workstation's own file system is on no server: connection 0 and the path as given, so
    // that a caller can tell a local file from a network one (printing a local file needs exactly that).
    if (!given->empty() && given->front() == '/') {
        if (given->size() >= nwrec::PATH_SIZE) return nwerr::INVALID_PATH;
        *conn = 0;
        if (dirHandle) *dirHandle = 0;
        nwbuf::put(newPath, nwrec::PATH_SIZE, *given);
        return nwerr::SUCCESSFUL;
    }
    const std::string text = upper(*given);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return nwerr::INVALID_PATH;
    std::string prefix = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/')) prefix.erase(0, 1);

    NWCONN_HANDLE handle = 0;
    std::string volume;
    const std::size_t sep = prefix.find_first_of("\\/");
    if (sep != std::string::npos) {
        // SERVER/VOLUME:PATH
        const std::string serverName = prefix.substr(0, sep);
        volume = prefix.substr(sep + 1);
        const auto c = workstation::connectionTo(db(), serverName);
        if (!c) return servers::named(db(), serverName) ? nwerr::NO_CONNECTION_TO_SERVER : nwerr::UNKNOWN_FILE_SERVER;
        handle = c->handle;
    } else if (prefix.size() == 1 && prefix[0] >= 'A' && prefix[0] <= 'Z') {
        // A drive letter: the mapping's path, then what follows the colon below it.
        const auto d = workstation::drive(db(), prefix[0]);
        if (!d) return nwerr::INVALID_PATH;
        handle = d->handle;
        const std::size_t mapColon = d->path.find(':');
        volume = d->path.substr(0, mapColon);
        rest = d->path.substr(mapColon + 1) + "\\" + rest;
    } else {
        // VOLUME:PATH on the given connection's server, or on the primary one.
        volume = prefix;
        handle = link(*conn) ? *conn : workstation::get(db()).primary;
    }
    const auto l = link(handle);
    if (!l) return nwerr::INVALID_CONNECTION;
    // A dismounted volume is not there for the client, as one that does not exist.
    const auto v = volume.empty() ? std::nullopt : volumes::named(db(), l->server.name, volume);
    if (!v || !v->mounted) return nwerr::NO_SUCH_VOLUME;

    // "." and ".." are resolved here so that no path can climb out of its volume.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = rest.find_first_of("\\/", start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") {
            if (parts.empty()) return nwerr::INVALID_PATH;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out = volume + ":";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    if (out.size() >= nwrec::PATH_SIZE) return nwerr::INVALID_PATH;
    if (noting()) note("resolved=\"" + out + "\"");
    *conn = handle;
    if (dirHandle) *dirHandle = 0;
    nwbuf::put(newPath, nwrec::PATH_SIZE, out);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
