// Unit Nwnds: objects as wholes: listing a container, searching a subtree, an object's kind, creating and
// removing objects, both sides of group membership, security equivalence and effective rights.
#include <kavel/nds/Nwnds.h>

#include <cstring>

#include <kavel/nds/Nwnds_private.h>
#include <kavel/tools/Nwtools.h>

namespace Nwnds {

namespace {

// The longest common name a search hands back, zero included.
constexpr std::size_t COMMON_NAME_SIZE = 144;
// The filter's value: a 48-byte buffer, so 46 characters of the text and the "*" after them.
constexpr std::size_t SEARCH_TEXT_CHARS = ndsrec::OBJECT_NAME_SIZE - 2;

// The current value of a result buffer as text, cut to fit size bytes; false with the code recorded when the
// client cannot hand it over. The value is read whole into a block of its own size first, so a long one
// never runs past the text's buffer.
bool readText(NWDSContextHandle context, pBuf_T result, nuint32 syntax, std::size_t size, std::string& text) {
    // Either entry point is null when loading did not bind it; then nothing is recorded and text
    // keeps whatever it held.
    auto valSize = cells::NWDSComputeAttrValSize.get();
    auto getAttrVal = cells::NWDSGetAttrVal.get();
    if (!valSize || !getAttrVal) return false;
    nuint32 length = 0;
    if (!record(valSize(context, result, syntax, &length))) return false;
    // A value never outgrows the reply that carries it.
    if (length > ndsrec::DEFAULT_MESSAGE_LEN) return false;
    // A zero length still gets one zeroed byte, so block.data() names real storage even for an
    // empty value.
    std::vector<char> block(length == 0 ? 1 : length, '\0');
    if (!record(getAttrVal(context, result, syntax, block.data()))) return false;
    // At most size - 1 bytes are handed to nwbuf::get, so size must be at least 1. For example,
    // with COMMON_NAME_SIZE 144 and a 200-byte value, only the first 143 bytes are kept.
    text = nwbuf::get(block.data(), std::min(block.size(), size - 1));
    return true;
}

// The values of a distinguished-name attribute as sorted lines, each with kind attached.
TStringList namesOf(const std::string& context, const std::string& object, TNWDSAttrType attr, TNWDSObjType kind) {
    TStringList list;
    TNWDSValueList values;
    // The read's result is not checked. Whatever values holds afterwards is listed, so a read that
    // fills nothing gives an empty list.
    ndsGetMultiAttr(context, object, attr, values);
    // Every line carries the kind the caller passed, not one read from the directory.
    for (const auto& value : values) list.addObject(nwbuf::get(value.data(), value.size()), kind);
    list.sort();
    return list;
}

// What the three rights operations share: the privilege word for one pseudo-attribute, read into the
// operation's booleans (bits names the bit of each, in the record's order); false, and rights untouched, when
// the directory cannot say.
template <std::size_t N>
bool effectiveRights(const std::string& subject, const std::string& object, const char* pseudo,
                     const nuint32 (&bits)[N], std::array<bool, N>& rights) {
    // Null when the client lacks the entry point; rights are then left as they were.
    auto effective = cells::NWDSGetEffectiveRights.get();
    if (!effective) return false;
    // Subject and object are upper-cased and cut to LONG_NAME_SIZE; the pseudo-attribute name is
    // passed as given.
    const Text<ndsrec::LONG_NAME_SIZE> who{UpperCase(subject)};
    const Text<ndsrec::LONG_NAME_SIZE> what{UpperCase(object)};
    const Text<ndsrec::LONG_NAME_SIZE> attribute{pseudo};
    nuint32 privileges = 0;
    // The default context is used, so no context name takes part. A nonzero code returns false
    // without going through record, so errors is not updated.
    if (effective(defaultContext, who, what, attribute, &privileges) != 0) return false;
    // Each boolean takes its own bit. For example, privileges 0x05 with bits starting 0x01, 0x02,
    // 0x04 sets rights[0] and rights[2] and clears the rest.
    for (std::size_t i = 0; i < N; ++i) rights[i] = (privileges & bits[i]) != 0;
    return true;
}

}  // namespace

// Lists the subordinates of object through one working context and one result buffer, reused for
// each reply until the iteration value comes back as NO_MORE_ITERATIONS; each name is paired with
// the kind of its base class.
TStringList ndsList(const std::string& context, const std::string& object) {
    TStringList list;
    auto listSubordinates = cells::NWDSList.get();
    auto objectCount = cells::NWDSGetObjectCount.get();
    auto objectName = cells::NWDSGetObjectName.get();
    if (!listSubordinates || !objectCount || !objectName) return list;
    // Starting from NO_MORE_ITERATIONS, the loop below runs again only while the client leaves
    // another value here.
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    // Declared once but zeroed before each name, so a class from the previous object never carries
    // over.
    unsigned char info[ndsrec::OBJECT_INFO_SIZE];
    Working working(context);
    // From here on the guard frees its buffers, and the context when it owns it, on every return.
    if (!working) return list;
    pBuf_T result = working.buffer();
    if (!result) return list;
    // The object listed stays the same for every reply; the names read back have a buffer of their own.
    const Text<ndsrec::OBJECT_NAME_SIZE> parent{object};
    do {
        // A failing reply ends the loop but keeps the names already listed from earlier replies.
        if (!record(listSubordinates(working.context(), parent, &iteration, result))) break;
        nuint32 count = 0;
        if (!record(objectCount(working.context(), result, &count))) break;
        for (nuint32 i = 0; i < count; ++i) {
            char name[ndsrec::DN_BUFFER_SIZE] = {};
            nuint32 attrs = 0;
            std::memset(info, 0, sizeof info);
            // A name the client cannot give is skipped without being recorded.
            if (objectName(working.context(), result, name, &attrs, info) != 0) continue;
            // _ndsClassToObjType upper-cases the class inside info in place before looking it up.
            list.addObject(nwbuf::get(name), _ndsClassToObjType(info));
        }
    } while (iteration != ndsrec::NO_MORE_ITERATIONS);
    return list;
}

// Adds four tokens in order: the attribute name CN, equals, the pattern, and end.
bool _ndsBuildSearchFilter(pFilter_Cursor_T cursor, const std::string& value) {
    auto addToken = cells::NWDSAddFilterToken.get();
    if (!addToken) return false;
    // The names that start with the text: the text, cut to fit the token, and a "*" after it.
    std::string pattern = value.substr(0, std::min(value.size(), SEARCH_TEXT_CHARS));
    // A value already ending in "*" gets no second one, and an empty value becomes "*" alone.
    if (pattern.empty() || pattern.back() != '*') pattern += '*';
    const Text<ndsrec::OBJECT_NAME_SIZE> text{pattern};
    // The && chain stops at the first failing token, leaving the cursor partly built; the caller
    // frees it.
    return record(addToken(cursor, ndsrec::FTOK_ANAME, "CN", SYN_CI_STRING)) &&
           record(addToken(cursor, ndsrec::FTOK_EQ, nullptr, 0)) &&
           record(addToken(cursor, ndsrec::FTOK_AVAL, text.data, SYN_CI_STRING)) &&
           record(addToken(cursor, ndsrec::FTOK_END, nullptr, 0));
}

// Searches the subtree under the working context, with "" as the base, for objects whose CN
// matches the pattern, and returns the first CN value of each in reply order, unsorted.
TStringList ndsSearch(const std::string& context, const std::string& value) {
    TStringList list;
    auto search = cells::NWDSSearch.get();
    auto allocFilter = cells::NWDSAllocFilter.get();
    auto putFilter = cells::NWDSPutFilter.get();
    auto initBuf = cells::NWDSInitBuf.get();
    auto putAttrName = cells::NWDSPutAttrName.get();
    auto objectCount = cells::NWDSGetObjectCount.get();
    auto objectName = cells::NWDSGetObjectName.get();
    auto getAttrName = cells::NWDSGetAttrName.get();
    if (!search || !allocFilter || !putFilter || !initBuf || !putAttrName || !objectCount || !objectName ||
        !getAttrName)
        return list;
    // adopt makes the handle the guard's, so it is freed on every return below.
    Working working = Working::adopt(ndsGetContextHandle());
    if (!working) return list;
    NWDSContextHandle& ctx = working.context();
    // An empty name keeps the handle's own context; a name that cannot be set ends with an empty
    // list.
    if (!context.empty() && !ndsSetContextName(ctx, context)) return list;
    pBuf_T names = working.buffer();
    pBuf_T filter = working.buffer();
    pBuf_T result = working.buffer();
    if (!names || !filter || !result) return list;
    // The names buffer asks for CN only, so each object's reply carries just its CN values.
    if (!record(initBuf(ctx, ndsrec::DSV_SEARCH, names)) || !record(putAttrName(ctx, names, "CN")) ||
        !record(initBuf(ctx, ndsrec::DSV_SEARCH_FILTER, filter)))
        return list;
    pFilter_Cursor_T cursor = nullptr;
    if (!record(allocFilter(&cursor))) return list;
    if (!_ndsBuildSearchFilter(cursor, value) || !record(putFilter(ctx, filter, cursor, nullptr))) {
        // A filter that was never put is still the caller's to free.
        if (auto freeFilter = cells::NWDSFreeFilter.get()) freeFilter(cursor, nullptr);
        return list;
    }
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    nint32 searched = 0;
    do {
        // DS_ATTRIBUTE_VALUES asks for the values themselves, which readText then reads.
        if (!record(search(ctx, "", ndsrec::DS_SEARCH_SUBTREE, 0, filter, ndsrec::DS_ATTRIBUTE_VALUES, 0, names,
                           &iteration, 0, &searched, result)))
            break;
        nuint32 count = 0;
        if (!record(objectCount(ctx, result, &count))) break;
        bool failed = false;
        // failed stops the attribute loop, this object loop and then the reply loop, since the
        // result buffer can no longer be read in step.
        for (nuint32 i = 0; i < count && !failed; ++i) {
            char name[ndsrec::DN_BUFFER_SIZE] = {};
            unsigned char info[ndsrec::OBJECT_INFO_SIZE] = {};
            nuint32 attrs = 0;
            // This break ends only the current reply's objects; failed stays false, so the next
            // reply is still requested.
            if (!record(objectName(ctx, result, name, &attrs, info))) break;
            std::string commonName;
            bool named = false;
            for (nuint32 a = 0; a < attrs && !failed; ++a) {
                char attrName[ndsrec::ATTR_NAME_SIZE] = {};
                nuint32 values = 0, syntax = 0;
                if (!record(getAttrName(ctx, result, attrName, &values, &syntax))) {
                    failed = true;
                    break;
                }
                // Every value is read, so that the next attribute starts where the client expects it.
                for (nuint32 v = 0; v < values; ++v) {
                    std::string text;
                    if (!readText(ctx, result, syntax, COMMON_NAME_SIZE, text)) {
                        failed = true;
                        break;
                    }
                    // The name is compared upper-cased, so "cn" matches too. Only the first value
                    // is kept, and later ones are still read.
                    if (!named && UpperCase(nwbuf::get(attrName)) == "CN") {
                        commonName = text;
                        named = true;
                    }
                }
            }
            // An object whose reply has no CN value is left out.
            if (named) list.add(commonName);
        }
        if (failed) break;
    } while (iteration != ndsrec::NO_MORE_ITERATIONS);
    return list;
}

// Reads the class as text and runs it through the listing's lookup by placing it where a listing
// record keeps its base class; dsoUnknown when the read fails.
TNWDSObjType ndsGetObjType(const std::string& context, const std::string& object) {
    std::string className;
    if (!ndsGetStringAttr(context, object, dsaClassName, className)) return dsoUnknown;
    unsigned char info[ndsrec::OBJECT_INFO_SIZE] = {};
    // The name is written into a zeroed record at OBJECT_INFO_BASE_CLASS, cut to that field's
    // size.
    nwbuf::put(reinterpret_cast<char*>(info + ndsrec::OBJECT_INFO_BASE_CLASS), ndsrec::OBJECT_INFO_BASE_CLASS_SIZE,
               className);
    return _ndsClassToObjType(info);
}

bool _ndsPutObjectClass(NWDSContextHandle context, pBuf_T buffer, const std::string& className) {
    auto putAttrName = cells::NWDSPutAttrName.get();
    auto putAttrVal = cells::NWDSPutAttrVal.get();
    // Both entry points are checked before either call; the name must be put before its value.
    return putAttrName && putAttrVal && record(putAttrName(context, buffer, "Object Class")) &&
           record(putAttrVal(context, buffer, SYN_CLASS_NAME, className.c_str()));
}

bool _ndsPutAttrValue(NWDSContextHandle context, pBuf_T buffer, TNWDSAttrType attr, const std::string& value) {
    auto putAttrName = cells::NWDSPutAttrName.get();
    auto putAttrVal = cells::NWDSPutAttrVal.get();
    // An attr outside the table gives an empty name and SYN_INTEGER.
    const std::string name = _ndsGetAttrName(attr);
    return putAttrName && putAttrVal && record(putAttrName(context, buffer, name.c_str())) &&
           record(putAttrVal(context, buffer, _ndsGetSynType(attr), value.c_str()));
}

// Builds an add-entry request with a class name and the attributes chosen for info.ObjType, adds
// info.Name in the working context for info.Context, and for dsoUser then generates the key pair
// from the password.
bool ndsCreateObject(const TNWDSObjectInfo& info) {
    auto initBuf = cells::NWDSInitBuf.get();
    auto addObject = cells::NWDSAddObject.get();
    auto keyPair = cells::NWDSGenerateObjectKeyPair.get();
    if (!initBuf || !addObject || !keyPair) return false;
    Working working(info.Context);
    if (!working) return false;
    const NWDSContextHandle ctx = working.context();
    pBuf_T request = working.buffer();
    if (!request || !quiet(initBuf(ctx, ndsrec::DSV_ADD_ENTRY, request))) return false;

    // value is a reference into info, which outlives every use of Put inside this function.
    struct Put {
        TNWDSAttrType attr;
        const std::string& value;
    };
    // Puts the class first, then each attribute in the order listed, stopping at the first
    // failure.
    auto fill = [&](const char* className, std::initializer_list<Put> puts) {
        if (!_ndsPutObjectClass(ctx, request, className)) return false;
        for (const Put& p : puts)
            if (!_ndsPutAttrValue(ctx, request, p.attr, p.value)) return false;
        return true;
    };
    bool filled = false;
    switch (info.ObjType) {
        case dsoAFPServer: filled = fill("AFP Server", {{dsaCommonName, info.CommonName}}); break;
        case dsoAlias: filled = fill("Alias", {{dsaAliasedObjName, info.AliasedObject}}); break;
        case dsoOrganization: filled = fill("Organization", {{dsaOrganization, info.Organization}}); break;
        case dsoOrganizationalRole: filled = fill("Organizational Role", {{dsaCommonName, info.CommonName}}); break;
        case dsoOrganizationalUnit:
            filled = fill("Organizational Unit", {{dsaOrganizationalUnit, info.OrganizationalUnit}});
            break;
        case dsoPrinter: filled = fill("Printer", {{dsaCommonName, info.CommonName}}); break;
        case dsoPrintServer: filled = fill("Print Server", {{dsaCommonName, info.CommonName}}); break;
        case dsoQueue:
            filled = fill("Queue", {{dsaCommonName, info.CommonName}, {dsaQueueDirectory, info.QueueDirectory}});
            break;
        // All these kinds are created with class "User" and the four name attributes; only dsoUser
        // goes on to the key pair.
        case dsoUser: case dsoServer: case dsoTree: case dsoFile: case dsoDirectory: case dsoQueueJob:
            filled = fill("User", {{dsaCommonName, info.CommonName},
                                   {dsaSurname, info.Surname},
                                   {dsaGivenName, info.GivenName},
                                   {dsaFullName, info.FullName}});
            break;
        // Any other kind, dsoGroup included, puts nothing into the directory and returns false.
        default: return false;
    }
    if (!filled) return false;
    const Text<ndsrec::OBJECT_NAME_SIZE> name{info.Name};
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    // The object is added before its key pair. A failing key pair returns false but leaves the
    // object in place, and its code is not recorded.
    if (!record(addObject(ctx, name, &iteration, 0, request))) return false;
    if (info.ObjType != dsoUser) return true;
    // The password is upper-cased and cut to PASSWORD_SIZE.
    const Text<ndsrec::PASSWORD_SIZE> password{UpperCase(info.Password)};
    return keyPair(ctx, name, password, 0) == 0;
}

bool ndsRemoveObject(const std::string& context, const std::string& object) {
    auto remove = cells::NWDSRemoveObject.get();
    if (!remove) return false;
    Working working(context);
    if (!working) return false;
    // The object name is cut to OBJECT_NAME_SIZE and resolved in the working context for context.
    return record(remove(working.context(), Text<ndsrec::OBJECT_NAME_SIZE>(object)));
}

// The member's Group Membership gains the group first, then the group's Member gains the object.
// The second write runs only if the first succeeds, so a failure there leaves the first side
// changed.
bool ndsAddObjToGroup(const std::string& object, const std::string& group) {
    // The round trip through Text cuts each name to LONG_NAME_SIZE, so both sides write the same
    // cut names, with an empty context name.
    const std::string member = nwbuf::get(Text<ndsrec::LONG_NAME_SIZE>(object).data);
    const std::string holder = nwbuf::get(Text<ndsrec::LONG_NAME_SIZE>(group).data);
    return ndsAddToMultiAttr("", member, dsaGroupMembership, holder.c_str()) &&
           ndsAddToMultiAttr("", holder, dsaMember, member.c_str());
}

bool ndsRemoveObjFromGroup(const std::string& object, const std::string& group) {
    const std::string member = nwbuf::get(Text<ndsrec::LONG_NAME_SIZE>(object).data);
    const std::string holder = nwbuf::get(Text<ndsrec::LONG_NAME_SIZE>(group).data);
    // Removes in the same order as adding, with the same effect of a failure in the second step.
    return ndsRemoveFromMultiAttr("", member, dsaGroupMembership, holder.c_str()) &&
           ndsRemoveFromMultiAttr("", holder, dsaMember, member.c_str());
}

TStringList ndsGetMyGroups(const std::string& context, const std::string& object) {
    // Each name is tagged dsoGroup without asking the directory.
    return namesOf(context, object, dsaGroupMembership, dsoGroup);
}

TStringList ndsGetGroupMembers(const std::string& context, const std::string& group) {
    // Each member is tagged dsoUser, whatever its class.
    return namesOf(context, group, dsaMember, dsoUser);
}

bool ndsAddSecurityEquals(const std::string& context, const std::string& object, const std::string& equalTo) {
    auto add = cells::NWDSAddSecurityEquiv.get();
    if (!add) return false;
    Working working(context);
    if (!working) return false;
    // Both names are cut to OBJECT_NAME_SIZE here.
    return record(add(working.context(), Text<ndsrec::OBJECT_NAME_SIZE>(object),
                      Text<ndsrec::OBJECT_NAME_SIZE>(equalTo)));
}

bool ndsRemoveSecurityEquals(const std::string& context, const std::string& object, const std::string& equalTo) {
    auto remove = cells::NWDSRemSecurityEquiv.get();
    if (!remove) return false;
    Working working(context);
    if (!working) return false;
    // Removal cuts both names to LONG_NAME_SIZE.
    return record(remove(working.context(), Text<ndsrec::LONG_NAME_SIZE>(object),
                         Text<ndsrec::LONG_NAME_SIZE>(equalTo)));
}

bool ndsGetAttrRights(const std::string& subject, const std::string& object, TNWDSRights& rights) {
    // Five flags in TNWDSRights order, skipping 0x10; for example, privileges 0x21 sets rights[0]
    // and rights[4]. The array's length must match TNWDSRights for the template to deduce N.
    static constexpr nuint32 BITS[] = {0x01, 0x02, 0x04, 0x08, 0x20};
    return effectiveRights(subject, object, ndsrec::ALL_ATTRIBUTE_RIGHTS, BITS, rights);
}

bool ndsGetEntryRights(const std::string& subject, const std::string& object, TNWDSRights& rights) {
    // Five consecutive bits, 0x01 through 0x10, one per entry right.
    static constexpr nuint32 BITS[] = {0x01, 0x02, 0x04, 0x08, 0x10};
    return effectiveRights(subject, object, ndsrec::ENTRY_RIGHTS, BITS, rights);
}

bool ndsGetSMSRights(const std::string& subject, const std::string& object, TNWDSSMSRights& rights) {
    // Six consecutive bits, 0x01 through 0x20, so TNWDSSMSRights must hold six flags.
    static constexpr nuint32 BITS[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};
    return effectiveRights(subject, object, ndsrec::SMS_RIGHTS, BITS, rights);
}

}  // namespace Nwnds
