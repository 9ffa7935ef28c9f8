// What the commands of `kavel nds` share: the directory session, the context they work in, failures in the
// directory's own terms, and reading secrets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kavel/nds/Nwnds.h>

#include "common.h"

namespace cli::nds {

// The client with the directory started, working in the context the user chose (--context, else
// $KAVEL_NDS_CONTEXT, else [Root]). Ends the command when the directory cannot be used.
class Session {
public:
    explicit Session(const std::string& context);

    // Clears the unit's error slot, so a code read afterwards was set by the calls that follow.
    void resetErrors();
    // The connection of -S NAME (0, the primary connection, when none was named); ends the command when
    // there is no connection to that server.
    std::uint32_t server(const std::string& name);

    cli::Session& calls() { return calls_; }
    const std::string& context() const { return context_; }

private:
    cli::Session calls_;
    Nwnds::TNWNDS nds_;
    std::string context_;
};

using Body = void (*)(Session&, const std::vector<std::string>&);

// A command of the group: its arguments (positional ones by their name, options by a name starting with "-"),
// of which the first `required` must be given, the common options, and a body run in a directory session
// with the arguments' values in their order (an argument left out is empty).
CLI::App* command(CLI::App& group, const std::string& name, const std::string& description,
                  std::vector<std::pair<std::string, std::string>> args, std::size_t required, Body body);

// kavel nds show, get, set, add, remove and script.
void add_attribute_commands(CLI::App& group);

// The options every `kavel nds` command takes.
struct Common {
    std::string context;
};
void addContextOption(CLI::App& command, Common& common);

// A failed directory operation: "what (FFFFFDA7 no such entry)" with the unit's last code.
[[noreturn]] void fail(std::string_view what);

// A name the directory is asked about: not empty, and short enough to reach it whole.
std::string objectName(std::string_view text, std::string_view what, std::size_t limit);

// kavel nds list, search, type, create, delete, groups, members, join, leave, equiv and rights.
void set_nds_objects_commands(CLI::App& group);

}  // namespace cli::nds
