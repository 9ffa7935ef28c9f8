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

// Options every command takes, given before or after the command's name, and how a yes/no command answered.
struct Globals {
    bool json = false;
    bool noHeader = false;  // tables without their heading line, for scripts
    std::string network;
    bool question = false;  // the command answers yes or no (addQuietOption)
    bool quiet = false;     // -q: the answer only by exit status
    bool answeredNo = false;
};
Globals& globals();

// Registers --json, --no-header and --network on a command, so they show in its help.
void addGlobalOptions(CLI::App& app);
// A command with the global options.
CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description);

// Bad input: exit status 2, reported before anything reaches the network. argument names the argument or
// option at fault when one is (it goes into the --json error object).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& what, std::string argument = {})
        : std::runtime_error(what), argument_(std::move(argument)) {}
    const std::string& argument() const { return argument_; }

private:
    std::string argument_;
};

// A service operation failed: exit status 1 (3 for a yes/no command asked with -q). The text says in the
// user's terms what could not be done; code is NetWare's completion code when the network gave one, and
// argument the argument it concerns when one does.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what, std::int32_t code = 0, std::string argument = {})
        : std::runtime_error(what), code_(code), argument_(std::move(argument)) {}
    std::int32_t code() const { return code_; }
    const std::string& argument() const { return argument_; }

private:
    std::int32_t code_;
    std::string argument_;
};

// The one way a failure reads: "no user NOBODY on ACCT (89FC)", what went wrong and NetWare's code; the code is
// left out when it is 0 (the network gave none). The meaning of the code goes with it into --json errors.
std::string withCode(const std::string& what, std::int32_t code);
[[noreturn]] void failWith(const std::string& what, std::int32_t code, const std::string& argument = {});
// The meaning NetWare gives a code ("no such object"); empty for a code without one.
std::string codeMeaning(std::int32_t code);

// For calls whose failure has no better words: "getMemberList: 89FC no such object".
std::string describeFailure(std::string_view operation, std::int32_t code);
[[noreturn]] void fail(std::string_view operation, std::int32_t code);
[[noreturn]] void failWithText(std::string_view operation, std::string_view what);

// Points the client at --network (when given); runs before the client loads, as the emulated client reads
// KAVEL_NETWORK when it opens the network. Always true.
bool pointAtNetwork();

// How run() reports what ended a command on standard error: "kavel: TEXT" in a line, or with --json one JSON
// object {"error", "code", "meaning", "argument"} (null where absent). networkText: the text may hold the
// network's code page (false for words that are UTF-8 already, such as the emulator's own).
void reportError(const std::string& text, std::int32_t code, const std::string& argument, bool networkText = true);

// ---- yes/no commands

// Marks a command as a yes/no question and gives it -q/--quiet: the answer is printed as yes or no with exit
// status 0, or with -q only told by the exit status: 0 yes, 1 no, 2 usage error, 3 the operation failed.
void addQuietOption(CLI::App& cmd);
// Prints the record holding the answer (unless -q) and sets the exit status for it.
class Record;
void answer(const Record& record, bool yes);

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

    // cli::requireObject and cli::requireType below, with both units' error slots cleared first.
    std::uint32_t requireObject(const std::string& name, std::uint16_t type, std::uint32_t conn = 0);
    std::uint16_t requireType(const std::string& name, std::uint32_t conn = 0);

    bool available() const { return available_; }

private:
    std::string network_;  // the directory named by --network or KAVEL_NETWORK; empty for the user's own
    std::unique_ptr<kavel::TKavel> kavel_;  // made once standard error is caught, since loading may talk there
    std::unique_ptr<NWServer::TNWServer> server_;
    bool available_ = false;
};

// The object's ID (client order) on the server of conn (0: the primary one). Ends the command with
// "no user NOBODY on ACCT (89FC)" when the bindery has no such object, "EVERYONE is a group, not a user"
// when it has one of another type, and "cannot look up user X on ACCT (CODE)" when the server could not tell.
std::uint32_t requireObject(std::uint32_t conn, const std::string& name, std::uint16_t type);
// The first type the name exists as (getObjType's order); ends the command when the bindery has none.
std::uint16_t requireType(std::uint32_t conn, const std::string& name);

// ---- the server a command acts on

// -S/--server NAME on a command that reads or changes a server; empty means the primary server.
CLI::Option* addServerOption(CLI::App& cmd, std::string& server, const std::string& what = "Server to act on");

// The connection to a server by name: the primary connection's handle for an empty name. A server this
// workstation is not attached to is attached for the command; run() closes every such connection when the
// command ends (closeOpenedServers). Ends the command with "no connection to server NAME (CODE)".
std::uint32_t serverHandle(const std::string& name);
void closeOpenedServers();
// Whether the server is one this workstation is attached to now.
bool attachedTo(const std::string& server);

// The connection to the server a command acts on, with its name for messages; closes what it opened when
// it goes (or when the command ends, whichever is first).
class ServerConnection {
public:
    ServerConnection(Session& session, const std::string& name);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    std::uint32_t handle() const { return handle_; }
    const std::string& name() const { return name_; }

private:
    std::uint32_t handle_ = 0;
    std::string name_;
    bool opened_ = false;
};

// Asks question on the terminal (standard error); yes answers it beforehand. With no terminal the answer is
// No, never the default.
bool confirm(const std::string& question, bool yes);

// A command that runs over the loaded client: run gets the session once the client is loaded.
CLI::App* addSessionCommand(CLI::App& parent, const std::string& name, const std::string& description,
                            std::function<void(Session&)> run);
// The same on one server: the command takes -S/--server, and run gets that server's connection.
CLI::App* addServerCommand(CLI::App& parent, const std::string& name, const std::string& description,
                           std::function<void(Session&, std::uint32_t)> run);
// A command over one bindery name on a server: the name is given as the positional argument (as NAME) and
// checked and upper-cased (binderyName) before the client loads; the command takes -S/--server, and run gets
// the session, the name and the server's connection.
CLI::App* addNameCommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& argument, const std::string& help,
                         std::function<void(Session&, const std::string&, std::uint32_t)> run);

// An argument or option that may be left out (as NAME or --set), read in the callback: empty when it was not
// given, which is not the same as given empty.
std::shared_ptr<std::optional<std::string>> addOptional(CLI::App& command, const std::string& name,
                                                        const std::string& help);

// A bindery name as NetWare stores it: upper case. Empty names and names longer than a bindery name can be
// are refused, since the client would cut them and could then match another object.
std::string binderyName(std::string_view text, std::string_view what);

// Bindery types as users give them, the same for every command: a name of the one table of bindery kinds
// (user, group, printq, …, in any case), a type number in decimal (3 for printq), or the client's code in
// hexadecimal (0x0300). The result is the client's code; nullopt for anything else.
std::optional<std::uint16_t> objectTypeCode(std::string_view text);
// The same, or a usage error naming argument that lists the names.
std::uint16_t requireTypeCode(std::string_view text, const std::string& argument);
std::string objectTypeNames();             // "user, group, …" for messages and help
std::string typeName(std::uint16_t code);  // "user"; "none" for 0; the code in hexadecimal when it has no name

// Object IDs as NetWare shows them: eight hexadecimal digits in machine order.
std::string objectIdText(std::uint32_t clientOrderId);

// A station's address as NetWare shows it, network:node ("0000C0DE:0080C7000004"), from the 20 hexadecimal
// digits of the client's record; empty for an address of zeros (no station).
std::string addressText(const std::string& netAddress);

// Accepts a connection number 1 to 65535 and nothing else.
CLI::Validator connectionNumber();

}  // namespace cli
