// What every command of the tool shares: the global options, the opened network, the two ways a command
// ends badly (a usage error or a failed operation), and the checks of names and numbers a user types.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <kavel/calls/kavel.h>
#include <kavel/server/NWServer.h>

namespace cli {

inline constexpr std::string_view kToolVersion = "1.20";

// Runs the tool on a command line (argv[0] the program's name) and answers its exit status.
int run(int argc, const char* const* argv);

// Options every command takes, given before or after the command's name.
struct Globals {
    bool json = false;
    std::string network;
};
Globals& globals();

// Registers --json and --network on a command, so both show in its help.
void addGlobalOptions(CLI::App& app);
// A command with the global options.
CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description);

// Bad input: exit status 2, reported before anything reaches the network.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A service operation failed: exit status 1; the text names the operation and what went wrong.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "getMemberList: 89FC no such object" for a completion code; the meaning is left out for unknown codes.
std::string describeFailure(std::string_view operation, std::int32_t code);
[[noreturn]] void fail(std::string_view operation, std::int32_t code);
[[noreturn]] void failWithText(std::string_view operation, std::string_view what);

// Points the client at --network (when given); runs before the client loads, as the emulated client reads
// KAVEL_NETWORK when it opens the network. Always true.
bool pointAtNetwork();

// The client loaded over the chosen network. Creating one points the client at --network (when given),
// loads it, and ends the command unless a primary connection was found.
class Session {
public:
    explicit Session(bool requireNetwork = true);

    // Clears both units' error slots, so a code read afterwards was set by the calls that follow.
    void resetErrors();
    // Ends the command when the last calls left a code in unit kavel's or unit NWServer's slot.
    void checkKavel(std::string_view operation) const;
    void checkServer(std::string_view operation) const;

    // The object's ID (client order); ends the command when the bindery has no such object of that type.
    std::uint32_t requireObject(const std::string& name, std::uint16_t type);
    // The first type the name exists as (getObjType's order); ends the command when the bindery has none.
    std::uint16_t requireType(const std::string& name);

    bool available() const { return available_; }

private:
    [[maybe_unused]] bool pointed_;  // the client is pointed at the network before kavel_ loads it
    kavel::TKavel kavel_;
    NWServer::TNWServer server_;
    bool available_ = false;
};

// A command that runs over the loaded client: run gets the session once the client is loaded.
CLI::App* addSessionCommand(CLI::App& parent, const std::string& name, const std::string& description,
                            std::function<void(Session&)> run);
// A command over one bindery name, given as the positional argument (as NAME): the name is checked and
// upper-cased (binderyName) before the client loads, and run gets it with the session.
CLI::App* addNameCommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& argument, const std::string& help,
                         std::function<void(Session&, const std::string&)> run);

// An argument or option that may be left out (as NAME or --set), read in the callback: empty when it was not
// given, which is not the same as given empty.
std::shared_ptr<std::optional<std::string>> addOptional(CLI::App& command, const std::string& name,
                                                        const std::string& help);

// A bindery name as NetWare stores it: upper case. Empty names and names longer than a bindery name can be
// are refused, since the client would cut them and could then match another object.
std::string binderyName(std::string_view text, std::string_view what);

// Bindery type codes by the names of the one table of bindery kinds.
std::optional<std::uint16_t> listKindCode(std::string_view name);    // the list kinds nlist offers
std::optional<std::uint16_t> objectTypeCode(std::string_view name);  // object kinds, or a code as 0x0700
std::string listKindNames();                                         // "user, group, …" for messages and help
std::string objectTypeNames();
std::string typeName(std::uint16_t code);  // "user"; "none" for 0; the code in hexadecimal when it has no name

// Object IDs as NetWare shows them: eight hexadecimal digits in machine order.
std::string objectIdText(std::uint32_t clientOrderId);

// Accepts a connection number 1 to 65535 and nothing else.
CLI::Validator connectionNumber();

}  // namespace cli
