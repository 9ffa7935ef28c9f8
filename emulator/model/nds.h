// The NDS trees: objects by distinguished name with their class and attribute values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"

namespace emu {

struct NdsObject {
    std::string dn;                    // distinguished name, typeful: CN=ADMIN.O=KAVEL
    std::string objectClass;
};

namespace nds {

extern const Area AREA;

// The tree's name as kept, ignoring case in the one asked for; none when there is no such tree.
std::optional<std::string> tree(Db& db, std::string_view name);
// An object by distinguished name, ignoring case.
std::optional<NdsObject> object(Db& db, std::string_view tree, std::string_view dn);
// The values of one attribute, in their order; empty when the object has none.
std::vector<std::string> values(Db& db, std::string_view tree, std::string_view dn, std::string_view attribute);

}  // namespace nds
}  // namespace emu
