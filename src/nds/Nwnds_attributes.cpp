// Unit Nwnds: reading and changing one value of one attribute, and opening a stream attribute.
#include <kavel/nds/Nwnds.h>

#include <algorithm>
#include <cstring>

#include <kavel/nds/Nwnds_private.h>
#include <kavel/tools/Nwtools.h>

namespace Nwnds {

namespace {

// Read buffers: text values, and each of a path's two texts.
constexpr std::size_t TEXT_VALUE_SIZE = 128;
// Room for each of a path's two texts when reading: ndsGetPathAttr gives fitValue the record plus
// twice this, and fitValue halves the room after the record, so each text gets exactly 48 bytes.
constexpr std::size_t PATH_PART_READ_SIZE = 48;
// Size of each text buffer that a path record points at when a path value is written.
constexpr std::size_t PATH_PART_WRITE_SIZE = 128;

// These syntaxes have no text part, so fitValue copies their bytes as they are, cut to the
// caller's size, with no zero kept.
bool isFixedSize(nuint32 syntax) {
    switch (syntax) {
        case SYN_BOOLEAN: case SYN_INTEGER: case SYN_COUNTER: case SYN_TIME: case SYN_INTERVAL: return true;
        default: return false;
    }
}

// A text a path value read back points at: it lies inside the value's own block, and ends at its zero or at
// the end of the block.
std::string pathText(const std::vector<std::uint8_t>& block, const char* at) {
    const auto* begin = reinterpret_cast<const char*>(block.data());
    const auto* end = begin + block.size();
    // The pointer must fall after the record and inside the block. A null pointer, or one pointing
    // anywhere else, gives empty text, so nothing outside the block is read.
    if (at == nullptr || at < begin + sizeof(Path_T) || at >= end) return {};
    return nwbuf::get(at, static_cast<std::size_t>(end - at));
}

// The value the client handed back (full, in its form for syntax) put into the caller's size bytes, cut to
// fit: text keeps its zero, a path's two texts share the room after the record. False when not even the
// value's fixed part fits.
bool fitValue(nuint32 syntax, const std::vector<std::uint8_t>& full, void* out, std::size_t size) {
    if (size == 0) return false;
    if (isFixedSize(syntax)) {
        // When the value is shorter than size, the rest of the caller's bytes keep what they held
        // before.
        std::memcpy(out, full.data(), std::min(full.size(), size));
        return true;
    }
    if (syntax == SYN_PATH) {
        // The caller's size must hold the record plus at least one byte for each text's zero.
        if (full.size() < sizeof(Path_T) || size < sizeof(Path_T) + 2) return false;
        const auto record = nwbuf::readAt<Path_T>(full.data(), 0);
        // Example: with size = sizeof(Path_T) + 97, room is 97; the volume gets the first 48 bytes
        // and the path gets the other 49.
        const std::size_t room = size - sizeof(Path_T);
        char* volume = static_cast<char*>(out) + sizeof(Path_T);
        char* path = volume + room / 2;
        nwbuf::put(volume, room / 2, pathText(full, record.volumeName));
        nwbuf::put(path, room - room / 2, pathText(full, record.path));
        // The record written back points into the caller's own buffer, so its pointers stay valid
        // only as long as that buffer does.
        nwbuf::writeAt(out, 0, Path_T{record.nameSpaceType, volume, path});
        return true;
    }
    // Any syntax that is neither fixed-size nor a path is read from the block as text.
    nwbuf::put(static_cast<char*>(out), size, nwbuf::get(full.data(), full.size()));
    return true;
}

nuint32 changeKind(TNWDSAttrAction action) {
    switch (action) {
        case dsaaAdd: return ndsrec::DS_ADD_VALUE;
        case dsaaEdit: return ndsrec::DS_OVERWRITE_VALUE;
        case dsaaRemove: return ndsrec::DS_REMOVE_VALUE;
    }
    // An action outside the three handled above falls back to adding a value.
    return ndsrec::DS_ADD_VALUE;
}

// One change of one value of the object, in a working context of its own.
bool changeValue(const std::string& context, const std::string& object, TNWDSAttrType attr,
                 TNWDSAttrAction action, const void* value) {
    auto initBuf = cells::NWDSInitBuf.get();
    if (!initBuf) return false;
    // The name is copied into its fixed-size form before the working context is made.
    Text<ndsrec::OBJECT_NAME_SIZE> objectName{object};
    Working working(context);
    if (!working) return false;
    pBuf_T request = working.buffer();
    // The request is first set up for a modify-entry call; _ndsModifyAttrValue then puts the
    // change into it.
    if (!request || !quiet(initBuf(working.context(), ndsrec::DSV_MODIFY_ENTRY, request))) return false;
    return _ndsModifyAttrValue(working.context(), request, objectName, action, value, attr);
}

// The first value of attr into size bytes at value, in a working context for the context name.
bool readValue(const std::string& context, const std::string& object, TNWDSAttrType attr, void* value,
               std::size_t size) {
    Working working(context);
    // When the working context cannot be made, the result is false before anything is read.
    return working && ndsGetObjAttr(working.context(), object, attr, value, size);
}

}  // namespace

std::string ndsAttrName(TNWDSAttrType attr) { return _ndsGetAttrName(attr); }

bool ndsAttrByName(const std::string& name, TNWDSAttrType& attr) {
    // Names are compared trimmed and in upper case. A name that is blank after trimming fails at
    // once.
    const std::string wanted = UpperCase(Trim(name));
    if (wanted.empty()) return false;
    // Each attribute index from 0 up to and including dsaVolume is tried, and the first match
    // wins. On no match, attr is left unchanged.
    for (int i = 0; i <= dsaVolume; ++i) {
        const auto candidate = static_cast<TNWDSAttrType>(i);
        if (UpperCase(_ndsGetAttrName(candidate)) == wanted) {
            attr = candidate;
            return true;
        }
    }
    return false;
}

bool _ndsGetFirstAttrVal(NWDSContextHandle context, pBuf_T result, TNWDSAttrType, void* value, std::size_t size) {
    auto attrCount = cells::NWDSGetAttrCount.get();
    auto getAttrName = cells::NWDSGetAttrName.get();
    auto valSize = cells::NWDSComputeAttrValSize.get();
    auto getAttrVal = cells::NWDSGetAttrVal.get();
    if (!attrCount || !getAttrName || !valSize || !getAttrVal) return false;
    nuint32 count = 0;
    // A result that holds no attributes counts as no value.
    if (!record(attrCount(context, result, &count)) || count == 0) return false;
    char name[ndsrec::ATTR_NAME_SIZE] = {};
    nuint32 valueCount = 0, syntax = 0;
    // Only the first attribute in the result is read, and its syntax decides how the value is
    // sized and cut.
    if (!record(getAttrName(context, result, name, &valueCount, &syntax))) return false;
    // The client writes a value whole; it goes into a block of its size and is cut from there, so no value
    // is ever written past the caller's buffer.
    nuint32 needed = 0;
    // Sizes above the default message length are refused before any memory is taken.
    if (!record(valSize(context, result, syntax, &needed)) || needed > ndsrec::DEFAULT_MESSAGE_LEN) return false;
    // At least one byte is taken, so data() is valid even when the client reports size 0.
    std::vector<std::uint8_t> full(std::max<nuint32>(needed, 1));
    if (!record(getAttrVal(context, result, syntax, full.data()))) return false;
    return fitValue(syntax, full, value, size);
}

bool _ndsPutChange(NWDSContextHandle context, pBuf_T request, TNWDSSynTypes syntax, TNWDSAttrAction action,
                   const void* value, const char* attrName) {
    auto putChange = cells::NWDSPutChange.get();
    auto putAttrVal = cells::NWDSPutAttrVal.get();
    if (!putChange || !putAttrVal) return false;
    // The change kind and the attribute name go in first. The value goes in only when that step
    // succeeded.
    return record(putChange(context, request, changeKind(action), attrName)) &&
           record(putAttrVal(context, request, syntax, value));
}

bool _ndsModifyAttrValue(NWDSContextHandle context, pBuf_T request, const char* object, TNWDSAttrAction action,
                         const void* value, TNWDSAttrType attr) {
    auto modify = cells::NWDSModifyObject.get();
    if (!modify) return false;
    const Text<ndsrec::ATTR_NAME_SIZE> name{_ndsGetAttrName(attr)};
    // The syntax comes from the attribute's own type, not from the caller.
    if (!_ndsPutChange(context, request, _ndsGetSynType(attr), action, value, name)) return false;
    // The request now holds exactly the one change put in above.
    return record(modify(context, object, nullptr, 0, request));
}

bool ndsGetObjAttr(NWDSContextHandle context, const std::string& object, TNWDSAttrType attr, void* value,
                   std::size_t size) {
    auto initBuf = cells::NWDSInitBuf.get();
    auto putAttrName = cells::NWDSPutAttrName.get();
    auto read = cells::NWDSRead.get();
    // A null value is refused, since every path below writes through it.
    if (!initBuf || !putAttrName || !read || value == nullptr) return false;
    // The caller's context: the guard frees the buffers only.
    Working working = Working::borrow(context);
    pBuf_T request = working.buffer();
    // Two buffers are needed: the request names the attribute, and the result receives each chunk
    // the read returns.
    pBuf_T result = working.buffer();
    if (!request || !result) return false;
    const Text<ndsrec::OBJECT_NAME_SIZE> objectName{object};
    if (!quiet(initBuf(context, ndsrec::DSV_READ, request))) return false;
    if (!record(putAttrName(context, request, Text<ndsrec::ATTR_NAME_SIZE>{_ndsGetAttrName(attr)}))) return false;
    // Starting at NO_MORE_ITERATIONS makes the first read begin a new scan. The loop runs until
    // the client hands that value back.
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    bool found = false;
    do {
        // A failed read ends the loop, but a value found in an earlier chunk still counts.
        if (!record(read(context, objectName, ndsrec::DS_ATTRIBUTE_VALUES, 0, request, &iteration, result))) break;
        // Each chunk that yields a value writes over the one before, so the caller gets the last
        // one found.
        if (_ndsGetFirstAttrVal(context, result, attr, value, size)) found = true;
    } while (iteration != ndsrec::NO_MORE_ITERATIONS);
    return found;
}

bool ndsGetStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                      std::string& value) {
    // A longer text is cut so that it fits 128 bytes, including its zero.
    char text[TEXT_VALUE_SIZE] = {};
    if (!readValue(context, object, attr, text, sizeof text)) return false;
    value = nwbuf::get(text);
    return true;
}

bool ndsGetIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       std::int32_t& value) {
    std::int32_t number = 0;
    if (!readValue(context, object, attr, &number, sizeof number)) return false;
    // On failure, value is left as it was; the same holds for the other readers below.
    value = number;
    return true;
}

bool ndsGetBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool& value) {
    std::uint8_t byte = 0;
    if (!readValue(context, object, attr, &byte, sizeof byte)) return false;
    // Only a stored 1 reads as true. Any other byte reads as false.
    value = byte == 1;
    return true;
}

bool ndsGetDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                        TDateTime& value) {
    std::int32_t seconds = 0;
    if (!readValue(context, object, attr, &seconds, sizeof seconds)) return false;
    // The stored number is turned into a TDateTime by the tools unit; ndsCreateDateTimeAttr does
    // the reverse.
    value = Nwtools::NWDateToDelphiDate(seconds);
    return true;
}

bool ndsGetPathAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                    TNWDSPathInfo& value) {
    // The block is aligned for Path_T so that its record can be read in place. Its size gives
    // fitValue 96 bytes of room, which are split 48 and 48.
    alignas(Path_T) unsigned char block[sizeof(Path_T) + 2 * PATH_PART_READ_SIZE] = {};
    if (!readValue(context, object, attr, block, sizeof block)) return false;
    // Only the name space is taken from the record. The texts are read at their fixed offsets
    // instead of through its pointers.
    const auto record = nwbuf::readAt<Path_T>(block, 0);
    value.NameSpace = static_cast<std::int32_t>(record.nameSpaceType);
    value.VolumeName = nwbuf::get(block + sizeof(Path_T), PATH_PART_READ_SIZE);
    value.Path = nwbuf::get(block + sizeof(Path_T) + PATH_PART_READ_SIZE, PATH_PART_READ_SIZE);
    return true;
}

bool ndsAddObjAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, const void* value) {
    return changeValue(context, object, attr, dsaaAdd, value);
}

bool ndsModifyObjAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                      const void* value) {
    return changeValue(context, object, attr, dsaaEdit, value);
}

// This adds exactly the same change as ndsAddObjAttr.
bool ndsAddToMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       const void* value) {
    return changeValue(context, object, attr, dsaaAdd, value);
}

bool ndsRemoveFromMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                            const void* value) {
    return changeValue(context, object, attr, dsaaRemove, value);
}

bool ndsCreateStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                         const std::string& value) {
    // The text pointer stays valid for the whole call, because value outlives it.
    return ndsAddObjAttr(context, object, attr, value.c_str());
}

bool ndsModifyStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                         const std::string& value) {
    return ndsModifyObjAttr(context, object, attr, value.c_str());
}

bool ndsCreateIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                          std::int32_t value) {
    return ndsAddObjAttr(context, object, attr, &value);
}

bool ndsModifyIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                          std::int32_t value) {
    return ndsModifyObjAttr(context, object, attr, &value);
}

bool ndsCreateBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool value) {
    // A flag is stored as one byte, 0 or 1, which matches what ndsGetBooleanAttr reads back.
    const std::uint8_t byte = value ? 1 : 0;
    return ndsAddObjAttr(context, object, attr, &byte);
}

bool ndsModifyBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool value) {
    const std::uint8_t byte = value ? 1 : 0;
    return ndsModifyObjAttr(context, object, attr, &byte);
}

bool ndsCreateDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                           TDateTime value) {
    const std::int32_t seconds = Nwtools::delphiDateToNWDate(value);
    return ndsAddObjAttr(context, object, attr, &seconds);
}

bool ndsModifyDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                           TDateTime value) {
    const std::int32_t seconds = Nwtools::delphiDateToNWDate(value);
    return ndsModifyObjAttr(context, object, attr, &seconds);
}

bool ndsModifyPathAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       const TNWDSPathInfo& value) {
    Text<PATH_PART_WRITE_SIZE> volume{value.VolumeName};
    Text<PATH_PART_WRITE_SIZE> path{value.Path};
    // The record points at the two local texts, which stay alive until the modify call returns.
    // Each holds up to 128 bytes.
    const Path_T record{static_cast<nuint32>(value.NameSpace), volume, path};
    return ndsModifyObjAttr(context, object, attr, &record);
}

bool ndsOpenAttrStream(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       std::unique_ptr<kavel::rtl::THandleStream>& stream) {
    auto open = cells::NWDSOpenStream.get();
    if (!open) return false;
    const Text<ndsrec::OBJECT_NAME_SIZE> objectName{object};
    const Text<ndsrec::ATTR_NAME_SIZE> name{_ndsGetAttrName(attr)};
    // This working context is used only for the open call and ends when the function returns.
    Working working(context);
    if (!working) return false;
    NWFILE_HANDLE handle = 0;
    // 3: for reading and writing.
    if (!record(open(working.context(), objectName, name, 3, &handle))) return false;
    // The caller's stream is replaced only when the open succeeded. On any failure it is left as
    // it was.
    stream = std::make_unique<kavel::rtl::THandleStream>(handle);
    return true;
}

}  // namespace Nwnds
