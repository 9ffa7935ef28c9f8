// Unit Nwnds: reading every value of an attribute.
#include <kavel/nds/Nwnds.h>

#include <cstring>

#include <kavel/nds/Nwnds_private.h>

namespace Nwnds {

// Binds all seven directory entry points, names the attribute in the request buffer, then reads
// the object again and again until the server hands back the end-of-iterations value. Each value
// is appended to values as its own byte block. The list is never cleared, so values already in it
// stay. Returns true only when values ends up non-empty.
bool ndsGetMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                     TNWDSValueList& values) {
    auto initBuf = cells::NWDSInitBuf.get();
    auto putAttrName = cells::NWDSPutAttrName.get();
    auto read = cells::NWDSRead.get();
    auto attrCount = cells::NWDSGetAttrCount.get();
    auto getAttrName = cells::NWDSGetAttrName.get();
    auto valSize = cells::NWDSComputeAttrValSize.get();
    auto getAttrVal = cells::NWDSGetAttrVal.get();
    // If any entry point is unbound, the call fails before a context or buffer is set up.
    if (!initBuf || !putAttrName || !read || !attrCount || !getAttrName || !valSize || !getAttrVal) return false;

    const Text<ndsrec::OBJECT_NAME_SIZE> objectName{object};
    const Text<ndsrec::ATTR_NAME_SIZE> name{_ndsGetAttrName(attr)};
    // One value marks both the start of a read and its end. The loop stops as soon as read leaves
    // it unchanged.
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    Working working(context);
    if (!working) return false;
    const NWDSContextHandle ctx = working.context();
    pBuf_T request = working.buffer();
    pBuf_T result = working.buffer();
    if (!request || !result || !quiet(initBuf(ctx, ndsrec::DSV_READ, request))) return false;
    if (!record(putAttrName(ctx, request, name))) return false;

    do {
        // A failed read ends the loop but keeps what earlier iterations added. A failure on a
        // later iteration can therefore still return true.
        if (!record(read(ctx, objectName, ndsrec::DS_ATTRIBUTE_VALUES, 0, request, &iteration, result))) break;
        nuint32 count = 0, valueCount = 0, syntax = 0;
        char replyName[ndsrec::ATTR_NAME_SIZE] = {};
        if (!record(attrCount(ctx, result, &count))) return false;
        if (!record(getAttrName(ctx, result, replyName, &valueCount, &syntax))) return false;
        for (nuint32 i = 0; i < valueCount; ++i) {
            nuint32 size = 0;
            // A value never outgrows the reply that carries it; a size beyond that ends this reply's values.
            if (!quiet(valSize(ctx, result, syntax, &size)) || size > ndsrec::DEFAULT_MESSAGE_LEN) break;
            // A zero-size value still gets a one-byte block, so getAttrVal is never handed the
            // possibly null data() of an empty vector.
            std::vector<std::uint8_t> block(size == 0 ? 1 : size);
            const NWDSCCODE code = getAttrVal(ctx, result, syntax, block.data());
            if (code != 0) {
                // Only a failure on the first value is recorded. Either way the call fails, and
                // blocks pushed before the failure remain in values.
                if (i == 0) record(code);
                return false;
            }
            values.push_back(std::move(block));
        }
    } while (iteration != ndsrec::NO_MORE_ITERATIONS);
    // Also false when the attribute exists but carries no values.
    return !values.empty();
}

}  // namespace Nwnds
