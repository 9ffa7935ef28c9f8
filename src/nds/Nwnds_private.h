// What the sources of unit Nwnds share and nothing else sees: the entry-point cells, the default context,
// the code of the last call, the tables' private lookups, and the guard that owns an operation's working
// context and buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kavel/client/binding.h>
#include <kavel/client/nds_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/result.h>
#include <kavel/nds/Nwnds.h>

namespace Nwnds::detail {

// An entry point bound when the unit loads. The operations use it only when loading found it: a client
// missing one of these stays partly bound, and no operation binds the rest behind its back.
template <typename F>
class CoreCell {
public:
    constexpr CoreCell(const char* name, nwclient::Library lib) : cell_(name, lib) {}
    bool bind() { return bound_ = cell_.get() != nullptr; }
    F* get() { return bound_ ? cell_.get() : nullptr; }
    // Bound on first use like any other entry point, for the one operation that allows it.
    F* lazy() {
        bound_ = cell_.get() != nullptr;
        return get();
    }

private:
    kavel::bind::Cell<F> cell_;
    bool bound_ = false;
};

}  // namespace Nwnds::detail

#define NDS_CORE_CELL(fn) ::Nwnds::detail::CoreCell<::nwclient::fn##_t> fn{#fn, ::nwclient::fn##_lib}

namespace Nwnds::cells {

// Bound at loading, in this order.
inline NDS_CORE_CELL(NWLlocaleconv);
inline NDS_CORE_CELL(NWInitUnicodeTables);
inline NDS_CORE_CELL(NWDSCreateContext);
inline NDS_CORE_CELL(NWDSFreeContext);
inline NDS_CORE_CELL(NWDSSetContext);
inline NDS_CORE_CELL(NWDSAllocBuf);
inline NDS_CORE_CELL(NWDSInitBuf);
inline NDS_CORE_CELL(NWDSFreeBuf);
inline NDS_CORE_CELL(NWDSDuplicateContext);
inline NDS_CORE_CELL(NWDSPutAttrName);
inline NDS_CORE_CELL(NWDSPutAttrVal);
inline NDS_CORE_CELL(NWDSGetAttrName);
inline NDS_CORE_CELL(NWDSGetAttrVal);
inline NDS_CORE_CELL(NWDSGetAttrCount);
inline NDS_CORE_CELL(NWDSPutChange);
inline NDS_CORE_CELL(NWDSModifyObject);
inline NDS_CORE_CELL(NWDSComputeAttrValSize);
inline NDS_CORE_CELL(NWDSRead);
inline NDS_CORE_CELL(NWDSRemoveObject);
inline NDS_CORE_CELL(NWDSGenerateObjectKeyPair);
inline NDS_CORE_CELL(NWDSGetObjectName);
inline NDS_CORE_CELL(NWDSGetObjectCount);
inline NDS_CORE_CELL(NWDSAddObject);
inline NDS_CORE_CELL(NWDSList);
inline NDS_CORE_CELL(NWFreeUnicodeTables);
inline NDS_CORE_CELL(NWDSGetContext);
inline NDS_CORE_CELL(NWDSOpenStream);

// Bound on first use.
inline KAVEL_CELL(NWDSDuplicateContextHandle);
inline KAVEL_CELL(NWDSCanonicalizeName);
inline KAVEL_CELL(NWDSAbbreviateName);
inline KAVEL_CELL(NWDSRemoveAllTypes);
inline KAVEL_CELL(NWDSGetPartitionRoot);
inline KAVEL_CELL(NWDSWhoAmI);
inline KAVEL_CELL(NWDSGetServerDN);
inline KAVEL_CELL(NWDSGetBinderyContext);
inline KAVEL_CELL(NWDSMapNameToID);
inline KAVEL_CELL(NWDSAuditGetObjectID);
inline KAVEL_CELL(NWDSMapIDToName);
inline KAVEL_CELL(NWDSLogin);
inline KAVEL_CELL(NWDSLogout);
inline KAVEL_CELL(NWDSVerifyObjectPassword);
inline KAVEL_CELL(NWDSChangeObjectPassword);
inline KAVEL_CELL(NWDSOpenConnToNDSServer);
inline KAVEL_CELL(NWDSAuthenticateConn);
inline KAVEL_CELL(NWDSAuthenticate);
inline KAVEL_CELL(NWDSResolveName);
inline KAVEL_CELL(NWDSCanDSAuthenticate);
inline KAVEL_CELL(NWIsDSServer);
inline KAVEL_CELL(NWGetPreferredDSServer);
inline KAVEL_CELL(NWSetPreferredDSTree);
inline KAVEL_CELL(NWDSGetDSVerInfo);
inline KAVEL_CELL(NWDSScanForAvailableTrees);
inline KAVEL_CELL_IN(NWCCCloseConn, NETWIN32);
inline KAVEL_CELL_IN(NWCCLicenseConn, NETWIN32);
inline KAVEL_CELL(NWDSUnlockConnection);
inline KAVEL_CELL(NWDSLockConnection);
inline KAVEL_CELL(NWDSSetMonitoredConnection);
inline KAVEL_CELL(NWDSSearch);
inline KAVEL_CELL(NWDSAllocFilter);
inline KAVEL_CELL(NWDSAddFilterToken);
inline KAVEL_CELL(NWDSPutFilter);
inline KAVEL_CELL(NWDSFreeFilter);
inline KAVEL_CELL(NWDSAddSecurityEquiv);
inline KAVEL_CELL(NWDSRemSecurityEquiv);
inline KAVEL_CELL(NWDSGetEffectiveRights);

}  // namespace Nwnds::cells

namespace Nwnds::detail {

// The service's default context; a value below 1 is none.
extern NWDSContextHandle defaultContext;
// Where every operation of the unit leaves its codes, with 0 standing for the primary connection. The
// directory's codes are negative; they travel through the sink as the client's unsigned codes do.
extern kavel::result::ErrorSink errors;

inline bool record(std::int32_t code) { return errors.record(static_cast<NWCCODE>(code)); }
inline bool quiet(std::int32_t code) { return errors.quiet(static_cast<NWCCODE>(code)); }
inline std::uint32_t connOrPrimary(std::uint32_t conn) { return errors.conn(conn); }

// A working context and the buffers of one operation. Whichever way the operation leaves, the guard frees
// every buffer it handed out and, when it owns it, the context.
class Working {
public:
    // The working context for a context name: a copy of the default context for an empty name, otherwise a
    // new context given that name (which by ndsSetContextName also becomes the default).
    explicit Working(const std::string& contextName);
    // Takes over a context the operation obtained itself.
    static Working adopt(NWDSContextHandle context);
    // Works in the caller's context; only the buffers are the guard's.
    static Working borrow(NWDSContextHandle context);
    ~Working();
    Working(Working&& other) noexcept;
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    Working& operator=(Working&&) = delete;

    // False when the context could not be had or named; the reason is in lasterror when there is one.
    explicit operator bool() const { return ok_; }
    NWDSContextHandle& context() { return context_; }
    // A request or result buffer of the client's size, freed with the guard; null when it cannot be had.
    pBuf_T buffer();

private:
    Working(NWDSContextHandle context, bool owned);
    NWDSContextHandle context_ = 0;
    bool owned_ = false;
    bool ok_ = false;
    std::vector<pBuf_T> buffers_;
};

}  // namespace Nwnds::detail

namespace Nwnds {

// Kept out of the public header: the lookups behind the tables.
std::string _ndsGetAttrName(TNWDSAttrType attr);
// Upper-cases, in place, the base class name of a listing's object-information record
// (ndsrec::OBJECT_INFO_SIZE bytes) and gives its kind; dsoUnknown for a class not in the table.
TNWDSObjType _ndsClassToObjType(void* objectInfo);

// The first value of the first attribute of a read reply into value (size bytes, cut to fit as the readers
// cut); false and the code recorded when the reply holds none or the client fails.
bool _ndsGetFirstAttrVal(NWDSContextHandle context, pBuf_T result, TNWDSAttrType attr, void* value,
                         std::size_t size);
// One change (the client's kind for action) of attrName with value into a modification request.
bool _ndsPutChange(NWDSContextHandle context, pBuf_T request, TNWDSSynTypes syntax, TNWDSAttrAction action,
                   const void* value, const char* attrName);
// One change of attr put into request and sent to the object.
bool _ndsModifyAttrValue(NWDSContextHandle context, pBuf_T request, const char* object, TNWDSAttrAction action,
                         const void* value, TNWDSAttrType attr);
// What ndsSearch and ndsCreateObject build their requests with.
bool _ndsBuildSearchFilter(pFilter_Cursor_T cursor, const std::string& value);  // CN equal to value, "*" ending
bool _ndsPutObjectClass(NWDSContextHandle context, pBuf_T buffer, const std::string& className);
bool _ndsPutAttrValue(NWDSContextHandle context, pBuf_T buffer, TNWDSAttrType attr, const std::string& value);

using namespace kavel::rtl;
using detail::connOrPrimary;
using detail::defaultContext;
using detail::errors;
using detail::quiet;
using detail::record;
using detail::Working;

template <std::size_t N>
using Text = nwbuf::Text<N>;

}  // namespace Nwnds
