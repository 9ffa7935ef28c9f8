// The directory's objects as wholes: the classes an object may be created in, its access control list and
// the effective rights worked out from it, and the objects of a subtree a search walks.
//
// ACL values are kept as "privileges#scope#trustee#attribute": privileges as a number, scope "entry" (the
// assignment holds on this object only) or "subtree" (it flows down to the objects below), the trustee's
// distinguished name or one of "[Public]", "[Root]" and "[Inheritance Mask]" (an inherited rights filter),
// and the protected attribute or one of the pseudo-attributes "[Entry Rights]", "[All Attributes Rights]"
// and "[SMS Rights]".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/nds.h"

namespace emu::nds {

// ---- classes

// Whether an object of a class may be added under parent (none: [Root]) with the name dn and the attribute
// values given: the class must be known and effective, the name's own part typed by a naming attribute of
// the class, and every mandatory attribute given a value (the naming value counts). 0 or the directory's code.
NWDSCCODE checkNewObject(const std::string& objectClass, const Dn& dn, const std::optional<Entry>& parent,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& values);
// The class name as the schema spells it; the text given when the schema does not know it.
std::string schemaClassName(std::string_view objectClass);
// A class whose objects may hold others.
bool isContainerClass(std::string_view objectClass);

// ---- access control

struct Acl {
    nuint32 privileges = 0;
    bool subtree = false;
    std::string trustee;    // a distinguished name as kept, or a bracketed special trustee
    std::string attribute;  // as given; the pseudo-attributes compare by protectedKey
};
std::optional<Acl> parseAcl(std::string_view text);
std::string aclText(const Acl& acl);
// The pseudo-attribute or attribute an ACL protects, in the form two spellings of the same one share.
std::string protectedKey(std::string_view attribute);
// The ACL values an object holds, in order; values that cannot be read are passed over.
std::vector<Acl> acls(Store& store, const Entry& entry);
// The key a trustee compares by: the typeless upper-case name, or the bracketed name in upper case.
std::string trusteeKey(std::string_view trustee);

// The keys of everyone whose rights subject holds: itself, its containers, the groups it belongs to, the
// objects it is security equivalent to, [Public] and [Root].
std::vector<std::string> equivalents(Store& store, const Entry& subject);
// subject's effective privileges over object for attribute (a pseudo-attribute or an attribute name): the
// trustee assignments of every equivalent along the path from the top of the tree, inherited rights cut
// by each object's inherited rights filter and replaced by an assignment of its own, then Supervisor over
// the entry granting every other right.
nuint32 effectiveRights(Store& store, const Entry& subject, const Entry& object, std::string_view attribute);

// ---- client forms of an ACL value (syntax 17)
nuint32 aclClientSize(const Value& value);
bool aclToClient(const Value& value, void* out);
std::optional<Value> aclFromClient(const void* in);

// ---- searching

// The objects at or below base (its own name included when withBase), after the object whose key is
// after, in key order, at most count of them; the last key examined is left in last (after when none).
std::vector<Entry> subtree(Store& store, const std::string& tree, const Dn& base, bool withBase,
                           const std::string& after, std::size_t count, std::string& last);
// The values of an attribute the way a search compares them: the kept texts, the class for "Object
// Class", and the name's own value for its naming attribute.
std::vector<std::string> searchTexts(Store& store, const Entry& entry, std::string_view attribute);

}  // namespace emu::nds
