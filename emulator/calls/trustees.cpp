// Trustee assignments of directories and files: granted, removed, scanned per object across a server's volumes,
// and the effective rights they give.
#include <fcntl.h>
#include <sys/stat.h>

#include "calls/api.h"
#include "calls/bindery_common.h"
#include "model/trustees.h"
#include "model/volumes.h"

namespace emu::impl {

namespace {

// A path of a volume as the trustee calls take it: the volume and the path below its root.
struct VolumePath {
    Volume volume;
    std::string path;  // "DIR\SUB", upper case, "" for the root
    bool directory = false;
};

// "VOL:DIR\SUB" (or "SERVER/VOL:DIR\SUB" naming the connection's own server) on directory handle 0, as the
// client's path parsing hands it over; the path must exist on the volume.
std::uint32_t resolve(const Link& l, NWDIR_HANDLE dirHandle, const char* text, VolumePath& out) {
    const auto given = inText(text, nwrec::PATH_SIZE);
    if (!given) return nwerr::INVALID_PARAMETER;
    if (dirHandle != 0) return nwerr::BAD_DIRECTORY_HANDLE;
    std::string s = upper(*given);
    for (char& c : s)
        if (c == '/') c = '\\';
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos) return nwerr::INVALID_PATH;
    std::string volume = s.substr(0, colon);
    if (const std::size_t cut = volume.find('\\'); cut != std::string::npos) {
        if (volume.substr(0, cut) != l.server.name) return nwerr::INVALID_PATH;
        volume = volume.substr(cut + 1);
    }
    const auto v = volumes::named(db(), l.server.name, volume);
    if (!v) return nwerr::NO_SUCH_VOLUME;
    // Components one by one: no empty, "." or ".." part may lead anywhere but where it says.
    std::string path;
    std::size_t start = colon + 1;
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find('\\', start), s.size());
        const std::string part = s.substr(start, end - start);
        if (part == "." || part == "..") return nwerr::INVALID_PATH;
        if (!part.empty()) path += (path.empty() ? "" : "\\") + part;
        start = end + 1;
    }
    const FileHandle f = volumes::open(detail::network(), l.server.name, v->name, path, O_RDONLY);
    if (!f) return nwerr::INVALID_PATH;
    struct stat st {};
    if (fstat(f.get(), &st) != 0) return nwerr::INVALID_PATH;
    out = {*v, path, S_ISDIR(st.st_mode)};
    return nwerr::SUCCESSFUL;
}

// Changing a path's trustees takes Access Control there (or Supervisor, which gives everything).
bool mayChangeTrustees(const Link& l, const VolumePath& p) {
    return (trustees::effective(db(), l.server.name, p.volume.number, p.path, l.conn.object) &
            trustees::ACCESS_CONTROL) != 0;
}

// The caller may look at another object's trustee paths and rights when it is that object or counts as it,
// or administers the bindery.
bool mayInspect(const Link& l, ObjectId object) {
    return access::isEquivalentTo(db(), l.server.name, l.conn.object, object) || administers(l);
}

NWCCODE addTrustee(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID objectID,
                   std::uint16_t rights, bool directoriesOnly) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    VolumePath p;
    if (const std::uint32_t code = resolve(*l, dirHandle, path, p)) return code;
    if (directoriesOnly && !p.directory) return nwerr::INVALID_PATH;
    const auto o = bindery::find(db(), l->server.name, machineId(objectID));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!mayChangeTrustees(*l, p)) return nwerr::NO_MODIFY_PRIVILEGES;
    trustees::set(db(), l->server.name, p.volume.number, p.path, o->id, rights & trustees::ALL);
    return nwerr::SUCCESSFUL;
}

}  // namespace

NWCCODE NWAddTrusteeToDirectory(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID trusteeID,
                                nuint8 rightsMask) {
    return addTrustee(conn, dirHandle, path, trusteeID, rightsMask, true);
}

NWCCODE NWAddTrustee(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, NWOBJ_ID objectID,
                     nuint16 rightsMask) {
    return addTrustee(conn, dirHandle, path, objectID, rightsMask, false);
}

NWCCODE NWDeleteTrusteeFromDirectory(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path,
                                     NWOBJ_ID objectID) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    VolumePath p;
    if (const std::uint32_t code = resolve(*l, dirHandle, path, p)) return code;
    const ObjectId object = machineId(objectID);
    if (!mayChangeTrustees(*l, p)) return nwerr::NO_MODIFY_PRIVILEGES;
    if (!trustees::remove(db(), l->server.name, p.volume.number, p.path, object)) return nwerr::NO_SUCH_TRUSTEE;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWScanObjectTrusteePaths(NWCONN_HANDLE conn, NWOBJ_ID objectID, nuint16 volNumber, nuint16* iterHandle,
                                 nuint8* accessRights, char* dirPath) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!iterHandle || !dirPath) return nwerr::INVALID_PARAMETER;
    if (noting()) note("iterHandle=" + std::to_string(*iterHandle));
    const auto o = bindery::find(db(), l->server.name, machineId(objectID));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!mayInspect(*l, o->id)) return nwerr::NO_OBJECT_READ_PRIVILEGE;
    const auto v = volumes::numbered(db(), l->server.name, volNumber);
    if (!v) return nwerr::NO_SUCH_VOLUME;
    // The handle is the position of the path handed out last. At the end of a volume the answer is an empty path
    // and the handle starts over, so the same handle can go on to the next volume.
    const std::size_t n = *iterHandle == nwrec::TRUSTEE_SCAN_START ? 0 : *iterHandle + 1u;
    const auto a = n < nwrec::TRUSTEE_SCAN_START ? trustees::nth(db(), l->server.name, o->id, v->number, n)
                                                 : std::nullopt;
    if (!a) {
        *iterHandle = nwrec::TRUSTEE_SCAN_START;
        dirPath[0] = '\0';
        if (accessRights) *accessRights = 0;
        return nwerr::SUCCESSFUL;
    }
    *iterHandle = static_cast<nuint16>(n);
    nwbuf::put(dirPath, nwrec::TRUSTEE_PATH_SIZE, v->name + ":" + a->path);
    // The byte carries no Supervisor: an assignment with it shows every right.
    if (accessRights)
        *accessRights = static_cast<nuint8>(a->rights & trustees::SUPERVISOR ? 0xFF : a->rights & 0xFF);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetEffectiveRights(NWCONN_HANDLE conn, NWDIR_HANDLE dirHandle, const char* path, nuint16* effectiveRights) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!effectiveRights) return nwerr::INVALID_PARAMETER;
    VolumePath p;
    if (const std::uint32_t code = resolve(*l, dirHandle, path, p)) return code;
    *effectiveRights = trustees::effective(db(), l->server.name, p.volume.number, p.path, l->conn.object);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetObjectEffectiveRights(NWCONN_HANDLE conn, NWOBJ_ID objectID, NWDIR_HANDLE dirHandle, const char* path,
                                   nuint16* effectiveRights) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!effectiveRights) return nwerr::INVALID_PARAMETER;
    VolumePath p;
    if (const std::uint32_t code = resolve(*l, dirHandle, path, p)) return code;
    const auto o = bindery::find(db(), l->server.name, machineId(objectID));
    if (!o) return nwerr::NO_SUCH_OBJECT;
    if (!mayInspect(*l, o->id)) return nwerr::NO_OBJECT_READ_PRIVILEGE;
    *effectiveRights = trustees::effective(db(), l->server.name, p.volume.number, p.path, o->id);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
