// The directory client's own memory: contexts with their flags and name context, request buffers filled in
// the order their verb allows, result buffers walked in the order a reply is laid out, and the conversions
// of names that need nothing but a context.
#include <cstring>

#include "calls/api.h"
#include "model/nds.h"
#include <kavel/client/nwbuffer.h>

namespace emu::impl {

namespace {

using nds::Client;

// The longest text a name output carries: the directory's longest name and its zero.
constexpr std::size_t kNameOut = ndsrec::DN_BUFFER_SIZE;

nds::Context* contextOf(NWDSContextHandle handle) { return Client::get().context(handle); }

// A buffer the client handed out, or null.
Buf_T* bufferOf(pBuf_T buffer) { return buffer && Client::get().owns(buffer) ? buffer : nullptr; }

// What a request buffer must be before something of its verb is put in.
NWDSCCODE requestFor(pBuf_T buffer, std::initializer_list<nuint32> verbs) {
    // Checks run in this order: a handle the client never handed out answers INVALID_HANDLE first,
    // then a buffer holding a reply answers BAD_VERB whatever verb it last carried, and only then
    // is the verb compared.
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (buffer->holds != Buf_T::Holds::REQUEST) return ndserr::BAD_VERB;
    // The verbs are the ones the caller allows, so NWDSPutAttrName, which passes READ, SEARCH and
    // ADD_ENTRY, gets BAD_VERB from a buffer set up for MODIFY_ENTRY.
    for (nuint32 verb : verbs)
        if (buffer->verb == verb) return 0;
    return ndserr::BAD_VERB;
}

// Room for more in a buffer; a request that does not fit answers BUFFER_FULL and keeps what it held.
bool take(Buf_T& buffer, std::size_t bytes) {
    // The room is checked before anything is counted, so used never passes size: with size 100 and
    // used 90, asking for 12 bytes answers false and used stays 90. Callers call this before
    // pushing the item, so a full buffer is left unchanged.
    if (buffer.used + bytes > buffer.size) return false;
    buffer.used += static_cast<nuint32>(bytes);
    return true;
}

// Read and search replies are the only buffers whose attribute list the reader walks; a list reply
// carries entries only.
bool holdsAttributes(const Buf_T& buffer) {
    return buffer.holds == Buf_T::Holds::READ_REPLY || buffer.holds == Buf_T::Holds::SEARCH_REPLY;
}

// How far the reader has walked the attributes: a read reply's, or those of the search reply's current object.
std::size_t& attributePosition(Buf_T& buffer) {
    // A read reply keeps its attribute cursor in nextItem, while a search reply needs nextItem to
    // count objects and so uses nextAttribute. The reference lets NWDSGetAttrName move the right
    // cursor in place.
    return buffer.holds == Buf_T::Holds::SEARCH_REPLY ? buffer.nextAttribute : buffer.nextItem;
}

// The current attribute of a reply the reader has reached.
Buf_T::Attribute* currentAttribute(Buf_T& buffer) {
    // The cursor counts the attributes already handed out, so the current one sits at position -
    // 1; a position of 0 means NWDSGetAttrName has not yet been called for this reply or object.
    if (!holdsAttributes(buffer) || attributePosition(buffer) == 0) return nullptr;
    return &buffer.attributes[attributePosition(buffer) - 1];
}

// Shared by NWDSComputeAttrValSize and NWDSGetAttrVal: it finds the value the next NWDSGetAttrVal
// would return without moving past it, and the syntax asked for must be the one NWDSGetAttrName
// reported.
NWDSCCODE nextValue(NWDSContextHandle context, pBuf_T buffer, nuint32 syntax, const nds::Value*& value) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (!holdsAttributes(*buffer)) return ndserr::BAD_VERB;
    Buf_T::Attribute* attr = currentAttribute(*buffer);
    if (!attr) return ndserr::INVALID_REQUEST;
    if (syntax != attr->syntax) return ndserr::INVALID_ATTR_SYNTAX;
    // nextValue is set back to 0 by NWDSGetAttrName and NWDSGetObjectName, so this fires once
    // every value of the current attribute has been taken.
    if (buffer->nextValue >= attr->values.size()) return ndserr::BUFFER_EMPTY;
    value = &attr->values[buffer->nextValue];
    return 0;
}

}  // namespace

NWDSContextHandle NWDSCreateContext() { return Client::get().createContext(); }

// A handle the client does not know, including one already freed, makes freeContext report false
// and answers BAD_CONTEXT.
NWDSCCODE NWDSFreeContext(NWDSContextHandle context) {
    return Client::get().freeContext(context) ? 0 : ndserr::BAD_CONTEXT;
}

NWDSContextHandle NWDSDuplicateContext(NWDSContextHandle context) {
    const nds::Context* from = contextOf(context);
    // Error codes come back through the same return type as handles; callers tell them apart by
    // sign, as NWDSDuplicateContextHandle does.
    if (!from) return ndserr::BAD_CONTEXT;
    // The source is copied out before a context is created, so the new context does not rely on
    // from staying valid across createContext.
    const nds::Context copy = *from;
    const NWDSContextHandle handle = Client::get().createContext();
    *contextOf(handle) = copy;
    return handle;
}

NWDSCCODE NWDSDuplicateContextHandle(NWDSContextHandle source, NWDSContextHandle* destination) {
    if (!destination) return ndserr::NULL_POINTER;
    const NWDSContextHandle handle = NWDSDuplicateContext(source);
    // A negative result is an error from NWDSDuplicateContext and is passed back as it is, leaving
    // *destination untouched.
    if (handle < 0) return handle;
    *destination = handle;
    return 0;
}

NWDSCCODE NWDSGetContext(NWDSContextHandle context, int key, void* value) {
    const nds::Context* c = contextOf(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!value) return ndserr::NULL_POINTER;
    switch (key) {
        // The flags are copied raw, sizeof c->flags bytes, so the caller's value must have that
        // much room.
        case ndsrec::DCK_FLAGS: std::memcpy(value, &c->flags, sizeof c->flags); return 0;
        case ndsrec::DCK_NAME_CONTEXT:
            // The name context is written with or without attribute types, as the context's own
            // typeless flag says, into at most kNameOut bytes of the caller's buffer.
            nwbuf::put(static_cast<char*>(value), kNameOut,
                       nds::format(c->nameContext, (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0));
            return 0;
        default: return ndserr::BAD_KEY;
    }
}

NWDSCCODE NWDSSetContext(NWDSContextHandle context, int key, const void* value) {
    nds::Context* c = contextOf(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!value) return ndserr::NULL_POINTER;
    switch (key) {
        // Flags are replaced whole, with no check of which bits are set.
        case ndsrec::DCK_FLAGS: std::memcpy(&c->flags, value, sizeof c->flags); return 0;
        case ndsrec::DCK_NAME_CONTEXT: {
            // A name context is a distinguished name, taken from [Root] with or without its leading dot.
            const char* text = static_cast<const char*>(value);
            // strnlen is bounded by kNameOut, so text without a terminating zero is read no
            // further than the longest name.
            const std::string name(text, ::strnlen(text, kNameOut));
            nds::Dn dn;
            // Resolving against an empty context makes a relative name be read from [Root]; when
            // resolve fails, the old name context stays in place.
            const NWDSCCODE code = nds::resolve(name, {}, dn);
            if (code != 0) return code;
            c->nameContext = std::move(dn);
            return 0;
        }
        default: return ndserr::BAD_KEY;
    }
}

NWDSCCODE NWDSAllocBuf(nuint32 size, pBuf_T* buffer) {
    if (!buffer) return ndserr::NULL_POINTER;
    // A zero size is refused before anything is allocated, and *buffer is left untouched on every
    // error.
    if (size == 0) return ndserr::BUFFER_ZERO_LENGTH;
    *buffer = Client::get().allocBuffer(size);
    return 0;
}

NWDSCCODE NWDSInitBuf(NWDSContextHandle context, nuint32 operation, pBuf_T buffer) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    // Only these five verbs can start a request; any other verb leaves the buffer as it was.
    switch (operation) {
        case ndsrec::DSV_READ: case ndsrec::DSV_SEARCH: case ndsrec::DSV_ADD_ENTRY: case ndsrec::DSV_MODIFY_ENTRY:
        case ndsrec::DSV_SEARCH_FILTER: break;
        default: return ndserr::BAD_VERB;
    }
    // Every trace of an earlier reply or request is cleared before the buffer is marked as a
    // request, so a buffer that held a reply can be used again.
    buffer->clearReply();
    buffer->items.clear();
    buffer->filter.clear();
    buffer->holds = Buf_T::Holds::REQUEST;
    buffer->verb = operation;
    return 0;
}

NWDSCCODE NWDSFreeBuf(pBuf_T buffer) { return Client::get().freeBuffer(buffer) ? 0 : ndserr::INVALID_HANDLE; }

NWDSCCODE NWDSPutAttrName(NWDSContextHandle context, pBuf_T buffer, const char* attrName) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (const NWDSCCODE code = requestFor(buffer, {ndsrec::DSV_READ, ndsrec::DSV_SEARCH, ndsrec::DSV_ADD_ENTRY}))
        return code;
    if (!attrName) return ndserr::NULL_POINTER;
    // Bounding strnlen at one past the maximum is enough to tell a name that is too long without
    // reading further; an empty name is refused with the same code.
    const std::size_t length = ::strnlen(attrName, ndsrec::MAX_ATTR_NAME_CHARS + 1);
    if (length == 0 || length > ndsrec::MAX_ATTR_NAME_CHARS) return ndserr::ATTR_NAME_TOO_LONG;
    // Each name costs its characters, its zero and 4 more bytes: "CN" costs 2 + 1 + 4 = 7.
    if (!take(*buffer, length + 1 + 4)) return ndserr::BUFFER_FULL;
    // A plain attribute name is stored with change 0; only NWDSPutChange sets anything else.
    buffer->items.push_back({std::string(attrName, length), 0, {}});
    return 0;
}

NWDSCCODE NWDSPutChange(NWDSContextHandle context, pBuf_T buffer, nuint32 changeType, const char* attrName) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (const NWDSCCODE code = requestFor(buffer, {ndsrec::DSV_MODIFY_ENTRY})) return code;
    if (!attrName) return ndserr::NULL_POINTER;
    // Add or remove an attribute, add, remove or overwrite a value, clear the attribute or a value.
    if (changeType > 7) return ndserr::INVALID_REQUEST;
    const std::size_t length = ::strnlen(attrName, ndsrec::MAX_ATTR_NAME_CHARS + 1);
    if (length == 0 || length > ndsrec::MAX_ATTR_NAME_CHARS) return ndserr::ATTR_NAME_TOO_LONG;
    // A change costs 8 bytes beyond the name and its zero, so "Surname" costs 7 + 1 + 8 = 16.
    if (!take(*buffer, length + 1 + 8)) return ndserr::BUFFER_FULL;
    buffer->items.push_back({std::string(attrName, length), changeType, {}});
    return 0;
}

NWDSCCODE NWDSPutAttrVal(NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, const void* attrVal) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (const NWDSCCODE code = requestFor(buffer, {ndsrec::DSV_ADD_ENTRY, ndsrec::DSV_MODIFY_ENTRY})) return code;
    // A value belongs to the attribute name (or change) put before it.
    if (buffer->items.empty()) return ndserr::ATTR_TYPE_EXPECTED;
    // fromClient yields nothing both for a null pointer and for a value it cannot convert, so the
    // pointer is tested afterwards to choose NULL_POINTER or INVALID_ATTR_SYNTAX.
    const auto value = nds::fromClient(syntaxID, attrVal);
    if (!value) return attrVal ? ndserr::INVALID_ATTR_SYNTAX : ndserr::NULL_POINTER;
    if (!take(*buffer, 4 + nds::clientSize(syntaxID, *value))) return ndserr::BUFFER_FULL;
    // The value is appended to the last item, so values must follow the name or change they belong
    // to.
    buffer->items.back().values.push_back(*value);
    return 0;
}

NWDSCCODE NWDSGetAttrCount(NWDSContextHandle context, pBuf_T buffer, nuint32* attrCount) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (!attrCount) return ndserr::NULL_POINTER;
    // Only a read reply has a count to read here; in a search reply each object's attribute count
    // comes from NWDSGetObjectName.
    if (buffer->holds != Buf_T::Holds::READ_REPLY) return ndserr::BAD_VERB;
    // The count can be read once per reply; a second call answers INVALID_REQUEST, and until it
    // has been read NWDSGetAttrName refuses to start.
    if (buffer->countRead) return ndserr::INVALID_REQUEST;
    buffer->countRead = true;
    *attrCount = static_cast<nuint32>(buffer->attributes.size());
    return 0;
}

NWDSCCODE NWDSGetAttrName(NWDSContextHandle context, pBuf_T buffer, char* attrName, nuint32* attrValCount,
                          nuint32* syntaxID) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (!attrName || !attrValCount || !syntaxID) return ndserr::NULL_POINTER;
    if (!holdsAttributes(*buffer)) return ndserr::BAD_VERB;
    // The count comes first, and each attribute's values before the next attribute; in a search reply the
    // attributes are those of the object whose name was read last.
    if (!buffer->countRead) return ndserr::INVALID_REQUEST;
    // In a search reply, no object has been read yet, so there are no attributes to walk.
    if (buffer->holds == Buf_T::Holds::SEARCH_REPLY && buffer->nextItem == 0) return ndserr::INVALID_REQUEST;
    std::size_t& position = attributePosition(*buffer);
    if (position >= buffer->attributes.size()) return ndserr::BUFFER_EMPTY;
    // Post-increment leaves position equal to the number of attributes handed out, which is what
    // currentAttribute relies on.
    const Buf_T::Attribute& attr = buffer->attributes[position++];
    buffer->nextValue = 0;
    nwbuf::put(attrName, ndsrec::ATTR_NAME_SIZE, attr.name);
    *attrValCount = static_cast<nuint32>(attr.values.size());
    *syntaxID = attr.syntax;
    return 0;
}

// Reports the size of the next value without consuming it, so a caller can size its buffer and
// then call NWDSGetAttrVal for the same value.
NWDSCCODE NWDSComputeAttrValSize(NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, nuint32* attrValSize) {
    // The output pointer is checked before the context and the buffer, so a null pointer wins over
    // a bad handle here.
    if (!attrValSize) return ndserr::NULL_POINTER;
    const nds::Value* value = nullptr;
    if (const NWDSCCODE code = nextValue(context, buffer, syntaxID, value)) return code;
    *attrValSize = nds::clientSize(syntaxID, *value);
    return 0;
}

NWDSCCODE NWDSGetAttrVal(NWDSContextHandle context, pBuf_T buffer, nuint32 syntaxID, void* attrVal) {
    if (!attrVal) return ndserr::NULL_POINTER;
    const nds::Value* value = nullptr;
    if (const NWDSCCODE code = nextValue(context, buffer, syntaxID, value)) return code;
    // If the conversion fails, nextValue is not advanced, and the same value is offered to the
    // next call.
    if (!nds::toClient(syntaxID, *value, attrVal)) return ndserr::INVALID_ATTR_SYNTAX;
    ++buffer->nextValue;
    return 0;
}

NWDSCCODE NWDSGetObjectCount(NWDSContextHandle context, pBuf_T buffer, nuint32* objectCount) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (!objectCount) return ndserr::NULL_POINTER;
    if (buffer->holds != Buf_T::Holds::LIST_REPLY && buffer->holds != Buf_T::Holds::SEARCH_REPLY)
        return ndserr::BAD_VERB;
    // As with attributes, the object count is read once, and NWDSGetObjectName needs it read
    // first.
    if (buffer->countRead) return ndserr::INVALID_REQUEST;
    buffer->countRead = true;
    *objectCount = static_cast<nuint32>(buffer->entries.size());
    return 0;
}

NWDSCCODE NWDSGetObjectName(NWDSContextHandle context, pBuf_T buffer, char* objectName, nuint32* attrCount,
                            void* objectInfo) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!bufferOf(buffer)) return ndserr::INVALID_HANDLE;
    if (!objectName || !attrCount) return ndserr::NULL_POINTER;
    if (buffer->holds != Buf_T::Holds::LIST_REPLY && buffer->holds != Buf_T::Holds::SEARCH_REPLY)
        return ndserr::BAD_VERB;
    if (!buffer->countRead) return ndserr::INVALID_REQUEST;
    if (buffer->nextItem >= buffer->entries.size()) return ndserr::BUFFER_EMPTY;
    const Buf_T::Entry& entry = buffer->entries[buffer->nextItem++];
    nwbuf::put(objectName, kNameOut, entry.name);
    *attrCount = static_cast<nuint32>(entry.attributes.size());
    // The object's attributes are read next, from the first.
    buffer->attributes = entry.attributes;
    buffer->nextAttribute = 0;
    buffer->nextValue = 0;
    // Object info is optional; when given, its block is zeroed over OBJECT_INFO_SIZE bytes, then
    // the subordinate count, modification value and base class are written at their offsets.
    if (objectInfo) {
        auto* info = static_cast<unsigned char*>(objectInfo);
        std::memset(info, 0, ndsrec::OBJECT_INFO_SIZE);
        nwbuf::writeAt<nuint32>(info, ndsrec::OBJECT_INFO_SUBORDINATES, entry.subordinates);
        nwbuf::writeAt<nuint32>(info, ndsrec::OBJECT_INFO_MODIFIED, entry.modified);
        nwbuf::put(reinterpret_cast<char*>(info + ndsrec::OBJECT_INFO_BASE_CLASS),
                   ndsrec::OBJECT_INFO_BASE_CLASS_SIZE, entry.baseClass);
    }
    return 0;
}

NWDSCCODE NWDSCanonicalizeName(NWDSContextHandle context, const char* objectName, char* canonName) {
    const nds::Context* c = contextOf(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!objectName || !canonName) return ndserr::NULL_POINTER;
    nds::Dn dn;
    // The name is resolved against the context's name context, so a relative name is completed
    // from it.
    if (const NWDSCCODE code = nds::resolve(std::string(objectName, ::strnlen(objectName, kNameOut)),
                                            c->nameContext, dn))
        return code;
    const bool typeless = (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0;
    // Default types are filled in only when typed names are wanted, since typeless output leaves
    // them out anyway.
    if (!typeless) nds::defaultTypes(dn);
    nwbuf::put(canonName, kNameOut, nds::format(dn, typeless));
    return 0;
}

NWDSCCODE NWDSAbbreviateName(NWDSContextHandle context, const char* inName, char* abbrevName) {
    const nds::Context* c = contextOf(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!inName || !abbrevName) return ndserr::NULL_POINTER;
    // The name to shorten is a distinguished name, from [Root].
    nds::Dn dn;
    // After resolving from [Root], the name is shortened relative to the context's name context.
    if (const NWDSCCODE code = nds::resolve(std::string(inName, ::strnlen(inName, kNameOut)), {}, dn)) return code;
    nwbuf::put(abbrevName, kNameOut,
               nds::abbreviate(dn, c->nameContext, (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0));
    return 0;
}

NWDSCCODE NWDSRemoveAllTypes(NWDSContextHandle context, const char* name, char* typelessName) {
    if (!contextOf(context)) return ndserr::BAD_CONTEXT;
    if (!name || !typelessName) return ndserr::NULL_POINTER;
    const std::string text(name, ::strnlen(name, kNameOut));
    nds::Dn checked;
    // Resolving serves only to refuse an illegal name; any other error from resolve is ignored,
    // and the types are removed from the text as given.
    if (const NWDSCCODE code = nds::resolve(text, {}, checked); code == ndserr::ILLEGAL_DS_NAME) return code;
    nwbuf::put(typelessName, kNameOut, nds::removeTypes(text));
    return 0;
}

}  // namespace emu::impl
