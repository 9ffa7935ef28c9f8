// Unit Nwnds: names, identity, login and passwords, directory servers and trees.
#include <kavel/nds/Nwnds.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include <kavel/calls/kavel.h>
#include <kavel/nds/Nwnds_private.h>
#include <kavel/server/NWServer.h>
#include <kavel/tools/Nwtools.h>

namespace Nwnds {

namespace {

using NameBuffer = char[ndsrec::DN_BUFFER_SIZE];
using ObjectName = Text<ndsrec::OBJECT_NAME_SIZE>;
using LongName = Text<ndsrec::LONG_NAME_SIZE>;

// An object ID as hexadecimal without leading zeros ("0" for 0).
std::string idText(std::uint32_t id) {
    const std::string text = IntToHex(id, 8);
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

// The name-to-name conversions of the default context: the converted name, or empty on failure.
template <typename F>
std::string convert(F* fn, std::string_view name, bool recorded) {
    if (!fn) return {};
    NameBuffer out = {};
    LongName in{name};
    const NWDSCCODE code = fn(defaultContext, in, out);
    if (!(recorded ? record(code) : quiet(code))) return {};
    return nwbuf::get(out);
}

// The name a question about a server's connection answers in the default context; silent on failure.
template <typename F>
std::string askServer(F* fn, std::uint32_t conn) {
    if (!fn) return {};
    NameBuffer out = {};
    if (!quiet(fn(defaultContext, connOrPrimary(conn), out))) return {};
    return nwbuf::get(out);
}

}  // namespace

// ---- names

std::string ndsExpandName(const std::string& name) {
    auto canonicalize = cells::NWDSCanonicalizeName.get();
    auto set = cells::NWDSSetContext.get();
    auto get = cells::NWDSGetContext.get();
    if (!canonicalize || !set || !get) return {};
    nuint32 kept = 0;
    if (!record(get(defaultContext, ndsrec::DCK_FLAGS, &kept))) return {};
    // Typed and canonical whatever the caller's flags say, which are put back on every path.
    nuint32 expanding = ndsrec::DCV_DEREF_ALIASES | ndsrec::DCV_XLATE_STRINGS | ndsrec::DCV_CANONICALIZE_NAMES;
    set(defaultContext, ndsrec::DCK_FLAGS, &expanding);
    ObjectName in{name};
    NameBuffer out = {};
    const bool done = record(canonicalize(defaultContext, in, out));
    set(defaultContext, ndsrec::DCK_FLAGS, &kept);
    return done ? nwbuf::get(out) : std::string();
}

std::string ndsAbbreviateName(const std::string& name) {
    return convert(cells::NWDSAbbreviateName.get(), name, true);
}

std::string ndsGetTypelessName(const std::string& name) {
    return convert(cells::NWDSRemoveAllTypes.get(), name, true);
}

std::string ndsGetRootName(const std::string& name) {
    return convert(cells::NWDSGetPartitionRoot.get(), name, false);
}

// ---- identity and object numbers

std::string ndsWhoAmI() {
    auto whoAmI = cells::NWDSWhoAmI.get();
    if (!whoAmI) return {};
    NameBuffer out = {};
    if (!quiet(whoAmI(defaultContext, out))) return {};
    return nwbuf::get(out);
}

std::string ndsGetServerDN(std::uint32_t conn) { return askServer(cells::NWDSGetServerDN.get(), conn); }

std::string ndsGetBinderyContextName(std::uint32_t conn) {
    return askServer(cells::NWDSGetBinderyContext.get(), conn);
}

std::string ndsGetObjID(std::uint32_t conn, const std::string& name) {
    auto mapNameToID = cells::NWDSMapNameToID.get();
    if (!mapNameToID) return {};
    nuint32 id = 0;
    if (!record(mapNameToID(defaultContext, connOrPrimary(conn), LongName(name), &id))) return {};
    return idText(kavel::longSwap(id));
}

std::uint32_t ndsGetObjNumber(std::uint32_t conn, const std::string& name) {
    auto auditObjectID = cells::NWDSAuditGetObjectID.get();
    if (!auditObjectID) return 0;
    NWCONN_HANDLE handle = connOrPrimary(conn);
    nuint32 id = 0;
    if (!record(auditObjectID(defaultContext, ObjectName(name), &handle, &id))) return 0;
    return id;
}

std::string ndsGetObjName(std::uint32_t conn, std::uint32_t id) {
    auto mapIDToName = cells::NWDSMapIDToName.get();
    if (!mapIDToName) return {};
    NameBuffer out = {};
    if (!record(mapIDToName(defaultContext, connOrPrimary(conn), id, out))) return {};
    return nwbuf::get(out);
}

// ---- login and passwords

bool ndsLogin(const std::string& context, const std::string& user, const std::string& password) {
    auto login = cells::NWDSLogin.get();
    if (!login) return false;
    LongName userName{Nwtools::allTrim(user)};
    Text<ndsrec::PASSWORD_SIZE> secret{Nwtools::allTrim(password)};
    // A context that cannot be set leaves the default one, where the login then says whether the user is known.
    if (!context.empty()) ndsSetContext(context);
    return record(login(defaultContext, 0, userName, secret, 0));
}

bool ndsLogout() {
    auto logout = cells::NWDSLogout.get();
    return logout && record(logout(defaultContext));
}

bool ndsPassCheck(const std::string& context, const std::string& objectName, const std::string& password) {
    auto verify = cells::NWDSVerifyObjectPassword.get();
    if (!verify) return false;
    Working working(context);
    if (!working) return false;
    Text<ndsrec::PASSWORD_SIZE> secret{UpperCase(password)};
    return record(verify(working.context(), 0, LongName(objectName), secret));
}

bool ndsChangePassword(const std::string& context, const std::string& objectName, const std::string& newPassword,
                       const std::string& oldPassword) {
    auto change = cells::NWDSChangeObjectPassword.get();
    if (!change) return false;
    Working working(context);
    if (!working) return false;
    Text<ndsrec::LONG_PASSWORD_SIZE> oldSecret{UpperCase(oldPassword)};
    Text<ndsrec::LONG_PASSWORD_SIZE> newSecret{UpperCase(newPassword)};
    return record(change(working.context(), 0, ObjectName(objectName), oldSecret, newSecret));
}

// ---- servers, connections and trees

std::uint32_t ndsConnectToServer(const std::string& serverName) {
    auto open = cells::NWDSOpenConnToNDSServer.get();
    if (!open) return 0;
    NWCONN_HANDLE conn = 0;
    if (!record(open(defaultContext, LongName(UpperCase(serverName)), &conn))) return 0;
    return conn;
}

std::uint32_t ndsAttach(const std::string& serverName) {
    const std::uint32_t conn = NWServer::attach(UpperCase(serverName));
    if (conn == 0) return 0;  // the reason is in the server unit's lasterror
    std::int32_t code = 0;
    if (auto license = cells::NWCCLicenseConn.get()) {
        if (ndsAuthenticateServerConn(conn)) code = license(conn);
        else code = errors.lastResult;
    } else {
        auto lock = cells::NWDSLockConnection.get();
        auto monitor = cells::NWDSSetMonitoredConnection.get();
        if (!lock || !monitor) return 0;
        code = monitor(conn);
        if (code == 0) code = lock(conn);
    }
    return record(code) ? conn : 0;
}

bool ndsDetach(std::uint32_t conn) {
    if (auto close = cells::NWCCCloseConn.get()) return record(close(conn));
    if (auto unlock = cells::NWDSUnlockConnection.get()) return record(unlock(conn));
    return false;
}

bool ndsAuthenticateServerConn(std::uint32_t conn) {
    auto authenticate = cells::NWDSAuthenticateConn.get();
    return authenticate && record(authenticate(defaultContext, connOrPrimary(conn)));
}

std::uint32_t ndsAuthenticateObject(const std::string& context, const std::string& objectName) {
    auto resolve = cells::NWDSResolveName.get();
    if (!resolve) return 0;
    Working working(context);
    if (!working) return 0;
    NWCONN_HANDLE conn = 0;
    nuint32 id = 0;
    if (!record(resolve(working.context(), ObjectName(objectName), &conn, &id))) return 0;
    // Either way of authenticating may come and go with the client's version, so neither is kept.
    NWDSCCODE code = 0;
    if (auto authenticateConn = cells::NWDSAuthenticateConn.fresh())
        code = authenticateConn(working.context(), conn);
    else if (auto authenticate = cells::NWDSAuthenticate.fresh())
        code = authenticate(conn, 0, nullptr);
    else
        return 0;
    return record(code) ? conn : 0;
}

bool ndsCanAuthenticate(const std::string& context) {
    auto canAuthenticate = cells::NWDSCanDSAuthenticate.get();
    if (!canAuthenticate) return false;
    Working working(context);
    if (!working) return false;
    // The client answers 1 when it can; every other answer, 0 included, is kept as the reason.
    const NWDSCCODE answer = canAuthenticate(working.context());
    if (answer == 1) return quiet(0);
    errors.report(answer);
    errors.lastResult = answer;
    return false;
}

bool ndsisDSServer(std::uint32_t conn) {
    auto isDSServer = cells::NWIsDSServer.get();
    if (!isDSServer) return false;
    char tree[ndsrec::TREE_NAME_SIZE] = {};
    if (isDSServer(connOrPrimary(conn), tree) == 0) {
        // The one answer of the unit that is its own: FFFFFFFF, not a directory server.
        errors.report(-1);
        return false;
    }
    return tree[0] != '\0';
}

std::string ndsGetServerTreeName(std::uint32_t conn) {
    auto isDSServer = cells::NWIsDSServer.get();
    if (!isDSServer) return {};
    char tree[ndsrec::TREE_NAME_SIZE] = {};
    if (isDSServer(connOrPrimary(conn), tree) == 0) {
        errors.reset();
        return {};
    }
    // The client pads the name with underscores; only the padding goes, since a tree's own name may hold one.
    std::string name = nwbuf::get(tree).substr(0, ndsrec::TREE_NAME_SIZE - 1);
    name.erase(name.find_last_not_of('_') + 1);
    return name;
}

std::uint32_t ndsGetPreferredDSServer() {
    // The preferred server can be set by other programs' clients, so the call is looked up each time.
    auto preferred = cells::NWGetPreferredDSServer.fresh();
    if (!preferred) return 0;
    NWCONN_HANDLE conn = 0;
    if (!record(preferred(&conn))) return 0;
    return conn;
}

bool ndsSetPreferredTreeName(const std::string& treeName) {
    auto setTree = cells::NWSetPreferredDSTree.get();
    if (!setTree) return false;
    Text<ndsrec::TREE_NAME_SIZE> name{treeName};
    const auto length = static_cast<nuint16>(std::strlen(name.data));
    return record(setTree(length, name));
}

std::string ndsGetDSBuildLevel(std::uint32_t conn) {
    auto versionInfo = cells::NWDSGetDSVerInfo.get();
    if (!versionInfo) return {};
    nuint32 build = 0;
    if (!record(versionInfo(connOrPrimary(conn), &build, nullptr, nullptr, nullptr, nullptr))) return {};
    return std::to_string(build);
}

TStringList ndsGetTreeList() {
    auto scan = cells::NWDSScanForAvailableTrees.get();
    if (!scan) return ndsList("[Root]", "");
    TStringList list;
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    Working working = Working::adopt(ndsGetContextHandle());
    ndsSetContextName(working.context(), "[Root]");
    const Text<2> filter{"*"};
    const std::uint32_t primary = kavel::getPrimaryServerID();
    // The scan ends with the client's end-of-list code, not with the iteration handle.
    for (;;) {
        char tree[ndsrec::TREE_SCAN_NAME_SIZE];
        std::fill(std::begin(tree), std::end(tree), ' ');
        const NWDSCCODE code = scan(working.context(), primary, filter, &iteration, tree);
        if (code != 0) {
            if (list.empty()) record(code);
            break;
        }
        const std::string name = nwbuf::get(tree);
        if (list.indexOf(name) < 0) list.addObject(name, dsoTree);
    }
    return list;
}

}  // namespace Nwnds
