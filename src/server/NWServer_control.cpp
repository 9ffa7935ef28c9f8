// Unit NWServer: control of a server.
#include <algorithm>
#include <cstring>

#include <kavel/calls/kavel.h>
#include <kavel/client/binding.h>
#include <kavel/client/control_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/result.h>
#include <kavel/core/nwtypes.h>
#include <kavel/server/NWServer.h>

namespace NWServer {

using namespace kavel::rtl;

namespace {

// Where the operations of this file leave their codes, with 0 standing for the primary connection.
constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// Each cell's get() can give null; every operation below checks for that first and then fails with
// false, 0 or an empty list before any server call is made.
KAVEL_CELL(NWOpenSemaphore);
KAVEL_CELL(NWWaitOnSemaphore);
KAVEL_CELL(NWSignalSemaphore);
KAVEL_CELL(NWExamineSemaphore);
KAVEL_CELL(NWCloseSemaphore);
KAVEL_CELL(NWDisableFileServerLogin);
KAVEL_CELL(NWEnableFileServerLogin);
KAVEL_CELL(NWDownFileServer);
KAVEL_CELL(NWCCOpenConnByName);
KAVEL_CELL(NWAttachToFileServer);
KAVEL_CELL(NWLoginToFileServer);
KAVEL_CELL(NWLogoutFromFileServer);
KAVEL_CELL(NWDetachFromFileServer);
KAVEL_CELL(NWClearConnectionNumber);
KAVEL_CELL(NWCCCloseConn);
KAVEL_CELL(NWGetNLMLoadedList);
KAVEL_CELL(NWGetNLMInfo);
KAVEL_CELL(NWSMExecuteNCFFile);
KAVEL_CELL(NWSMLoadNLM);
KAVEL_CELL(NWSMUnloadNLM);
KAVEL_CELL(NWSMMountVolume);
KAVEL_CELL(NWSMDismountVolumeByName);
KAVEL_CELL(NWSMSetDynamicCmdStrValue);
KAVEL_CELL(NWSMSetDynamicCmdIntValue);

using Name = nwbuf::Text<nwrec::OBJECT_NAME_SIZE>;
using Text = nwbuf::Text<nwrec::PATH_SIZE>;

// A password's copy for the client, wiped when the call is over.
class Secret {
public:
    // The password goes straight into a fixed buffer, so only this one copy has to be wiped.
    explicit Secret(const std::string& text) { nwbuf::put(data_, sizeof data_, text); }
    ~Secret() {
        // Writing through a volatile pointer keeps the compiler from dropping the zeroing as dead
        // stores on an object that is about to end.
        volatile char* p = data_;
        for (std::size_t i = 0; i < sizeof data_; ++i) p[i] = 0;
    }
    // Copies are deleted so that no second, unwiped buffer can hold the password.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    const char* get() const { return data_; }

private:
    char data_[nwrec::PROPERTY_SEGMENT_SIZE];
};

// The client's code for a connection or login that already exists: as good as a new one.
bool alreadyThere(NWCCODE code) { return code == nwerr::SUCCESSFUL || code == nwerr::ALREADY_ATTACHED; }

// Repeats a semaphore call count times; the first failure ends it.
template <typename F>
bool repeat(F* fn, std::uint32_t conn, std::uint32_t handle, std::uint16_t count, auto... more) {
    // A missing function gives false without a code. A count of 0 gives true without any call.
    // With a count of 3 where the second call fails, one call has taken effect, the result is
    // false and the failing code is recorded.
    if (!fn) return false;
    conn = errors.conn(conn);
    for (std::uint16_t i = 0; i < count; ++i)
        if (!errors.record(fn(conn, handle, more...))) return false;
    return true;
}

}  // namespace

// Gives 0 when the open call is missing, the name is empty or the open fails. Otherwise it gives
// the semaphore's handle, which freeSemaphore closes again. The name is upper-cased, so names
// differing only in case open the same semaphore.
std::uint32_t createSemaphore(std::uint32_t conn, const std::string& name, std::uint16_t initialValue) {
    auto open = NWOpenSemaphore.get();
    if (!open || name.empty()) return 0;
    conn = errors.conn(conn);
    nuint32 handle = 0;
    nuint16 openCount = 0;
    const nwbuf::Text<nwrec::SEMAPHORE_NAME_SIZE> text(UpperCase(name));
    // initialValue is cast to the signed 16-bit type the client takes.
    if (!errors.record(open(conn, text, static_cast<nint16>(initialValue), &handle, &openCount))) return 0;
    // The first opener of a semaphore made at 0 lets one waiter through; later openers leave it alone.
    if (initialValue == 0 && openCount == 1)
        if (auto signal = NWSignalSemaphore.get()) errors.quiet(signal(conn, handle));
    return handle;
}

bool decSemaValue(std::uint32_t conn, std::uint32_t handle, std::uint16_t count) {
    // Every wait gets 0 as its extra argument.
    return repeat(NWWaitOnSemaphore.get(), conn, handle, count, nuint16{0});
}

bool incSemaValue(std::uint32_t conn, std::uint32_t handle, std::uint16_t count) {
    return repeat(NWSignalSemaphore.get(), conn, handle, count);
}

// Returns the open count, or 0 on failure. value is written only when the examine call succeeds.
std::uint16_t querySemaphore(std::uint32_t conn, std::uint32_t handle, std::int16_t& value) {
    auto examine = NWExamineSemaphore.get();
    if (!examine) return 0;
    nint16 current = 0;
    nuint16 openCount = 0;
    if (!errors.record(examine(errors.conn(conn), handle, &current, &openCount))) return 0;
    value = current;
    return openCount;
}

bool freeSemaphore(std::uint32_t conn, std::uint32_t handle) {
    // A handle of 0 means nothing is open, so there is nothing to close and it counts as success.
    if (handle == 0) return true;
    auto close = NWCloseSemaphore.get();
    return close && errors.record(close(errors.conn(conn), handle));
}

bool disableLogins(std::uint32_t conn) {
    auto disable = NWDisableFileServerLogin.get();
    // These three administrative calls pass their codes through errors.quiet, and its result is
    // what they return.
    return disable && errors.quiet(disable(errors.conn(conn)));
}

bool enableLogins(std::uint32_t conn) {
    auto enable = NWEnableFileServerLogin.get();
    return enable && errors.quiet(enable(errors.conn(conn)));
}

bool downServer(std::uint32_t conn) {
    auto down = NWDownFileServer.get();
    return down && errors.quiet(down(errors.conn(conn), nwrec::DOWN_UNFORCED));
}

// NWCCOpenConnByName is used when the client has it; otherwise the older attach call is used. A
// nonzero handle, or a code that says the connection exists, is taken as success. In that case the
// returned handle can still be 0. Any other code is recorded and 0 returned.
std::uint32_t attach(const std::string& serverName) {
    const Name name(UpperCase(serverName));
    NWCONN_HANDLE conn = 0;
    NWCCODE code = 0;
    if (auto byName = NWCCOpenConnByName.get())
        code = byName(0, name, nwrec::NAME_FORMAT_BIND, nwrec::OPEN_LICENSED, 0, &conn);
    else if (auto attachTo = NWAttachToFileServer.get())
        code = attachTo(name, nwrec::ATTACH_SCOPE, &conn);
    else
        return 0;
    errors.quiet(code);
    if (conn != 0 || alreadyThere(code)) return conn;
    errors.record(code);
    return 0;
}

bool NWLogin(const std::string& serverName, const std::string& userName, const std::string& password,
             std::uint16_t objectType) {
    auto attachTo = NWAttachToFileServer.get();
    auto login = NWLoginToFileServer.get();
    if (!attachTo || !login) return false;
    const Name server(UpperCase(serverName));
    const Name user(UpperCase(userName));
    const Secret secret(UpperCase(password));

    // An existing connection is reused. getServerHandle gives 0 when it has none, and then the
    // server is attached here.
    NWCONN_HANDLE conn = getServerHandle(server.data);
    NWCCODE code = nwerr::SUCCESSFUL;
    // Read as signed, both 0 and a handle with its top bit set lead to a fresh attach.
    if (static_cast<std::int32_t>(conn) <= 0) code = attachTo(server, nwrec::ATTACH_SCOPE, &conn);
    // An attach failure is not recorded, only passed through errors.quiet.
    if (!alreadyThere(code)) {
        errors.quiet(code);
        return false;
    }
    // An objectType of 0 logs in as a user object.
    const NWOBJ_TYPE type = objectType != 0 ? objectType : nwtypes::OT_USER;
    code = login(conn, user, type, secret.get());
    if (!alreadyThere(code)) return errors.record(code);
    errors.quiet(code);
    return true;
}

bool NWLogout(std::uint32_t conn) {
    auto logout = NWLogoutFromFileServer.get();
    auto detach = NWDetachFromFileServer.get();
    if (!logout || !detach) return false;
    conn = errors.conn(conn);
    // Detach is attempted only after logout succeeds, so a failed logout leaves the attachment in
    // place.
    return errors.record(logout(conn)) && errors.record(detach(conn));
}

bool clearConnection(std::uint32_t conn, std::uint32_t connNumber) {
    auto clear = NWClearConnectionNumber.get();
    return clear && errors.record(clear(errors.conn(conn), connNumber));
}

bool closeConnection(std::uint32_t conn) {
    auto close = NWCCCloseConn.get();
    return close && errors.record(close(errors.conn(conn)));
}

TStringList getNLMList(std::uint32_t conn) {
    TStringList lines;
    auto loadedList = NWGetNLMLoadedList.get();
    // Both client calls must exist, because each listed NLM is looked up through getNLMInfo.
    if (!loadedList || !NWGetNLMInfo.get()) return lines;
    conn = errors.conn(conn);
    nuint32 start = 0;
    NWCCODE code = nwerr::SUCCESSFUL;
    for (;;) {
        nuint8 reply[nwrec::NLM_LIST_SIZE] = {};
        code = loadedList(conn, start, reply);
        errors.quiet(code);
        if (code != nwerr::SUCCESSFUL) break;
        // The count is capped at the reply's capacity, so a bad count cannot read past the reply
        // buffer.
        const nuint32 count = std::min<nuint32>(nwbuf::readAt<nuint32>(reply, nwrec::NLM_LIST_COUNT),
                                                nwrec::NLM_LIST_CAPACITY);
        // An empty reply is the end; it is also what keeps a server that keeps answering from looping.
        if (count == 0) break;
        for (nuint32 i = 0; i < count; ++i) {
            TNWNLMInfo info;
            const nuint32 number = nwbuf::readAt<nuint32>(reply, nwrec::NLM_LIST_NUMBERS + 4 * i);
            // An NLM whose info cannot be read is left out rather than ending the list. Each line
            // is the module's file name, with its ID attached.
            if (getNLMInfo(conn, number, info)) lines.addObject(info.FileName, info.NLMID);
        }
        // Go on after the NLMs this reply held: a server with more NLMs than one reply holds gives the rest
        // in the next.
        start += count;
    }
    // A loop that ends on an empty reply leaves code successful. A failure is therefore recorded
    // only when a request failed and nothing at all was gathered.
    if (lines.empty() && code != nwerr::SUCCESSFUL) errors.record(code);
    return lines;
}

std::uint32_t getNLMID(std::uint32_t conn, const std::string& nlmFileName) {
    // The whole NLM list is fetched on every call. The upper-cased name is looked up with indexOf,
    // and 0 is returned when it is absent.
    const TStringList list = getNLMList(conn);
    const int index = list.indexOf(UpperCase(nlmFileName));
    return index < 0 ? 0 : list.objects(index);
}

// info is written only after the client call succeeds. The version is built from three numbers, so
// major 4, minor 11 and revision 2 give "4.11.2".
bool getNLMInfo(std::uint32_t conn, std::uint32_t nlmID, TNWNLMInfo& info) {
    auto nlmInfo = NWGetNLMInfo.get();
    if (!nlmInfo) return false;
    char fileName[nwrec::NLM_TEXT_SIZE] = {};
    char name[nwrec::NLM_TEXT_SIZE] = {};
    char notice[nwrec::NLM_TEXT_SIZE] = {};
    nuint8 record[nwrec::NLM_INFO_SIZE] = {};
    if (!errors.record(nlmInfo(errors.conn(conn), nlmID, fileName, name, notice, record))) return false;
    const auto at = [&](std::size_t offset) { return nwbuf::readAt<nuint32>(record, offset); };
    info.FileName = nwbuf::get(fileName);
    info.NLMName = nwbuf::get(name);
    info.Version = std::to_string(at(nwrec::NLM_INFO_MAJOR)) + "." + std::to_string(at(nwrec::NLM_INFO_MINOR)) +
                   "." + std::to_string(at(nwrec::NLM_INFO_REVISION));
    info.NoticeText = nwbuf::get(notice);
    // An NLM without a release date reads as 0 rather than as a date the server never gave.
    TDateTime released = 0;
    const auto year = at(nwrec::NLM_INFO_YEAR), month = at(nwrec::NLM_INFO_MONTH), day = at(nwrec::NLM_INFO_DAY);
    // The bounds are checked before the casts to int, so a huge unsigned field cannot turn
    // negative. Out-of-range or impossible dates, such as year 0 or 31 February, leave ReleaseDate
    // at 0.
    if (year > 9999 || month > 12 || day > 31 ||
        !TryEncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), released))
        released = 0;
    info.ReleaseDate = released;
    info.NLMID = nlmID;
    info.Flags = at(nwrec::NLM_INFO_FLAGS);
    info.NLMType = at(nwrec::NLM_INFO_TYPE);
    info.ParentID = at(nwrec::NLM_INFO_PARENT);
    info.AllocAvailBytes = at(nwrec::NLM_INFO_ALLOC_AVAIL);
    info.AllocFreeCount = at(nwrec::NLM_INFO_ALLOC_FREE);
    info.MessageLanguage = at(nwrec::NLM_INFO_LANGUAGE);
    info.ReferencedPublics = at(nwrec::NLM_INFO_PUBLICS);
    return true;
}

bool serverExecNCFFile(std::uint32_t conn, const std::string& path) {
    auto execute = NWSMExecuteNCFFile.get();
    if (!execute) return false;
    kavel::TNWPathInfo where;
    // A path that does not parse fails here, before the server is asked. The server gets the
    // parsed full path.
    if (!kavel::parseNetwarePath(conn, path, where)) return false;
    return errors.record(execute(errors.conn(conn), Text(where.fullPath)));
}

bool nlmLoad(std::uint32_t conn, const std::string& path) {
    auto load = NWSMLoadNLM.get();
    if (!load || path.empty()) return false;
    kavel::TNWPathInfo where;
    // When the path does not parse, the upper-cased text itself becomes the load command.
    const std::string command = kavel::parseNetwarePath(conn, path, where) ? where.fullPath : UpperCase(path);
    return errors.record(load(errors.conn(conn), Text(command)));
}

bool nlmUnload(std::uint32_t conn, const std::string& nlmFileName) {
    auto unload = NWSMUnloadNLM.get();
    // Only what ExtractFileName gives, upper-cased, is sent. The name is worked out before the
    // null check, but it is used only after that check.
    const std::string name = UpperCase(ExtractFileName(nlmFileName));
    if (!unload || name.empty()) return false;
    return errors.record(unload(errors.conn(conn), Text(name)));
}

// Returns the volume number the server reports, or 0 when the call is missing, the name is empty
// or the mount fails.
std::uint32_t mountVolume(std::uint32_t conn, const std::string& volName) {
    auto mount = NWSMMountVolume.get();
    if (!mount || volName.empty()) return 0;
    nuint32 number = 0;
    if (!errors.record(mount(errors.conn(conn), Name(UpperCase(volName)), &number))) return 0;
    return number;
}

bool dismountVolume(std::uint32_t conn, const std::string& volName) {
    auto dismount = NWSMDismountVolumeByName.get();
    if (!dismount || volName.empty()) return false;
    return errors.record(dismount(errors.conn(conn), Name(UpperCase(volName))));
}

bool serverSetStringValue(std::uint32_t conn, const std::string& parameterName, const std::string& value) {
    auto setText = NWSMSetDynamicCmdStrValue.get();
    if (!setText || parameterName.empty()) return false;
    // The parameter name is sent as given; only the value is upper-cased.
    return errors.record(setText(errors.conn(conn), Text(parameterName), Text(UpperCase(value))));
}

bool serverSetIntegerValue(std::uint32_t conn, const std::string& parameterName, std::uint32_t value) {
    auto setNumber = NWSMSetDynamicCmdIntValue.get();
    if (!setNumber || parameterName.empty()) return false;
    // The integer is passed unchanged, and an empty parameter name fails before any call.
    return errors.record(setNumber(errors.conn(conn), Text(parameterName), value));
}

}  // namespace NWServer
