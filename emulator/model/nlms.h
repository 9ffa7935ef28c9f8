// What the server's console does: NLMs loaded from files of its volumes and unloaded, NCF files of console
// commands, volumes mounted and dismounted, and SET parameters, typed by the value they hold (a number
// parameter takes only numbers, ON/OFF ones only ON or OFF).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/servers.h"
#include "model/area.h"
#include "model/types.h"

namespace emu {

struct LoadedNlm {
    std::uint32_t id = 0;
    std::string file;
    std::string name;
    std::uint32_t major = 0, minor = 0, revision = 0;
    DateTime released;
    std::string notice;
};

namespace nlms {

// In load order.
std::vector<LoadedNlm> loaded(Db& db, std::string_view server);
std::optional<LoadedNlm> byId(Db& db, std::string_view server, std::uint32_t id);
std::optional<LoadedNlm> byFile(Db& db, std::string_view server, std::string_view file);
// Adds an NLM under the next free number and returns it.
std::uint32_t add(Db& db, std::string_view server, LoadedNlm nlm);
bool remove(Db& db, std::string_view server, std::string_view file);

// What an NLM file says of itself: lines "Name:", "Version: a.b.c", "Released: YYYY-MM-DD", "Notice:" in its
// first kilobytes. Fields it leaves out keep the values given.
void describe(std::string_view contents, LoadedNlm& nlm);

enum class ParameterKind { Number, Switch, Text };
// The kind of a parameter by the value it holds.
ParameterKind kindOf(std::string_view value);
struct Parameter {
    std::string name;   // as the server spells it
    std::string value;
};
std::optional<Parameter> parameter(Db& db, std::string_view server, std::string_view name);  // name ignoring case
void setParameter(Db& db, std::string_view server, std::string_view name, std::string_view value);

}  // namespace nlms
}  // namespace emu
