// The directory functions that work on objects as wholes: listing a container, adding and removing objects
// and their key pairs, searching a subtree through a filter, security equivalence and effective rights.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "calls/api.h"
#include "calls/common.h"
#include "calls/nds_common.h"
#include "model/nds.h"
#include "model/nds_objects.h"
#include "model/nds_values.h"

// A filter as the client builds it: the tokens added so far, their values copied, and the caller's own value
// pointers, handed back to its free routine when the filter is put or freed.
struct Filter_Cursor_T {
    // The filter's tokens in the order they were added. Names carry their text, and an AVAL token
    // carries its value in stored form, so matching compares it with stored values in the same
    // form.
    std::vector<Buf_T::Token> tokens;
    // Runs parallel to tokens, one entry per added token, and may be null. release hands each
    // non-null pointer to the free routine together with the syntax of the token at the same
    // index.
    std::vector<const void*> given;
};

namespace emu::impl {

namespace {

using namespace ndscall;

// The filters this process has allocated and not yet put or freed.
std::map<const Filter_Cursor_T*, std::unique_ptr<Filter_Cursor_T>>& filters() {
    // Owns every live cursor, keyed by the raw pointer the client holds. A handle is checked by
    // looking it up here, and erasing its entry destroys the cursor.
    static std::map<const Filter_Cursor_T*, std::unique_ptr<Filter_Cursor_T>> live;
    return live;
}

// Only for these syntaxes is an empty stored text dropped as "no value". For the others, an empty
// text is kept as a value.
bool textSyntax(nuint32 syntax) { return !isNumberSyntax(syntax) && syntax != 7 && syntax != 15; }

// The attribute values of a new object by attribute, in the form they are kept; an empty text is no value.
NWDSCCODE newValues(const Buf_T& request, std::string& objectClass,
                    std::vector<std::pair<std::string, std::vector<std::string>>>& values) {
    // Items naming the same attribute, compared ignoring case, are merged into one list. A hidden
    // attribute anywhere fails the whole request with NO_ACCESS before anything is stored.
    for (const Buf_T::Item& item : request.items) {
        if (equalsIgnoreCase(item.attribute, "Object Class")) {
            // The class comes from the first Object Class item that has values, and only its first
            // value counts. Items for it are never added to values.
            if (!item.values.empty() && objectClass.empty()) objectClass = item.values.front().text;
            continue;
        }
        if (isHidden(item.attribute)) return ndserr::NO_ACCESS;
        const nuint32 syntax = nds::syntaxOf(item.attribute);
        auto at = std::find_if(values.begin(), values.end(),
                               [&](const auto& v) { return equalsIgnoreCase(v.first, item.attribute); });
        // A new attribute is appended, so request order is kept. It gets an entry even if every
        // value is later dropped, and NWDSAddObject skips empty lists.
        if (at == values.end()) at = values.insert(values.end(), {item.attribute, {}});
        for (const nds::Value& v : item.values) {
            std::string text = storedText(syntax, v);
            if (text.empty() && textSyntax(syntax)) continue;
            // Duplicates are found by exact string comparison of stored texts, across every item
            // for the attribute. For example, two items each giving "x" for the same attribute
            // return DUPLICATE_VALUE.
            if (std::find(at->second.begin(), at->second.end(), text) != at->second.end()) return ndserr::DUPLICATE_VALUE;
            at->second.push_back(std::move(text));
        }
    }
    return 0;
}

// The attribute that holds the other side of each link between two objects.
constexpr std::pair<const char*, const char*> LINKS[] = {
    {"Group Membership", "Member"},
    {"Member", "Group Membership"},
    {"Security Equals", "Equivalent To Me"},
    {"Equivalent To Me", "Security Equals"},
};

// Takes every value naming target out of an object's attribute; true when one was there.
bool unlink(const Entry& holder, const char* attribute, const std::string& targetKey) {
    // Reads all values, drops those whose trustee key equals targetKey, and writes the rest back.
    std::vector<std::string> values = nds::texts(store(), holder, attribute);
    const auto end = std::remove_if(values.begin(), values.end(),
                                    [&](const std::string& v) { return nds::trusteeKey(v) == targetKey; });
    // Nothing matched, so nothing is written. NWDSRemSecurityEquiv turns this false into
    // NO_SUCH_VALUE.
    if (end == values.end()) return false;
    values.erase(end, values.end());
    nds::setTexts(store(), holder, attribute, values);
    return true;
}

// The object a kept name value points at, if it is still there.
std::optional<Entry> linked(const std::string& tree, const std::string& text) {
    Dn dn;
    // A kept name is resolved as a full name by prefixing "." with no context. A name that no
    // longer resolves, or an object that is gone, gives nullopt, and removal then skips it.
    if (nds::resolve("." + text, {}, dn) != 0) return std::nullopt;
    return nds::find(store(), tree, dn);
}

// Where a listing or search continues: from the start for a new one, else from the iteration behind the
// handle, which is then spent; INVALID_ITERATION for a handle that is not the client's or is another one's.
NWDSCCODE resumeAt(const nint32* handle, const std::string& key, nds::Iteration& at) {
    // A fresh iteration with count 0 and no position. A null handle or NO_MORE_ITERATIONS starts
    // from the beginning.
    at = nds::Iteration{key, 0, {}};
    if (!handle || *handle == ndsrec::NO_MORE_ITERATIONS) return 0;
    nds::Iteration* it = Client::get().iteration(*handle);
    // The key holds the operation and its base, for example "list:" plus the container's key. A
    // handle from another container, scope or call is therefore refused.
    if (!it || it->key != key) return ndserr::INVALID_ITERATION;
    at = *it;
    // The handle is spent at once. The caller issues a new one only if more remains, so each
    // handle serves exactly one continuation.
    Client::get().endIteration(*handle);
    return 0;
}

// ---- filters

// '*' stands for any run of characters; everything else, '?' too, compares ignoring case.
bool glob(std::string_view pattern, std::string_view text) {
    // With question false, '?' is an ordinary character rather than a wildcard.
    return matchWild(pattern, text, {.question = false, .ignoreCase = true});
}

// Walks a filter's tokens: for an object, whether it matches; without one, whether the tokens make a filter.
class FilterWalk {
public:
    // With a null entry, every comparison yields false but the grammar is still walked.
    // NWDSPutFilter uses this to check a filter's syntax.
    FilterWalk(const std::vector<Buf_T::Token>& tokens, const Entry* entry) : t_(tokens), entry_(entry) {}

    // False when the tokens are no filter ending in FTOK_END.
    bool run(bool& matched) {
        // For tokens ANAME EQ AVAL END, the parse stops with i_ at 3 and size 4, so it passes. Any
        // token left between the expression and a final END fails.
        matched = expr();
        return ok_ && i_ + 1 == t_.size() && t_[i_].kind == ndsrec::FTOK_END;
    }

private:
    // Past the end this reports FTOK_END, so a list lacking END still parses. run rejects it
    // afterwards through the i_ + 1 == size test.
    nuint16 peek() const { return i_ < t_.size() ? t_[i_].kind : ndsrec::FTOK_END; }
    const Buf_T::Token* take(nuint16 kind) {
        // The bounds test is needed because peek reports FTOK_END past the end. Without it,
        // take(FTOK_END) could index beyond the vector.
        if (peek() != kind || i_ >= t_.size()) {
            ok_ = false;
            return nullptr;
        }
        return &t_[i_++];
    }
    // Grammar: expr is term {OR term}, and term is factor {AND factor}, so AND binds tighter than
    // OR.
    bool expr() {
        bool v = term();
        while (ok_ && peek() == ndsrec::FTOK_OR) {
            ++i_;
            // The right side is always evaluated before combining. Its tokens are therefore
            // consumed even when v already decides the result, and the walk stays in step.
            const bool w = term();
            v = v || w;
        }
        return v;
    }
    bool term() {
        bool v = factor();
        while (ok_ && peek() == ndsrec::FTOK_AND) {
            ++i_;
            const bool w = factor();
            v = v && w;
        }
        return v;
    }
    bool factor() {
        switch (peek()) {
            // NOT applies to a single factor, recursively, so NOT NOT x is x.
            case ndsrec::FTOK_NOT: ++i_; return !factor();
            case ndsrec::FTOK_LPAREN: {
                ++i_;
                const bool v = expr();
                // A missing RPAREN clears ok_ through take, which makes run fail.
                take(ndsrec::FTOK_RPAREN);
                return v;
            }
            case ndsrec::FTOK_ANAME: {
                // Form: ANAME, then one of EQ, GE, LE or APPROX, then AVAL. Any other operator
                // marks the filter invalid.
                const Buf_T::Token* name = take(ndsrec::FTOK_ANAME);
                const nuint16 op = peek();
                if (op != ndsrec::FTOK_EQ && op != ndsrec::FTOK_GE && op != ndsrec::FTOK_LE &&
                    op != ndsrec::FTOK_APPROX) {
                    ok_ = false;
                    return false;
                }
                ++i_;
                const Buf_T::Token* value = take(ndsrec::FTOK_AVAL);
                // ok_ is tested first because take returns null when the AVAL is missing.
                return ok_ && compare(name->value, op, *value);
            }
            case ndsrec::FTOK_PRESENT: {
                ++i_;
                const Buf_T::Token* name = take(ndsrec::FTOK_ANAME);
                // True when the object has at least one value of the attribute.
                return ok_ && entry_ && !nds::searchTexts(store(), *entry_, name->value).empty();
            }
            case ndsrec::FTOK_BASECLS: {
                // BASECLS and RDN carry their value in the same token. Class names compare
                // ignoring case.
                const Buf_T::Token& value = t_[i_++];
                return entry_ && equalsIgnoreCase(entry_->objectClass, value.value);
            }
            case ndsrec::FTOK_RDN: {
                const Buf_T::Token& value = t_[i_++];
                // dn.front() is the leaf part. The pattern "J*" matches a leaf value "jsmith"
                // because case is ignored.
                return entry_ && !entry_->dn.empty() && glob(value.value, entry_->dn.front().value);
            }
            default: ok_ = false; return false;
        }
    }
    // True as soon as any one value of the attribute satisfies the operator. An object without
    // values of it never matches.
    bool compare(const std::string& attribute, nuint16 op, const Buf_T::Token& value) const {
        if (!entry_) return false;
        const nuint32 syntax = nds::syntaxOf(attribute);
        for (const std::string& text : nds::searchTexts(store(), *entry_, attribute)) {
            // Both sides are parsed by the syntax, and a value that fails to parse is skipped.
            // Numbers compare as signed 32-bit, and EQ and APPROX both mean equality.
            if (isNumberSyntax(syntax)) {
                const auto have = nds::parseValue(syntax, text);
                const auto want = nds::parseValue(syntax, value.value);
                if (!have || !want) continue;
                const auto a = static_cast<std::int32_t>(have->number), b = static_cast<std::int32_t>(want->number);
                if (op == ndsrec::FTOK_GE ? a >= b : op == ndsrec::FTOK_LE ? a <= b : a == b) return true;
            } else if (op == ndsrec::FTOK_GE || op == ndsrec::FTOK_LE) {
                const int c = upper(text).compare(upper(value.value));
                if (op == ndsrec::FTOK_GE ? c >= 0 : c <= 0) return true;
            } else if (glob(value.value, text)) {
                return true;
            }
        }
        return false;
    }

    // A reference: the token vector must outlive the walk.
    const std::vector<Buf_T::Token>& t_;
    const Entry* entry_;
    std::size_t i_ = 0;
    // Once cleared it stays cleared, and each loop stops at the next check.
    bool ok_ = true;
};

// Calls the free routine once per non-null given pointer, then erases the map entry. That erase
// destroys the cursor, so cur must not be used after this call.
void release(Filter_Cursor_T* cur, NWDSFreeFilterValue freeVal) {
    if (freeVal)
        for (std::size_t i = 0; i < cur->tokens.size(); ++i)
            if (cur->given[i]) freeVal(cur->tokens[i].syntax, const_cast<void*>(cur->given[i]));
    filters().erase(cur);
}

}  // namespace

// ---- listing

NWDSCCODE NWDSList(NWDSContextHandle context, const char* objectName, nint32* iterationHandle,
                   pBuf_T subordinates) {
    if (!subordinates || !Client::get().owns(subordinates)) return ndserr::INVALID_HANDLE;
    Dn dn;
    if (const NWDSCCODE c = resolveIn(context, objectName, dn)) return c;
    const auto tree = nds::workingTree(store());
    if (!tree) return ndserr::NO_REFERRALS;
    // An empty name lists the tree's top. Otherwise the name is replaced by its stored form, so
    // the iteration key is the same however the caller typed the name.
    if (!dn.empty()) {
        auto f = nds::find(store(), *tree, dn);
        if (!f) return ndserr::NO_SUCH_ENTRY;
        dn = f->dn;
    }
    nds::Iteration at;
    if (const NWDSCCODE c = resumeAt(iterationHandle, "list:" + nds::key(dn), at)) return c;
    subordinates->clearReply();
    subordinates->holds = Buf_T::Holds::LIST_REPLY;
    const std::size_t limit = replyLimit(*subordinates);
    const bool typeless = typelessIn(context);
    // The names are read a page at a time from where the last reply ended, so that each reply costs what it
    // carries, however large the container.
    constexpr std::size_t PAGE = 64;
    bool more = false;
    for (bool full = false; !full;) {
        // Asking for PAGE + 1 shows whether names exist beyond this page without a separate count.
        const std::vector<Entry> page = nds::children(store(), *tree, dn, at.after, PAGE + 1);
        for (std::size_t i = 0; i < page.size() && i < PAGE; ++i) {
            const Entry& e = page[i];
            const std::string name = nds::format(Dn{e.dn.front()}, typeless);
            const std::size_t cost = name.size() + 1 + ndsrec::OBJECT_INFO_SIZE;
            // The first name always goes in, even when it alone exceeds the limit, so a listing
            // always moves on.
            if (subordinates->used + cost > limit && !subordinates->entries.empty()) {
                full = more = true;
                break;
            }
            subordinates->used += static_cast<nuint32>(cost);
            subordinates->entries.push_back(
                {name, e.objectClass, static_cast<nuint32>(nds::childCount(store(), e)), 0, {}});
            // The position advances only past names actually put in the reply, so the next call
            // starts with the first name that did not fit.
            at.after = nds::key(e.dn);
        }
        // A page of PAGE or fewer means the container is exhausted. With 150 children that all
        // fit, pages of 65, 65 and 22 are fetched, all 150 names are returned, and no handle is
        // issued.
        if (page.size() <= PAGE) full = true;
    }
    if (iterationHandle)
        *iterationHandle = more ? Client::get().startIteration(at) : ndsrec::NO_MORE_ITERATIONS;
    return 0;
}


// ---- adding and removing

NWDSCCODE NWDSAddObject(NWDSContextHandle context, const char* objectName, nint32* iterationHandle, nuint8,
                        pBuf_T objectInfo) {
    if (!objectInfo || !Client::get().owns(objectInfo)) return ndserr::INVALID_HANDLE;
    // The buffer must be a request built for DSV_ADD_ENTRY.
    if (objectInfo->holds != Buf_T::Holds::REQUEST || objectInfo->verb != ndsrec::DSV_ADD_ENTRY)
        return ndserr::BAD_VERB;
    Dn dn;
    if (const NWDSCCODE c = resolveIn(context, objectName, dn)) return c;
    const auto tree = nds::workingTree(store());
    if (!tree) return ndserr::NO_REFERRALS;
    // The tree's top itself cannot be added.
    if (dn.empty()) return ndserr::INVALID_DS_NAME;
    // The directory finds objects by their name without types, so that name may be held only once.
    Dn bare = dn;
    // Types are cleared on a copy, so "CN=x.O=y" and "x.y" find the same object.
    for (nds::Rdn& part : bare) part.type.clear();
    if (nds::find(store(), *tree, bare)) return ndserr::ENTRY_ALREADY_EXISTS;
    Dn parentDn = nds::parent(dn);
    std::optional<Entry> parentEntry;
    // An object directly under the top has no parent entry. Otherwise the parent must exist, and
    // its stored name is used.
    if (!parentDn.empty()) {
        parentEntry = nds::find(store(), *tree, parentDn);
        if (!parentEntry) return ndserr::NO_SUCH_ENTRY;
        parentDn = parentEntry->dn;
    }
    std::string objectClass;
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    if (const NWDSCCODE c = newValues(*objectInfo, objectClass, values)) return c;
    if (objectClass.empty()) return ndserr::MISSING_MANDATORY;
    nds::Rdn leaf = dn.front();
    // Without a type, the leaf takes the default type. An Organizational Unit then becomes OU and
    // an Organization becomes O, whatever the default gave.
    if (leaf.type.empty()) {
        // A name without types takes the type the class names its objects by.
        Dn typed = dn;
        nds::defaultTypes(typed);
        leaf.type = typed.front().type;
        if (equalsIgnoreCase(objectClass, "Organizational Unit")) leaf.type = "OU";
        else if (equalsIgnoreCase(objectClass, "Organization")) leaf.type = "O";
    }
    // The kept name is the typed leaf followed by the parent's stored parts, leaf first.
    Dn kept{leaf};
    kept.insert(kept.end(), parentDn.begin(), parentDn.end());
    // The new object is checked against its class, parent and values before anything is stored. On
    // failure, nothing is added.
    if (const NWDSCCODE c = nds::checkNewObject(objectClass, kept, parentEntry, values)) return c;
    nds::add(store(), *tree, kept, nds::schemaClassName(objectClass));
    const Entry added = *nds::find(store(), *tree, kept);
    for (const auto& [attribute, texts] : values)
        if (!texts.empty()) nds::setTexts(store(), added, attribute, texts);
    // Adding never continues, so the handle is always closed.
    if (iterationHandle) *iterationHandle = ndsrec::NO_MORE_ITERATIONS;
    return 0;
}

NWDSCCODE NWDSRemoveObject(NWDSContextHandle context, const char* objectName) {
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    // Only a leaf may be removed. Its children would otherwise be orphaned.
    if (nds::childCount(store(), found) > 0) return ndserr::ENTRY_IS_NOT_LEAF;
    // The objects it was linked with forget it too: no group keeps a member that is gone.
    const std::string gone = nds::key(found.dn);
    for (const auto& [mine, theirs] : LINKS)
        for (const std::string& text : nds::texts(store(), found, mine))
            if (const auto other = linked(found.tree, text)) unlink(*other, theirs, gone);
    // Streams are dropped while the entry still exists, because they are found through it.
    nds::dropStreams(detail::network(), found);
    nds::remove(store(), found);
    return 0;
}

NWDSCCODE NWDSGenerateObjectKeyPair(NWDSContextHandle context, const char* objectName, const char* objectPassword,
                                    nuint32) {
    Entry found;
    if (const NWDSCCODE c = lookup(context, objectName, found)) return c;
    if (!objectPassword) return ndserr::NULL_POINTER;
    // Only the password's secret text is stored. The trailing flags argument is not used.
    nds::setPassword(store(), found, secretText(objectPassword));
    return 0;
}

// ---- searching

NWDSCCODE NWDSAllocFilter(pFilter_Cursor_T* cur) {
    if (!cur) return ndserr::NULL_POINTER;
    auto made = std::make_unique<Filter_Cursor_T>();
    *cur = made.get();
    // The client holds made.get(), and that pointer is also the key every other filter call
    // checks.
    filters().emplace(made.get(), std::move(made));
    return 0;
}

NWDSCCODE NWDSAddFilterToken(pFilter_Cursor_T cur, nuint16 tok, const void* val, nuint32 syntax) {
    if (!cur || !filters().count(cur)) return ndserr::INVALID_HANDLE;
    // Once END has been added, the filter is closed to further tokens.
    if (!cur->tokens.empty() && cur->tokens.back().kind == ndsrec::FTOK_END) return ndserr::INVALID_REQUEST;
    Buf_T::Token token{tok, {}, syntax};
    switch (tok) {
        case ndsrec::FTOK_END: case ndsrec::FTOK_OR: case ndsrec::FTOK_AND: case ndsrec::FTOK_NOT:
        case ndsrec::FTOK_LPAREN: case ndsrec::FTOK_RPAREN: case ndsrec::FTOK_EQ: case ndsrec::FTOK_GE:
        case ndsrec::FTOK_LE: case ndsrec::FTOK_APPROX: case ndsrec::FTOK_PRESENT: break;
        case ndsrec::FTOK_ANAME: case ndsrec::FTOK_BASECLS: case ndsrec::FTOK_RDN: {
            if (!val) return ndserr::NULL_POINTER;
            const char* text = static_cast<const char*>(val);
            // Name tokens are copied up to kNameOut characters, so an unterminated string is not
            // read further.
            token.value = std::string(text, ::strnlen(text, kNameOut));
            break;
        }
        case ndsrec::FTOK_AVAL: {
            const auto value = nds::fromClient(syntax, val);
            // A null value gives NULL_POINTER. A value the syntax cannot convert gives
            // INVALID_ATTR_SYNTAX.
            if (!value) return val ? ndserr::INVALID_ATTR_SYNTAX : ndserr::NULL_POINTER;
            token.value = storedText(syntax, *value);
            break;
        }
        default: return ndserr::INVALID_REQUEST;
    }
    cur->tokens.push_back(std::move(token));
    // The value pointer is stored for every token, operators too, so given stays index-aligned
    // with tokens.
    cur->given.push_back(val);
    return 0;
}

NWDSCCODE NWDSPutFilter(NWDSContextHandle context, pBuf_T buffer, pFilter_Cursor_T cur, NWDSFreeFilterValue freeVal) {
    if (!Client::get().context(context)) return ndserr::BAD_CONTEXT;
    if (!cur || !filters().count(cur)) return ndserr::INVALID_HANDLE;
    if (!buffer || !Client::get().owns(buffer)) return ndserr::INVALID_HANDLE;
    if (buffer->holds != Buf_T::Holds::REQUEST || buffer->verb != ndsrec::DSV_SEARCH_FILTER) return ndserr::BAD_VERB;
    bool matched = false;
    // Only the grammar is checked here. An invalid filter returns before release, so the cursor
    // stays live and can still be freed.
    if (!FilterWalk(cur->tokens, nullptr).run(matched)) return ndserr::INVALID_REQUEST;
    // The buffer gets its own copy of the tokens, because release destroys the cursor next.
    buffer->filter = cur->tokens;
    // The filter now lives in the buffer; the cursor is gone, as the client frees it here.
    release(cur, freeVal);
    return 0;
}

NWDSCCODE NWDSFreeFilter(pFilter_Cursor_T cur, NWDSFreeFilterValue freeVal) {
    if (!cur || !filters().count(cur)) return ndserr::INVALID_HANDLE;
    release(cur, freeVal);
    return 0;
}

NWDSCCODE NWDSSearch(NWDSContextHandle context, const char* baseObjectName, nint32 scope, nuint8, pBuf_T filter,
                     nuint32 infoType, nuint8 allAttrs, pBuf_T attrNames, nint32* iterationHandle,
                     nint32 countObjectsToSearch, nint32* countObjectsSearched, pBuf_T objectInfo) {
    if (!objectInfo || !Client::get().owns(objectInfo)) return ndserr::INVALID_HANDLE;
    if (!filter || !Client::get().owns(filter)) return ndserr::INVALID_HANDLE;
    // An empty filter means no filter was put into this buffer.
    if (filter->holds != Buf_T::Holds::REQUEST || filter->verb != ndsrec::DSV_SEARCH_FILTER || filter->filter.empty())
        return ndserr::BAD_VERB;
    // The names buffer is needed only when not all attributes are wanted.
    if (!allAttrs) {
        if (!attrNames || !Client::get().owns(attrNames)) return ndserr::INVALID_HANDLE;
        if (attrNames->holds != Buf_T::Holds::REQUEST || attrNames->verb != ndsrec::DSV_SEARCH) return ndserr::BAD_VERB;
    }
    if (scope < ndsrec::DS_SEARCH_ENTRY || scope > ndsrec::DS_SEARCH_SUBTREE) return ndserr::INVALID_REQUEST;
    Dn base;
    if (const NWDSCCODE c = resolveIn(context, baseObjectName, base)) return c;
    const auto tree = nds::workingTree(store());
    if (!tree) return ndserr::NO_REFERRALS;
    if (!base.empty()) {
        const auto f = nds::find(store(), *tree, base);
        if (!f) return ndserr::NO_SUCH_ENTRY;
        base = f->dn;
    }
    nds::Iteration at;
    // The key includes the scope, so a handle from a subtree search cannot continue an entry
    // search of the same base.
    if (const NWDSCCODE c = resumeAt(iterationHandle, "search:" + std::to_string(scope) + ":" + nds::key(base), at))
        return c;
    objectInfo->clearReply();
    objectInfo->holds = Buf_T::Holds::SEARCH_REPLY;
    const std::size_t limit = replyLimit(*objectInfo);
    // The count continues from earlier calls, so countObjectsToSearch limits the whole search, not
    // each reply.
    std::size_t searched = at.next;

    // The attributes each object found carries, and the form its values take.
    auto describe = [&](const Entry& e, Buf_T::Entry& out) {
        std::vector<std::string> wanted;
        if (allAttrs) {
            // With all attributes, Object Class comes first, then every attribute the object
            // holds.
            wanted.push_back("Object Class");
            for (std::string& name : nds::attributeNames(store(), e)) wanted.push_back(std::move(name));
        } else {
            for (const Buf_T::Item& item : attrNames->items) wanted.push_back(item.attribute);
        }
        std::size_t cost = 0;
        for (const std::string& name : wanted) {
            if (isHidden(name)) continue;
            Buf_T::Attribute attr{name, nds::syntaxOf(name), {}};
            for (const std::string& text : nds::searchTexts(store(), e, name))
                if (auto v = nds::parseValue(attr.syntax, text)) {
                    // Each value is counted at its client size plus 4, even when only names are
                    // returned.
                    cost += nds::clientSize(attr.syntax, *v) + 4;
                    if (infoType == ndsrec::DS_ATTRIBUTE_VALUES) attr.values.push_back(std::move(*v));
                }
            if (cost == 0 && attr.values.empty()) continue;
            // Each attribute carried adds its name plus 9.
            cost += name.size() + 9;
            out.attributes.push_back(std::move(attr));
        }
        return cost;
    };

    // Objects are examined in key order from where the last reply ended, a page at a time, so that a reply
    // costs what it looks at.
    constexpr std::size_t PAGE = 64;
    bool more = false, limited = false;
    for (;;) {
        std::vector<Entry> page;
        std::string last = at.after;
        if (scope == ndsrec::DS_SEARCH_SUBORDINATES) {
            // Subordinates come PAGE children at a time after the last key, and last becomes the
            // last child fetched.
            page = nds::children(store(), *tree, base, at.after, PAGE);
            if (!page.empty()) last = nds::key(page.back().dn);
        } else if (scope == ndsrec::DS_SEARCH_ENTRY) {
            // Entry scope examines the base once, on the first call only, and a search based at
            // the top finds nothing.
            if (at.next == 0 && !base.empty()) page.push_back(*nds::find(store(), *tree, base));
        } else {
            // last is set to the last key the subtree walk reached, which may lie past the last
            // object returned.
            page = nds::subtree(store(), *tree, base, true, at.after, PAGE, last);
        }
        for (const Entry& e : page) {
            // A positive count caps the objects examined. Zero or a negative count means no cap.
            if (countObjectsToSearch > 0 && searched >= static_cast<std::size_t>(countObjectsToSearch)) {
                limited = true;
                break;
            }
            bool matched = false;
            // The result of run is ignored because the filter's grammar was checked when it was
            // put.
            FilterWalk(filter->filter, &e).run(matched);
            if (matched) {
                Buf_T::Entry found{nameFor(context, e.dn), e.objectClass,
                                   static_cast<nuint32>(nds::childCount(store(), e)), 0, {}};
                const std::size_t cost = found.name.size() + 1 + ndsrec::OBJECT_INFO_SIZE + describe(e, found);
                // Each reply carries at least one object, so a search always moves on.
                if (objectInfo->used + cost > limit && !objectInfo->entries.empty()) {
                    more = true;
                    break;
                }
                objectInfo->used += static_cast<nuint32>(cost);
                objectInfo->entries.push_back(std::move(found));
            }
            // Every examined object counts, matched or not. An object that did not fit leaves the
            // loop before this, so the next call examines it again.
            ++searched;
            at.after = nds::key(e.dn);
        }
        if (more || limited || scope == ndsrec::DS_SEARCH_ENTRY) break;
        // Names passed over without being examined (outside the subtree) move the walk on as well.
        if (last == at.after && page.empty()) break;
        at.after = last;
        // A short page of children means the container is exhausted.
        if (scope == ndsrec::DS_SEARCH_SUBORDINATES && page.size() < PAGE) break;
    }
    at.next = searched;
    if (countObjectsSearched) *countObjectsSearched = static_cast<nint32>(searched);
    // A handle is issued only when the reply filled. A search stopped by the count limit reports
    // the count but cannot be continued.
    if (iterationHandle) *iterationHandle = more ? Client::get().startIteration(at) : ndsrec::NO_MORE_ITERATIONS;
    return 0;
}

// ---- security equivalence and rights

NWDSCCODE NWDSAddSecurityEquiv(NWDSContextHandle context, const char* equalFrom, const char* equalTo) {
    Entry from, to;
    if (const NWDSCCODE c = lookup(context, equalFrom, from)) return c;
    if (const NWDSCCODE c = lookup(context, equalTo, to)) return c;
    const std::string toKey = nds::key(to.dn);
    std::vector<std::string> equals = nds::texts(store(), from, "Security Equals");
    // The check compares trustee keys, so the same object given in another name form is still a
    // duplicate.
    for (const std::string& v : equals)
        if (nds::trusteeKey(v) == toKey) return ndserr::DUPLICATE_VALUE;
    // The stored value is the typed full name.
    equals.push_back(nds::format(to.dn, false));
    nds::setTexts(store(), from, "Security Equals", equals);
    std::vector<std::string> back = nds::texts(store(), to, "Equivalent To Me");
    const std::string fromKey = nds::key(from.dn);
    // The back link is added only if missing. An existing one-sided Equivalent To Me value
    // therefore causes no error.
    if (std::none_of(back.begin(), back.end(), [&](const std::string& v) { return nds::trusteeKey(v) == fromKey; })) {
        back.push_back(nds::format(from.dn, false));
        nds::setTexts(store(), to, "Equivalent To Me", back);
    }
    return 0;
}

NWDSCCODE NWDSRemSecurityEquiv(NWDSContextHandle context, const char* equalFrom, const char* equalTo) {
    Entry from, to;
    if (const NWDSCCODE c = lookup(context, equalFrom, from)) return c;
    if (const NWDSCCODE c = lookup(context, equalTo, to)) return c;
    // The forward link must exist. The back link is then removed whether present or not.
    if (!unlink(from, "Security Equals", nds::key(to.dn))) return ndserr::NO_SUCH_VALUE;
    unlink(to, "Equivalent To Me", nds::key(from.dn));
    return 0;
}

NWDSCCODE NWDSGetEffectiveRights(NWDSContextHandle context, const char* subjectName, const char* objectName,
                                 const char* attrName, nuint32* privileges) {
    if (!attrName || !privileges) return ndserr::NULL_POINTER;
    Entry subject, object;
    if (const NWDSCCODE c = lookup(context, subjectName, subject)) return c;
    if (const NWDSCCODE c = lookup(context, objectName, object)) return c;
    // Reading at most one character past the limit shows an overlong name without scanning all of
    // it.
    const std::string attribute(attrName, ::strnlen(attrName, ndsrec::MAX_ATTR_NAME_CHARS + 1));
    if (attribute.empty() || attribute.size() > ndsrec::MAX_ATTR_NAME_CHARS) return ndserr::ATTR_NAME_TOO_LONG;
    const std::string wanted = nds::protectedKey(attribute);
    // Bracketed keys are accepted only for the entry, all-attributes and SMS rights names. Any
    // other bracketed name gives NO_SUCH_ATTRIBUTE.
    if (wanted.front() == '[' && wanted != nds::protectedKey(ndsrec::ENTRY_RIGHTS) &&
        wanted != nds::protectedKey(ndsrec::ALL_ATTRIBUTE_RIGHTS) && wanted != nds::protectedKey(ndsrec::SMS_RIGHTS))
        return ndserr::NO_SUCH_ATTRIBUTE;
    *privileges = nds::effectiveRights(store(), subject, object, attribute);
    return 0;
}

}  // namespace emu::impl
