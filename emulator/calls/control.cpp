// Control of a server: semaphores, logins enabled or not, the server brought down (and, on the emulated
// network, up), attaching, logging in and out, connections cleared and closed, NLMs, NCF files, volumes and
// SET parameters.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <kavel/client/control_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/files_common.h"
#include "model/drives.h"
#include "model/files.h"
#include "model/login.h"
#include "model/ncf.h"
#include "model/nlms.h"
#include "model/semaphores.h"
#include "model/volumes.h"

namespace emu::impl {

namespace {

// The link of a handle whose object may run the server's console.
NWCCODE consoleLink(NWCONN_HANDLE conn, std::optional<Link>& l) {
    // The link is stored even when the rights check then fails. Callers use it only after
    // SUCCESSFUL.
    l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Console rights are judged for the object logged in on this connection, on the connection's
    // own server.
    if (!access::hasConsoleRights(db(), l->server, l->conn.object)) return nwerr::NOT_BINDERY_ADMIN;
    return nwerr::SUCCESSFUL;
}

std::string upperText(std::string_view text) {
    std::string out(text);
    // Casting to unsigned char keeps bytes above 127 within the range that std::toupper accepts.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The whole of a file of one of the server's mounted volumes, up to limit bytes; none when it cannot be read.
std::optional<std::string> readVolumeFile(NWCONN_HANDLE conn, const std::string& path, std::size_t limit) {
    VolumePath at;
    // Directory handle 0 is passed, so the path must name a file on its own. A path that resolves
    // to a volume's root, with no path left, is not a file.
    if (resolve(conn, 0, path.c_str(), at) != nwerr::SUCCESSFUL || at.path.empty()) return std::nullopt;
    FileHandle f = files::open(network(), at, O_RDONLY);
    if (!f) return std::nullopt;
    std::string data;
    char buffer[4096];
    // Reads in chunks of up to 4096 bytes and never past limit. A longer file is cut at limit, and
    // end of file or a read error ends the loop with whatever has been read so far.
    while (data.size() < limit) {
        const ssize_t n = ::read(f.get(), buffer, std::min(sizeof buffer, limit - data.size()));
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

// Loads an NLM from a file of the server's volumes: a full path, or a name looked for in SYS:SYSTEM as the
// console's search path does.
NWCCODE loadNlm(NWCONN_HANDLE conn, const Server& server, std::string_view command) {
    // Whatever follows the module on the command line is the module's own business.
    std::string path = upperText(command.substr(0, command.find(' ')));
    // A bare name gets the SYS:SYSTEM prefix, so after this line the path always has a colon for
    // the substr below.
    if (path.find(':') == std::string::npos) path = "SYS:SYSTEM\\" + path;
    std::string file = files::leafOf(path.substr(path.find(':') + 1));
    if (file.empty()) return nwerr::INVALID_PATH;
    // A name without a dot gets .NLM on both the file and the path. For example, mon becomes file
    // MON.NLM and path SYS:SYSTEM\MON.NLM.
    if (file.find('.') == std::string::npos) {
        file += ".NLM";
        path += ".NLM";
    }
    // A module whose file is already loaded on this server counts as loaded again without the file
    // being read.
    if (nlms::byFile(db(), server.name, file)) return nwerr::SUCCESSFUL;
    // Only the first 64 KiB of the file is read for describing the module.
    const auto contents = readVolumeFile(conn, path, 64 * 1024);
    if (!contents) return nwerr::INVALID_PATH;
    LoadedNlm nlm;
    nlm.file = file;
    // The name starts as the file name and the release date as the server's current time before
    // nlms::describe is given the contents and the record.
    nlm.name = file;
    nlm.released = server.now();
    nlms::describe(*contents, nlm);
    nlms::add(db(), server.name, nlm);
    return nwerr::SUCCESSFUL;
}

NWCCODE unloadNlm(const Server& server, std::string_view name) {
    std::string file = upperText(name);
    // The same .NLM default as loading applies, so unloading mon and MON.NLM both remove MON.NLM.
    // A module that is not loaded gives FAILURE.
    if (file.find('.') == std::string::npos) file += ".NLM";
    return nlms::remove(db(), server.name, file) ? nwerr::SUCCESSFUL : nwerr::FAILURE;
}

NWCCODE mount(const Server& server, std::string_view name, nuint32* number) {
    // Volume names are matched in upper case.
    const auto v = volumes::named(db(), server.name, upperText(name));
    if (!v) return nwerr::NO_SUCH_VOLUME;
    // The flag is set whatever its current state, so mounting a mounted volume succeeds again. The
    // volume number is reported only when asked for.
    db().run(Sql("UPDATE volumes SET mounted = 1 WHERE server = ? AND number = ?"), server.name, v->number);
    if (number) *number = v->number;
    return nwerr::SUCCESSFUL;
}

NWCCODE dismount(const Server& server, std::string_view name) {
    const auto v = volumes::named(db(), server.name, upperText(name));
    if (!v) return nwerr::NO_SUCH_VOLUME;
    db().run(Sql("UPDATE volumes SET mounted = 0 WHERE server = ? AND number = ?"), server.name, v->number);
    // The volume's files are out of reach: nobody holds them open any more, and no drive points there.
    db().run(Sql("DELETE FROM open_files WHERE server = ? AND path LIKE ? ESCAPE '!'"), server.name,
             v->name + ":%");
    return nwerr::SUCCESSFUL;
}

NWCCODE setParameter(const Server& server, std::string_view name, std::string_view value, bool number) {
    const auto p = nlms::parameter(db(), server.name, name);
    if (!p) return nwerr::FAILURE;
    // The kind is judged from the parameter's current value. A numeric parameter accepts only a
    // numeric call, and a non-numeric parameter only a text call; otherwise the result is
    // INVALID_PARAMETER.
    const nlms::ParameterKind kind = nlms::kindOf(p->value);
    if (number != (kind == nlms::ParameterKind::Number)) return nwerr::INVALID_PARAMETER;
    // A switch parameter also refuses any new value that is not itself of switch kind.
    if (kind == nlms::ParameterKind::Switch && nlms::kindOf(value) != nlms::ParameterKind::Switch)
        return nwerr::INVALID_PARAMETER;
    // The value is stored under the parameter's recorded name, not the caller's spelling. An
    // unknown parameter gives FAILURE above.
    nlms::setParameter(db(), server.name, p->name, value);
    return nwerr::SUCCESSFUL;
}

void consoleNote(const Server& server, const std::string& text) {
    // Console messages are cut to their first 127 characters and stamped with the server's current
    // time.
    servers::addConsoleMessage(db(), server.name, ConsoleMessage{server.now(), 0, server.name, text.substr(0, 127)});
}

}  // namespace

// ---- semaphores

NWCCODE NWOpenSemaphore(NWCONN_HANDLE conn, const char* name, nint16 initialValue, nuint32* semHandle,
                        nuint16* openCount) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto text = inText(name, nwrec::SEMAPHORE_NAME_SIZE);
    // The name must be non-empty and strictly shorter than SEMAPHORE_NAME_SIZE.
    if (!text || text->empty() || text->size() >= nwrec::SEMAPHORE_NAME_SIZE || !semHandle)
        return nwerr::INVALID_PARAMETER;
    // The initial value must lie in 0 through semaphores::MAX_VALUE.
    if (initialValue < 0 || initialValue > semaphores::MAX_VALUE) return nwerr::INVALID_PARAMETER;
    // Semaphores belong to this server and connection number, and names are upper-cased, so
    // differently cased names reach the same semaphore.
    const std::uint32_t handle =
        semaphores::open(db(), l->server.name, l->conn.number, upperText(*text), initialValue);
    *semHandle = handle;
    // The open count is read back after opening, so it includes this opening.
    if (openCount)
        *openCount = semaphores::byHandle(db(), l->server.name, l->conn.number, handle)->openCount;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWWaitOnSemaphore(NWCONN_HANDLE conn, nuint32 semHandle, nuint16 timeOut) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // A handle is honoured only for the server and connection number it was opened on; any other
    // gives FAILURE.
    const auto s = semaphores::byHandle(db(), l->server.name, l->conn.number, semHandle);
    if (!s) return nwerr::FAILURE;
    // Nothing else runs while a call waits, so a semaphore that is taken stays taken: whatever the timeout,
    // the wait ends as it would once the time is up.
    (void)timeOut;
    // A value of 0 or less gives TIMEOUT_FAILURE and leaves it unchanged. Otherwise one unit is
    // taken, so with value 1 the first wait succeeds and the next times out.
    if (s->value < 1) return nwerr::TIMEOUT_FAILURE;
    semaphores::setValue(db(), s->id, static_cast<std::int16_t>(s->value - 1));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSignalSemaphore(NWCONN_HANDLE conn, nuint32 semHandle) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto s = semaphores::byHandle(db(), l->server.name, l->conn.number, semHandle);
    if (!s) return nwerr::FAILURE;
    // A semaphore already at MAX_VALUE gives SEMAPHORE_OVERFLOW instead of growing past it.
    if (s->value >= semaphores::MAX_VALUE) return nwerr::SEMAPHORE_OVERFLOW;
    semaphores::setValue(db(), s->id, static_cast<std::int16_t>(s->value + 1));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWExamineSemaphore(NWCONN_HANDLE conn, nuint32 semHandle, nint16* value, nuint16* openCount) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto s = semaphores::byHandle(db(), l->server.name, l->conn.number, semHandle);
    if (!s) return nwerr::FAILURE;
    // Both outputs are optional; the semaphore itself is not changed.
    if (value) *value = s->value;
    if (openCount) *openCount = s->openCount;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCloseSemaphore(NWCONN_HANDLE conn, nuint32 semHandle) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // The handle must belong to this connection before it is closed, even though close is given
    // the handle alone.
    if (!semaphores::byHandle(db(), l->server.name, l->conn.number, semHandle)) return nwerr::FAILURE;
    semaphores::close(db(), semHandle);
    return nwerr::SUCCESSFUL;
}

// ---- logins and the server's life

NWCCODE NWDisableFileServerLogin(NWCONN_HANDLE conn) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    // Only connections with console rights may change the flag; NWLoginToFileServer reads it to
    // keep out new logins.
    db().run(Sql("UPDATE servers SET logins_enabled = 0 WHERE name = ?"), l->server.name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWEnableFileServerLogin(NWCONN_HANDLE conn) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    db().run(Sql("UPDATE servers SET logins_enabled = 1 WHERE name = ?"), l->server.name);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDownFileServer(NWCONN_HANDLE conn, nuint8 forceFlag) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    (void)forceFlag;
    login::bringDown(db(), l->server.name);
    return nwerr::SUCCESSFUL;
}

// Needs no connection and checks no rights, only that the server is known. An empty name is not
// refused here but goes to the lookup.
NWCCODE KavelServerUp(const char* serverName) {
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    if (!name) return nwerr::INVALID_PARAMETER;
    const auto s = servers::named(db(), *name);
    if (!s) return nwerr::UNKNOWN_FILE_SERVER;
    login::bringUp(db(), s->name);
    return nwerr::SUCCESSFUL;
}

// ---- attaching, logging in and out, connections

NWCCODE NWAttachToFileServer(const char* serverName, nuint16 scopeFlag, NWCONN_HANDLE* conn) {
    (void)scopeFlag;
    const auto name = inText(serverName, nwrec::OBJECT_NAME_SIZE);
    if (!name || !conn) return nwerr::INVALID_PARAMETER;
    const auto s = servers::named(db(), *name);
    // A server that is down answers as if it were unknown.
    if (!s || login::isDown(db(), s->name)) return nwerr::UNKNOWN_FILE_SERVER;
    // When the workstation is attached already, the existing handle is stored and ALREADY_ATTACHED
    // returned, so the caller gets a usable handle with a non-success code.
    if (const auto existing = workstation::connectionTo(db(), s->name)) {
        *conn = existing->handle;
        return nwerr::ALREADY_ATTACHED;
    }
    const auto c = connections::attach(db(), *s, true);
    if (!c) return nwerr::NO_FREE_CONNECTION_SLOTS;
    *conn = c->handle;
    return nwerr::SUCCESSFUL;
}

NWCCODE NWLoginToFileServer(NWCONN_HANDLE conn, const char* objectName, NWOBJ_TYPE objectType,
                            const char* password) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto name = inText(objectName, nwrec::OBJECT_NAME_SIZE);
    const auto given = inText(password, 256);
    if (!name || !given) return nwerr::INVALID_PARAMETER;
    const Server& server = l->server;
    // Object names are matched in upper case, and the type is converted to the machine's form
    // before the lookup.
    const auto who = bindery::find(db(), server.name, upperText(*name), machineType(objectType));
    if (!who) return nwerr::NO_SUCH_OBJECT;
    // Disabled logins keep out newcomers; who is logged in already may log in again.
    if (l->conn.object != who->id && !server.loginsEnabled) return nwerr::LOGINS_DISABLED;
    // The steps run in a fixed order: object lookup, disabled logins, intruder lock, then
    // password. A locked account is refused without its password being checked.
    if (login::locked(db(), server, who->id)) return nwerr::INTRUDER_DETECTION_LOCK;
    if (!bindery::verifyPassword(db(), server.name, who->id, *given)) {
        // A wrong password is recorded twice: once for intruder detection and once in the bindery.
        login::noteFailure(db(), server, who->id);
        bindery::noteBadLogin(db(), server.name, who->id);
        return nwerr::FAILURE;
    }
    // The successful password is recorded before the account rules are applied, so it stands even
    // when admitLogin then refuses the login.
    login::noteSuccess(db(), server.name, who->id);
    // The account's own rules (disabled, expired, connections, times, stations) have the last word; a login
    // on a grace login goes through and says so.
    const std::uint32_t admitted = bindery::admitLogin(db(), server, who->id, workstation::get(db()).address,
                                                           l->conn.number);
    // Only a grace login passes with a non-success code. The login is recorded and
    // PASSWORD_EXPIRED is returned to the caller.
    if (admitted != nwerr::SUCCESSFUL && admitted != nwerr::PASSWORD_EXPIRED) return admitted;
    login::setLogin(db(), server.name, l->conn.number, who->id, server.now());
    return admitted;
}

NWCCODE NWLogoutFromFileServer(NWCONN_HANDLE conn) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // The connection's semaphores and drives are closed before the login is cleared. The
    // connection stays attached, with object 0 and the current time.
    semaphores::closeAllOf(db(), l->server.name, l->conn.number);
    drives::closeAllOf(db(), l->server.name, l->conn.number);
    login::setLogin(db(), l->server.name, l->conn.number, 0, l->server.now());
    return nwerr::SUCCESSFUL;
}

NWCCODE NWDetachFromFileServer(NWCONN_HANDLE conn) {
    if (!link(conn)) return nwerr::INVALID_CONNECTION;
    // Dropping the handle needs a link that resolves. NWCCCloseConn drops any handle the
    // workstation holds.
    login::dropHandle(db(), conn);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCCCloseConn(NWCONN_HANDLE conn) {
    if (!workstation::connection(db(), conn)) return nwerr::INVALID_CONNECTION;
    login::dropHandle(db(), conn);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWClearConnectionNumber(NWCONN_HANDLE conn, nuint32 connNumber) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    // The number is checked against the table size before it is narrowed to 16 bits. A number in
    // range must also be in use.
    if (connNumber == 0 || connNumber > l->server.maxConnections) return nwerr::BAD_STATION_NUMBER;
    const auto number = static_cast<std::uint16_t>(connNumber);
    if (!connections::get(db(), l->server.name, number)) return nwerr::BAD_STATION_NUMBER;
    // Only connections with console rights get here, and they may clear any in-use number,
    // including their own.
    login::dropConnection(db(), l->server.name, number);
    return nwerr::SUCCESSFUL;
}

// ---- NLMs

NWCCODE NWGetNLMLoadedList(NWCONN_HANDLE conn, nuint32 startNumber, void* reply) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    if (!reply) return nwerr::INVALID_PARAMETER;
    auto* rec = static_cast<std::uint8_t*>(reply);
    std::memset(rec, 0, nwrec::NLM_LIST_SIZE);
    const std::vector<LoadedNlm> all = nlms::loaded(db(), l->server.name);
    // The start number counts NLMs in load order; a start past the last gives an empty reply.
    std::uint32_t count = 0;
    // The start number is a position in load order, not an id. With 10 loaded, start 8 lists up to
    // two ids; start 12 lists none but still reports 10 loaded.
    for (std::size_t i = startNumber; i < all.size() && count < nwrec::NLM_LIST_CAPACITY; ++i, ++count)
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_LIST_NUMBERS + 4 * count, all[i].id);
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_LIST_LOADED, static_cast<std::uint32_t>(all.size()));
    nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_LIST_COUNT, count);
    if (noting()) note("count=" + std::to_string(count));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetNLMInfo(NWCONN_HANDLE conn, nuint32 nlmNumber, char* fileName, char* nlmName, char* copyright,
                     void* info) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // NLMs are looked up by the id that NWGetNLMLoadedList reports, not by list position.
    const auto n = nlms::byId(db(), l->server.name, nlmNumber);
    if (!n) return nwerr::FAILURE;
    if (fileName) nwbuf::put(fileName, nwrec::NLM_TEXT_SIZE, n->file);
    if (nlmName) nwbuf::put(nlmName, nwrec::NLM_TEXT_SIZE, n->name);
    if (copyright) nwbuf::put(copyright, nwrec::NLM_TEXT_SIZE, n->notice);
    // The info record is zeroed first, so every figure not written below reads as 0.
    if (info) {
        auto* rec = static_cast<std::uint8_t*>(info);
        std::memset(rec, 0, nwrec::NLM_INFO_SIZE);
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_ID, n->id);
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_MAJOR, n->major);
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_MINOR, n->minor);
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_REVISION, n->revision);
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_YEAR, static_cast<std::uint32_t>(n->released.year));
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_MONTH, static_cast<std::uint32_t>(n->released.month));
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_DAY, static_cast<std::uint32_t>(n->released.day));
        // The network keeps no memory figures of an NLM: they stay 0. Every NLM speaks English.
        nwbuf::writeAt<std::uint32_t>(rec, nwrec::NLM_INFO_LANGUAGE, 4);
    }
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSMLoadNLM(NWCONN_HANDLE conn, const char* loadCommand) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto text = inText(loadCommand, nwrec::PATH_SIZE);
    // An empty command is refused before any path is built.
    if (!text || text->empty()) return nwerr::INVALID_PARAMETER;
    return loadNlm(conn, l->server, *text);
}

NWCCODE NWSMUnloadNLM(NWCONN_HANDLE conn, const char* nlmName) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto text = inText(nlmName, nwrec::PATH_SIZE);
    if (!text || text->empty()) return nwerr::INVALID_PARAMETER;
    return unloadNlm(l->server, *text);
}

// ---- NCF files, volumes, parameters

NWCCODE NWSMExecuteNCFFile(NWCONN_HANDLE conn, const char* path) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto text = inText(path, nwrec::PATH_SIZE);
    // The path must name a volume, so text without a colon gives INVALID_PATH; the file is read up
    // to 256 KiB.
    if (!text || text->find(':') == std::string::npos) return nwerr::INVALID_PATH;
    const auto contents = readVolumeFile(conn, *text, 256 * 1024);
    if (!contents) return nwerr::INVALID_PATH;
    std::string_view rest = *contents;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Lines split on newlines, a final line without one is still run, and a trailing carriage
        // return is dropped, so CRLF files work.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const ncf::Command c = ncf::parse(line);
        NWCCODE code = nwerr::SUCCESSFUL;
        switch (c.kind) {
            case ncf::Kind::Blank:
            case ncf::Kind::Comment: break;
            case ncf::Kind::Load: code = loadNlm(conn, l->server, c.argument); break;
            case ncf::Kind::Unload: code = unloadNlm(l->server, c.argument); break;
            case ncf::Kind::Mount: code = mount(l->server, c.argument, nullptr); break;
            case ncf::Kind::Dismount: code = dismount(l->server, c.argument); break;
            case ncf::Kind::Set: {
                // A SET value that reads as a number is passed as it is; any other value is
                // upper-cased and passed as text.
                const bool number = nlms::kindOf(c.value) == nlms::ParameterKind::Number;
                code = setParameter(l->server, c.name, number ? c.value : upperText(c.value), number);
                break;
            }
            case ncf::Kind::Unknown:
                // An unknown command is noted once here, and code stays SUCCESSFUL, so no failure
                // note follows.
                consoleNote(l->server, "Unknown command: " + std::string(line));
                break;
        }
        // A line that fails is reported on the console as the server would, and the file goes on.
        if (code != nwerr::SUCCESSFUL) consoleNote(l->server, "Command failed: " + std::string(line));
    }
    // Once the file has been read, the result is SUCCESSFUL however many lines failed; failures
    // show only as console messages.
    return nwerr::SUCCESSFUL;
}

NWCCODE NWSMMountVolume(NWCONN_HANDLE conn, const char* volumeName, nuint32* volumeNumber) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto name = inText(volumeName, nwrec::OBJECT_NAME_SIZE);
    if (!name) return nwerr::INVALID_PARAMETER;
    // The helper upper-cases the name; the volume number is written only when the caller passes a
    // pointer.
    return mount(l->server, *name, volumeNumber);
}

NWCCODE NWSMDismountVolumeByName(NWCONN_HANDLE conn, const char* volumeName) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto name = inText(volumeName, nwrec::OBJECT_NAME_SIZE);
    if (!name) return nwerr::INVALID_PARAMETER;
    return dismount(l->server, *name);
}

NWCCODE NWSMSetDynamicCmdStrValue(NWCONN_HANDLE conn, const char* parameterName, const char* value) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto name = inText(parameterName, nwrec::PATH_SIZE);
    const auto text = inText(value, nwrec::PATH_SIZE);
    if (!name || !text) return nwerr::INVALID_PARAMETER;
    // The text is stored as given, not upper-cased as NCF SET lines are. A numeric parameter
    // refuses this call.
    return setParameter(l->server, *name, *text, false);
}

NWCCODE NWSMSetDynamicCmdIntValue(NWCONN_HANDLE conn, const char* parameterName, nuint32 value) {
    std::optional<Link> l;
    if (const NWCCODE code = consoleLink(conn, l)) return code;
    const auto name = inText(parameterName, nwrec::PATH_SIZE);
    if (!name) return nwerr::INVALID_PARAMETER;
    // The number is stored in decimal text, so 300 becomes "300". A text or switch parameter
    // refuses this call.
    return setParameter(l->server, *name, std::to_string(value), true);
}

}  // namespace emu::impl
