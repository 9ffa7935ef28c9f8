// Unit Nwnds: loading the directory client, the unit's state, contexts and their flags, and the working
// context every operation runs in.
#include <kavel/nds/Nwnds.h>

#include <utility>

#include <kavel/calls/kavel.h>
#include <kavel/nds/Nwnds_private.h>
#include <kavel/platform/winapi.h>
#include <kavel/tools/Nwtools.h>

namespace Nwnds {

// Loads the directory client's two libraries, binds its entry points and keeps one process-wide
// default context that most calls here read, replace or free. The TNWNDS constructor must run
// first: ndsInit checks both library handles and the bound entry points it needs before it starts
// the Unicode tables. Working ties a context and the reply buffers taken through it to one scope,
// freeing them on destruction. Client completion codes pass through record, quiet and the error
// sink, and getLastError shows them as text.
std::int32_t lasterror = 0;

namespace detail {

// 0 means no default context; the constructor, ndsInit, ndsSetContextName and resetKavelContext
// are where it gets replaced.
NWDSContextHandle defaultContext = 0;
constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// Only handles of 1 or more count as usable, so 0 and the client's negative codes both leave ok_
// false.
Working::Working(NWDSContextHandle context, bool owned) : context_(context), owned_(owned), ok_(context >= 1) {}

// With a name this also runs ndsSetContextName, which replaces the process default context with a
// copy of the new one.
Working::Working(const std::string& contextName) {
    owned_ = true;
    if (contextName.empty()) {
        auto duplicate = cells::NWDSDuplicateContext.get();
        if (!duplicate) return;
        context_ = duplicate(defaultContext);
        // A context the client cannot make comes back as its negative code.
        if (context_ < 0) record(context_);
        ok_ = context_ >= 1;
        return;
    }
    context_ = ndsGetContextHandle();
    if (context_ < 1) return;
    ok_ = ndsSetContextName(context_, contextName);
}

// An adopted context is freed when the Working is destroyed.
Working Working::adopt(NWDSContextHandle context) { return Working(context, true); }

// A borrowed context is never freed here; the caller keeps it.
Working Working::borrow(NWDSContextHandle context) { return Working(context, false); }

// The moved-from object keeps the handle but no longer owns it or any buffer, so only the new
// object frees them.
Working::Working(Working&& other) noexcept
    : context_(other.context_), owned_(other.owned_), ok_(other.ok_), buffers_(std::move(other.buffers_)) {
    other.owned_ = false;
    other.buffers_.clear();
}

// Buffers are freed only when NWDSFreeBuf is bound; the context only when owned and at least 1.
Working::~Working() {
    if (auto freeBuf = cells::NWDSFreeBuf.get())
        for (pBuf_T buffer : buffers_) freeBuf(buffer);
    if (owned_ && context_ >= 1) ndsFreeContext(context_);
}

// Each buffer is DEFAULT_MESSAGE_LEN long and lives until this Working is destroyed; nullptr when
// allocation is unavailable or fails.
pBuf_T Working::buffer() {
    auto alloc = cells::NWDSAllocBuf.get();
    if (!alloc) return nullptr;
    pBuf_T buffer = nullptr;
    if (!quiet(alloc(ndsrec::DEFAULT_MESSAGE_LEN, &buffer)) || buffer == nullptr) return nullptr;
    buffers_.push_back(buffer);
    return buffer;
}

}  // namespace detail

namespace {

// These are references into the shared module table, so the constructor's assignments store the
// handles there.
winapi::HMODULE& hNetWin32 = kavel::bind::clientModules[static_cast<std::size_t>(nwclient::Library::NETWIN32)];
winapi::HMODULE& hLocWin32 = kavel::bind::clientModules[static_cast<std::size_t>(nwclient::Library::LOCWIN32)];

// The entry points loading binds, in its order; it stops at the first the client lacks.
bool bindCore() {
    using namespace cells;
    // The && chain short-circuits, so every entry point after the first missing one stays unbound
    // and the constructor makes no default context.
    return NWLlocaleconv.bind() && NWInitUnicodeTables.bind() && NWDSCreateContext.bind() &&
           NWDSFreeContext.bind() && NWDSSetContext.bind() && NWDSAllocBuf.bind() && NWDSInitBuf.bind() &&
           NWDSFreeBuf.bind() && NWDSDuplicateContext.bind() && NWDSPutAttrName.bind() && NWDSPutAttrVal.bind() &&
           NWDSGetAttrName.bind() && NWDSGetAttrVal.bind() && NWDSGetAttrCount.bind() && NWDSPutChange.bind() &&
           NWDSModifyObject.bind() && NWDSComputeAttrValSize.bind() && NWDSRead.bind() &&
           NWDSRemoveObject.bind() && NWDSGenerateObjectKeyPair.bind() && NWDSGetObjectName.bind() &&
           NWDSGetObjectCount.bind() && NWDSAddObject.bind() && NWDSList.bind() && NWFreeUnicodeTables.bind() &&
           NWDSGetContext.bind() && NWDSOpenStream.bind();
}

// The flag word of a context; false when it cannot be read (the code is recorded).
bool readFlags(NWDSContextHandle context, nuint32& flags) {
    auto get = cells::NWDSGetContext.get();
    return get && record(get(context, ndsrec::DCK_FLAGS, &flags));
}

// Read, OR, write back: a word of 0x04 with flags 0x01 becomes 0x05, so no bit is ever cleared.
bool addFlags(NWDSContextHandle context, std::int32_t flags) {
    auto set = cells::NWDSSetContext.get();
    nuint32 word = 0;
    if (!set || !readFlags(context, word)) return false;
    word |= static_cast<nuint32>(flags);
    return record(set(context, ndsrec::DCK_FLAGS, &word));
}

}  // namespace

// The create entry point is called unchecked, which relies on bindCore having bound it; the new
// context is then set to [Root].
TNWNDS::TNWNDS() {
    errors.reset();
    defaultContext = 0;
    hNetWin32 = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::NETWIN32));
    if (!hNetWin32) {
        errors.report(kavel::result::LIBRARY_NOT_LOADED);
        return;
    }
    hLocWin32 = winapi::LoadLibraryA(nwclient::libraryName(nwclient::Library::LOCWIN32));
    if (!hLocWin32) {
        errors.report(kavel::result::LIBRARY_NOT_LOADED);
        return;
    }
    if (!bindCore()) return;
    defaultContext = cells::NWDSCreateContext.get()();
    ndsSetContext("[Root]");
}

// Only the default context is freed; the library handles stay loaded.
TNWNDS::~TNWNDS() {
    if (defaultContext != 0) {
        ndsFreeContext(defaultContext);
        defaultContext = 0;
    }
}

std::string TNWNDS::getLastError() const { return errors.text(); }

void TNWNDS::resetLastError() { errors.reset(); }

// The country and code page are read from the locale block at fixed offsets and passed to the
// Unicode tables; the result is true only when that call returns 0 and a default context exists.
bool ndsInit() {
    auto create = cells::NWDSCreateContext.get();
    auto localeconv = cells::NWLlocaleconv.get();
    auto initTables = cells::NWInitUnicodeTables.get();
    if (!hNetWin32 || !hLocWin32 || !create || !localeconv || !initTables) return false;
    if (defaultContext == 0) defaultContext = create();
    unsigned char locale[ndsrec::LOCALE_SIZE] = {};
    localeconv(locale);
    const auto country = nwbuf::readAt<nint32>(locale, ndsrec::LOCALE_COUNTRY);
    const auto codePage = nwbuf::readAt<nint32>(locale, ndsrec::LOCALE_CODE_PAGE);
    return initTables(country, codePage) == 0 && defaultContext != 0;
}

bool ndsClose() {
    auto freeTables = cells::NWFreeUnicodeTables.get();
    return freeTables && record(static_cast<std::int32_t>(freeTables()));
}

// With no default context this makes a fresh one rather than a copy; 0 when the needed entry point
// is unbound.
NWDSContextHandle ndsGetContextHandle() {
    if (defaultContext < 1) {
        auto create = cells::NWDSCreateContext.get();
        return create ? create() : 0;
    }
    auto duplicate = cells::NWDSDuplicateContext.get();
    return duplicate ? duplicate(defaultContext) : 0;
}

NWDSContextHandle ndsCopyContext(NWDSContextHandle context) {
    auto duplicate = cells::NWDSDuplicateContext.lazy();
    return duplicate ? duplicate(context) : 0;
}

bool ndsFreeContext(NWDSContextHandle context) {
    auto free = cells::NWDSFreeContext.get();
    return free && quiet(free(context));
}

// An empty text means either the entry point is unbound or the client refused, not an empty name.
std::string ndsGetContextName() {
    auto get = cells::NWDSGetContext.get();
    if (!get) return {};
    char name[ndsrec::DN_BUFFER_SIZE] = {};
    if (!record(get(defaultContext, ndsrec::DCK_NAME_CONTEXT, name))) return {};
    return nwbuf::get(name);
}

bool ndsSetContext(const std::string& name) {
    auto set = cells::NWDSSetContext.get();
    if (!set) return false;
    // The trimmed name is held in a fixed-size buffer, so a longer name is cut to fit.
    Text<ndsrec::CONTEXT_NAME_SIZE> text(Nwtools::allTrim(name));
    return record(set(defaultContext, ndsrec::DCK_NAME_CONTEXT, text.data));
}

bool ndsSetContextName(NWDSContextHandle& context, const std::string& name) {
    auto set = cells::NWDSSetContext.get();
    if (!set) return false;
    Text<ndsrec::CONTEXT_NAME_SIZE> text(Nwtools::allTrim(name));
    if (!record(set(context, ndsrec::DCK_NAME_CONTEXT, text.data))) return false;
    // The copy is made before the old default goes, so a copy the client refuses leaves the default as it was
    // rather than none at all.
    NWDSContextHandle copy = 0;
    // The client may gain or lose this one between uses, so it is never kept.
    if (auto duplicateHandle = cells::NWDSDuplicateContextHandle.fresh())
        duplicateHandle(context, &copy);
    else if (auto duplicate = cells::NWDSDuplicateContext.get())
        copy = duplicate(context);
    // copy stays 0 when NWDSDuplicateContextHandle fails, because its result is not checked, so
    // this test also catches that case.
    if (copy < 1) return false;
    ndsFreeContext(defaultContext);
    defaultContext = copy;
    return true;
}

bool ndsSetContextFlags(std::int32_t flags) { return addFlags(defaultContext, flags); }

// A result of 0 cannot tell unreadable flags from a flag word that is really 0.
std::int32_t ndsGetContextFlags() {
    nuint32 flags = 0;
    return readFlags(defaultContext, flags) ? static_cast<std::int32_t>(flags) : 0;
}

bool ndsSetUserContextFlags(NWDSContextHandle& context, std::int32_t flags) { return addFlags(context, flags); }

// When the create entry point is unbound, the default becomes 0 and the [Root] name is still set
// on it.
void resetKavelContext() {
    ndsFreeContext(defaultContext);
    auto create = cells::NWDSCreateContext.get();
    defaultContext = create ? create() : 0;
    ndsSetContext("[Root]");
}

}  // namespace Nwnds
