// What the directory functions share: names given in a context resolved against it and looked up in the
// tree the workstation works in, names handed back in the context's form, values in the form they are kept,
// and the size of a reply.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "calls/common.h"
#include "model/nds.h"

namespace emu::impl::ndscall {

using nds::Client;
using nds::Dn;
using nds::Entry;

// The longest text a name output carries: the directory's longest name and its zero.
inline constexpr std::size_t kNameOut = ndsrec::DN_BUFFER_SIZE;

inline nds::Store& store() { return db(); }

inline std::string nameText(const char* name) { return std::string(name, ::strnlen(name, kNameOut)); }
inline std::string secretText(const char* secret) {
    return std::string(secret, ::strnlen(secret, ndsrec::LONG_PASSWORD_SIZE));
}

// A name given in a context, resolved against its name context.
inline NWDSCCODE resolveIn(NWDSContextHandle context, const char* name, Dn& dn) {
    const nds::Context* c = Client::get().context(context);
    if (!c) return ndserr::BAD_CONTEXT;
    if (!name) return ndserr::NULL_POINTER;
    return nds::resolve(nameText(name), c->nameContext, dn);
}

// The object a name given in a context names, in the tree the workstation works in.
inline NWDSCCODE lookup(NWDSContextHandle context, const char* name, Entry& found) {
    Dn dn;
    if (const NWDSCCODE c = resolveIn(context, name, dn)) return c;
    const auto tree = nds::workingTree(store());
    if (!tree) return ndserr::NO_REFERRALS;
    auto f = nds::find(store(), *tree, dn);
    if (!f) return ndserr::NO_SUCH_ENTRY;
    found = std::move(*f);
    return 0;
}

inline bool typelessIn(NWDSContextHandle context) {
    const nds::Context* c = Client::get().context(context);
    return c && (c->flags & ndsrec::DCV_TYPELESS_NAMES) != 0;
}

// A name handed back to the program: relative to the context's name context, in its form.
inline std::string nameFor(NWDSContextHandle context, const Dn& dn) {
    const nds::Context* c = Client::get().context(context);
    return nds::abbreviate(dn, c ? c->nameContext : Dn{}, typelessIn(context));
}

inline bool isNumberSyntax(nuint32 syntax) { return syntax == 8 || syntax == 22 || syntax == 24 || syntax == 27; }

// A value as the directory keeps it, in the attribute's syntax.
inline std::string storedText(nuint32 syntax, const nds::Value& v) {
    // The directory keeps the byte it was given: only 1 is true, and a byte other than 0 or 1 stays as it is.
    if (syntax == 7) return v.number == 1 ? "true" : v.number == 0 ? "false" : std::to_string(v.number & 0xFF);
    if (isNumberSyntax(syntax)) return std::to_string(static_cast<std::int32_t>(v.number));
    if (syntax == 15) return (v.number ? std::to_string(v.number) + "|" : std::string()) + v.text + ":" + v.path;
    return v.text;
}

inline std::size_t replyLimit(const Buf_T& buffer) {
    return std::min<std::size_t>(std::max<std::size_t>(nds::replySize(store()), 1), buffer.size);
}

// The directory's own bookkeeping ("[Password]" and the like) is no attribute a program reads or writes.
inline bool isHidden(const std::string& attribute) { return !attribute.empty() && attribute.front() == '['; }

}  // namespace emu::impl::ndscall
