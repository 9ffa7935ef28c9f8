/*
 * Erases a file for a test, as the named bindery object on the given server. The server, the
 * volume (the text before the first colon) and the object are each resolved first, and each
 * missing piece throws its own message. The path is converted to backslash form and passed to
 * deleted::erase with the server's current time. Everything runs in one write transaction that is
 * committed only when erase returns zero.
 */
#include <kavelemu/files.h>

#include <mutex>
#include <stdexcept>

#include <kavel/client/nwerrors.h>
#include <kavel/client/objtypes.h>

#include "control/state.h"
#include "model/bindery.h"
#include "model/deleted.h"
#include "model/files.h"
#include "model/servers.h"
#include "model/volumes.h"

namespace emu {

void eraseFile(const std::string& server, const std::string& volumePath, const std::string& deletor) {
    detail::State& s = detail::State::get();
    std::lock_guard lock(s.mutex);
    Network& net = s.require();
    Transaction change(net.db(), Transaction::Kind::Write);
    // The path is upper-cased, and the server and deletor names are upper-cased too, before they
    // are looked up.
    const std::string text = upper(volumePath);
    const std::size_t colon = text.find(':');
    const auto srv = servers::named(net.db(), upper(server));
    if (!srv || colon == std::string::npos) throw std::runtime_error("eraseFile: no such server or path");
    const auto volume = volumes::named(net.db(), srv->name, text.substr(0, colon));
    if (!volume) throw std::runtime_error("eraseFile: no volume " + text.substr(0, colon));
    // The object is looked up by name with nwobj::WILD as its type rather than one fixed type.
    const auto who = bindery::find(net.db(), srv->name, upper(deletor), nwobj::WILD);
    if (!who) throw std::runtime_error("eraseFile: no object " + deletor);
    std::string path = text.substr(colon + 1);
    // Forward slashes become backslashes. Example: "SYS:DATA/A.TXT" gives volume SYS and path
    // DATA\A.TXT.
    for (char& c : path)
        if (c == '/') c = '\\';
    const VolumePath at{srv->name, volume->number, volume->name, path};
    // A nonzero completion code throws before commit, so nothing is saved.
    if (const std::uint32_t code = deleted::erase(net, at, who->id, srv->now()))
        throw std::runtime_error("eraseFile: completion code " + std::to_string(code));
    change.commit();
}

}  // namespace emu
