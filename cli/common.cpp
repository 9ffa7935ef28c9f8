/*
 * Implements the machinery the commands share: the global options in one static Globals, error
 * texts and reporting, the client loaded by Session, and checks of names, types and connection
 * numbers users type. A Session resolves the network directory and exports KAVEL_NETWORK, then
 * catches standard error while the client loads, folding its complaint into one Failure. Handles
 * that serverHandle opens are kept in a static list for closeOpenedServers; ServerConnection takes
 * its own entry back and closes it itself. Lookups clear the error slots first, so the codes they
 * read come from their own calls.
 */
#include "common.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include <kavel/client/result.h>
#include <kavel/client/objtypes.h>
#include <kavel/core/nwtypes.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/nds_records.h>
#include <kavelemu/networkdir.h>

#include "output.h"
#include "text.h"

using kavel::rtl::IntToHex;
using kavel::rtl::LowerCase;
using kavel::rtl::StrToIntDef;
using kavel::rtl::Trim;
using kavel::rtl::TStringList;
using kavel::rtl::UpperCase;

namespace cli {
namespace {

// Skips empty names so no separator is doubled; {"user", "", "group"} gives "user, group".
template <typename Names>
std::string joined(const Names& names) {
    std::string out;
    for (std::string_view name : names) {
        if (name.empty()) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

// A function-local static, so there is one instance, built on first use, before CLI11 binds flags
// to its fields.
Globals& globals() {
    static Globals g;
    return g;
}

namespace {
// The directory used when none is named, as the help tells it: the real one, not the rule.
std::string defaultNetwork() {
    // Any exception from the lookup only changes the help text, so registering the options cannot
    // fail here.
    try {
        return emu::networkDirectoryName();
    } catch (const std::exception&) {
        return "none: set KAVEL_NETWORK";
    }
}
}  // namespace

void addGlobalOptions(CLI::App& app) {
    // Every command binds to the same Globals fields, so a flag has the same effect whether it
    // comes before or after the command's name.
    app.add_flag("--json", globals().json, "Print one JSON document instead of text");
    app.add_flag("--no-header", globals().noHeader, "Leave out the heading line of tables");
    // Checked when the network is opened, so that a wrong directory reads the same whether it was named here
    // or in KAVEL_NETWORK.
    app.add_option("--network", globals().network, "Network directory to use (default: " + defaultNetwork() + ")")
        ->option_text("DIR");
}

CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description) {
    CLI::App* command = parent.add_subcommand(name, description);
    // Each subcommand gets the global options too, which is what lets them follow the command's
    // name and show in its help.
    addGlobalOptions(*command);
    return command;
}

std::string withCode(const std::string& what, std::int32_t code) {
    // withCode("no user X", 0) is just "no user X"; a non-zero code appends its text in
    // parentheses.
    return code != 0 ? what + " (" + kavel::lastErrorText(code) + ")" : what;
}

std::string codeMeaning(std::int32_t code) {
    // The code is read as unsigned for NetWare's table; only when that gives nothing and the code
    // is negative is the directory's table tried.
    const std::string_view meaning = nwerr::text(static_cast<std::uint32_t>(code));
    // The directory's codes are negative (-601) and have words of their own.
    if (meaning.empty() && code < 0) return std::string(ndserr::text(code));
    return std::string(meaning);
}

void failWith(const std::string& what, std::int32_t code, const std::string& argument) {
    throw Failure(withCode(what, code), code, argument);
}

std::string describeFailure(std::string_view operation, std::int32_t code) {
    std::string out = std::string(operation) + ": " + kavel::lastErrorText(code);
    const std::string meaning = codeMeaning(code);
    if (!meaning.empty()) out += " " + meaning;
    return out;
}

// Always throws, with text made of the operation, a colon, the code and, when known, its meaning.
void fail(std::string_view operation, std::int32_t code) { throw Failure(describeFailure(operation, code), code); }

void failWithText(std::string_view operation, std::string_view what) {
    throw Failure(std::string(operation) + ": " + std::string(what));
}

bool pointAtNetwork() {
    // Overwrites any inherited KAVEL_NETWORK; without --network the environment is left as it was.
    if (!globals().network.empty()) setenv("KAVEL_NETWORK", globals().network.c_str(), 1);
    return true;
}

void reportError(const std::string& text, std::int32_t code, const std::string& argument, bool networkText) {
    // With --json the error goes out as one compact JSON line on stderr; absent parts become null,
    // and invalid UTF-8 is replaced so dump does not throw.
    if (globals().json) {
        Json error = Json::object();
        error["error"] = networkText ? text::fromNetwork(text) : text;
        error["code"] = code != 0 ? Json(kavel::lastErrorText(code)) : Json();
        const std::string meaning = code != 0 ? codeMeaning(code) : std::string();
        error["meaning"] = meaning.empty() ? Json() : Json(meaning);
        error["argument"] = argument.empty() ? Json() : Json(text::fromNetwork(argument));
        std::cerr << error.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        return;
    }
    // Network text goes through printable, UTF-8 text through escapeControls, before reaching the
    // terminal.
    std::cerr << "kavel: " << (networkText ? text::printable(text) : text::escapeControls(text)) << '\n';
}

void addQuietOption(CLI::App& cmd) {
    cmd.add_flag("-q,--quiet", globals().quiet,
                 "Print nothing; answer by exit status: 0 yes, 1 no, 2 usage error, 3 operation failed");
    // The preparse callback runs only when this command is the one being parsed, so question is
    // set just for yes/no commands actually given.
    cmd.preparse_callback([](std::size_t) { globals().question = true; });
}

void answer(const Record& record, bool yes) {
    // Set even with -q, since then the exit status is the only answer.
    globals().answeredNo = !yes;
    if (!globals().quiet) record.print();
}

namespace {

// The directory the user named for the network (--network, else KAVEL_NETWORK), checked before the client
// loads: a directory that is no network is told the same way whichever way it was named.
std::string namedNetwork() {
    // --network wins over KAVEL_NETWORK; with neither, empty is returned and nothing is checked.
    std::string dir = globals().network;
    if (dir.empty())
        if (const char* env = std::getenv("KAVEL_NETWORK"); env != nullptr) dir = env;
    if (dir.empty()) return dir;
    const std::filesystem::path path(dir);
    std::error_code ec;
    // The error_code overloads make an unreadable path count as absent instead of throwing
    // filesystem_error.
    if (!std::filesystem::is_directory(path, ec))
        throw Failure("no network at " + dir + ": no such directory (name one with --network or KAVEL_NETWORK)");
    // Either network.db or network.json marks a network directory.
    if (!std::filesystem::is_regular_file(path / "network.db", ec) &&
        !std::filesystem::is_regular_file(path / "network.json", ec))
        throw Failure("no network at " + dir + ": not a network directory (it has no network.db)");
    // The emulated client reads KAVEL_NETWORK when it opens the network.
    setenv("KAVEL_NETWORK", dir.c_str(), 1);
    return dir;
}

// Standard error caught while the client loads: the client tells why a network cannot be opened there, in
// its own line, and the tool folds that into its one message.
class CaughtStderr {
public:
    // Flushes first so earlier output still reaches the real stderr. If tmpfile fails, saved_
    // stays -1 and stderr is left alone.
    CaughtStderr() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ != nullptr ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(file_), STDERR_FILENO);
    }
    // The destructor releases too, so an exception thrown while loading never leaves stderr
    // redirected.
    ~CaughtStderr() { release(); }
    // What was written meanwhile; standard error is the user's again.
    std::string release() {
        std::string text;
        // A second call, or one after a failed redirect, returns empty text.
        if (saved_ < 0) return text;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        // The file is read from its start in 512-byte chunks, then closed; tmpfile removes it on
        // close.
        std::rewind(file_);
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// "network not available: file is not a database" from the client's line "kavel client: …".
std::string clientReason(std::string said) {
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    // Only the last non-empty line is kept, then both prefixes are stripped in turn: "kavel
    // client: network not available: file is not a database\n" becomes "file is not a database".
    if (const auto nl = said.rfind('\n'); nl != std::string::npos) said.erase(0, nl + 1);
    for (std::string_view prefix : {"kavel client: ", "network not available: "})
        if (said.starts_with(prefix)) said.erase(0, prefix.size());
    return said;
}

}  // namespace

// namedNetwork runs in the initializer list, so a bad directory throws before stderr is caught or
// the client is built.
Session::Session(bool requireNetwork) : network_(namedNetwork()) {
    // Caught before TKavel and TNWServer are made, since their loading writes to stderr.
    CaughtStderr caught;
    kavel_ = std::make_unique<kavel::TKavel>();
    server_ = std::make_unique<NWServer::TNWServer>();
    // The loading in TKavel's constructor leaves its own code (FFFF: a client library is missing).
    const std::int32_t loadCode = kavel::lasterror;
    // loadCode was taken before this call so the load's own code survives whatever nwInit leaves
    // in lasterror for the last message.
    available_ = kavel::nwInit();
    const std::string said = caught.release();
    // When the network is optional or opened, whatever was caught is written back to stderr
    // unchanged.
    if (!requireNetwork || available_) {
        if (!said.empty()) std::cerr << said;
        return;
    }
    // The failure is chosen in order: the client's own words, then the load's code, then the code
    // nwInit left.
    const std::string where = network_.empty() ? "your network" : "the network at " + network_;
    if (!said.empty()) throw Failure(where + " cannot be opened: " + clientReason(said));
    if (loadCode != 0) failWith("the NetWare client cannot be loaded; " + where + " was not opened", loadCode);
    failWith(where + " cannot be used: the client found no connection to a server", kavel::lasterror);
}

// Both units are cleared because a command may call either and check either slot afterwards.
void Session::resetErrors() {
    kavel_->resetLastError();
    server_->resetLastError();
}

void Session::checkKavel(std::string_view operation) const {
    if (kavel::lasterror != 0) fail(operation, kavel::lasterror);
}

void Session::checkServer(std::string_view operation) const {
    if (NWServer::lasterror != 0) fail(operation, NWServer::lasterror);
}

namespace {
// "no user NOBODY" when the server says there is none; "cannot look up user NOBODY" when it could not tell.
std::string lookupText(const std::string& kind, const std::string& name, std::int32_t code) {
    // Code 0 reads as absence: lookupText("user", "X", 0) gives "no user X".
    if (code == 0 || code == static_cast<std::int32_t>(nwerr::NO_SUCH_OBJECT)) return "no " + kind + " " + name;
    return "cannot look up " + kind + " " + name;
}
}  // namespace

std::uint32_t requireObject(std::uint32_t conn, const std::string& name, std::uint16_t type) {
    // Zeroed so a stale code is not blamed on this lookup.
    kavel::lasterror = 0;
    const std::uint32_t id = kavel::getObjNumber(conn, name, type);
    if (id != 0) return id;
    const std::int32_t code = kavel::lasterror;
    // The name may be there as another kind of object, which is a different mistake from a typo.
    if (code == static_cast<std::int32_t>(nwerr::NO_SUCH_OBJECT))
        if (const std::uint16_t other = kavel::getObjType(conn, name); other != 0)
            throw Failure(name + " is a " + typeName(other) + ", not a " + typeName(type), 0, name);
    // failWith is [[noreturn]], so no return value is needed after it.
    failWith(lookupText(typeName(type), name, code) + " on " + kavel::getServerName(conn), code, name);
}

std::uint16_t requireType(std::uint32_t conn, const std::string& name) {
    kavel::lasterror = 0;
    const std::uint16_t type = kavel::getObjType(conn, name);
    if (type != 0) return type;
    const std::int32_t code = kavel::lasterror;
    failWith(lookupText("object", name, code) + " on " + kavel::getServerName(conn), code, name);
}

// Clears both slots; the free function then zeroes kavel::lasterror again before its own call.
std::uint32_t Session::requireObject(const std::string& name, std::uint16_t type, std::uint32_t conn) {
    resetErrors();
    return cli::requireObject(conn, name, type);
}

std::uint16_t Session::requireType(const std::string& name, std::uint32_t conn) {
    resetErrors();
    return cli::requireType(conn, name);
}

CLI::App* addSessionCommand(CLI::App& parent, const std::string& name, const std::string& description,
                            std::function<void(Session&)> run) {
    CLI::App* command = addCommand(parent, name, description);
    // The Session is built inside the callback, so the client loads only for the command that
    // runs, after parsing.
    command->callback([run = std::move(run)] {
        Session session;
        run(session);
    });
    return command;
}

CLI::App* addServerCommand(CLI::App& parent, const std::string& name, const std::string& description,
                           std::function<void(Session&, std::uint32_t)> run) {
    // The shared pointer keeps the option's storage alive after this function returns: CLI11
    // writes it while parsing and the callback reads it.
    auto server = std::make_shared<std::string>();
    CLI::App* command = addCommand(parent, name, description);
    addServerOption(*command, *server);
    command->callback([server, run = std::move(run)] {
        Session session;
        run(session, serverHandle(*server));
    });
    return command;
}

CLI::App* addNameCommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& argument, const std::string& help,
                         std::function<void(Session&, const std::string&, std::uint32_t)> run) {
    auto given = std::make_shared<std::string>();
    auto server = std::make_shared<std::string>();
    CLI::App* command = addCommand(parent, name, description);
    command->add_option(argument, *given, help)->required();
    addServerOption(*command, *server);
    command->callback([given, server, argument, run = std::move(run)] {
        // The name is checked before the Session is made, so a bad name is a usage error before
        // the network is touched.
        const std::string checked = binderyName(*given, argument);
        Session session;
        run(session, checked, serverHandle(*server));
    });
    return command;
}

std::shared_ptr<std::optional<std::string>> addOptional(CLI::App& command, const std::string& name,
                                                        const std::string& help) {
    auto value = std::make_shared<std::optional<std::string>>();
    // The function runs only when the option is given, so the optional stays empty otherwise and
    // holds "" when given empty.
    command.add_option_function<std::string>(name, [value](const std::string& given) { *value = given; }, help);
    return value;
}

std::string binderyName(std::string_view text, std::string_view what) {
    // The length that counts is the one the network keeps: a letter outside ASCII may take one byte there
    // and two here.
    const std::string name = text::toNetwork(text::upper(Trim(text), what), what);
    if (name.empty()) throw UsageError(std::string(what) + " must not be empty");
    // Counts the converted bytes, allowing at most OBJECT_NAME_SIZE - 1.
    if (name.size() >= nwrec::OBJECT_NAME_SIZE)
        throw UsageError(std::string(what) + " is longer than " + std::to_string(nwrec::OBJECT_NAME_SIZE - 1) +
                         " bytes: " + text::printable(name));
    return name;
}

std::optional<std::uint16_t> objectTypeCode(std::string_view text) {
    // Trimmed and lower-cased once, so names, hex codes and numbers match in any case and with
    // surrounding spaces.
    const std::string wanted = LowerCase(Trim(text));
    if (const auto number = nwobj::numberNamed(wanted)) return nwobj::codeOf(*number);
    // The client's code in hexadecimal, as 0x0300 (how NetWare's own tools show types).
    if (wanted.size() > 2 && wanted.size() <= 6 && wanted.starts_with("0x") &&
        wanted.find_first_not_of("0123456789abcdef", 2) == std::string::npos) {
        // "0x0300" becomes "$0300", read as hexadecimal: 768. At most four digits pass the length
        // check, 0 and 0xFFFF are refused, and a bad hex code gives nullopt without a decimal try.
        const std::int32_t code = StrToIntDef("$" + wanted.substr(2), -1);
        if (code > 0 && code < 0xFFFF) return static_cast<std::uint16_t>(code);
        return std::nullopt;
    }
    // A type number in decimal, as 3 for a print queue.
    if (!wanted.empty() && wanted.size() <= 5 && wanted.find_first_not_of("0123456789") == std::string::npos) {
        const std::int32_t number = StrToIntDef(wanted, -1);
        // Decimal is a type number, not a code, so it goes through codeOf: 3 becomes the print
        // queue's code. Up to five digits, 1 to 65534.
        if (number > 0 && number < 0xFFFF) return nwobj::codeOf(static_cast<std::uint16_t>(number));
    }
    return std::nullopt;
}

std::uint16_t requireTypeCode(std::string_view text, const std::string& argument) {
    if (const auto code = objectTypeCode(text)) return *code;
    throw UsageError("unknown object type '" + std::string(text) + "'; use one of: " + objectTypeNames() +
                         ", a type number (3) or a code (0x0300)",
                     argument);
}

std::string objectTypeNames() {
    // The array is sized from the table, so every kind the table holds is listed.
    std::array<std::string_view, std::size(nwobj::BINDERY_TYPES)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = nwobj::BINDERY_TYPES[i].name;
    return joined(names);
}

std::string typeName(std::uint16_t code) {
    if (code == 0) return "none";
    // A code without a name prints as "0x" and four hexadecimal digits.
    if (const std::string_view name = nwobj::nameOf(nwobj::numberOf(code)); !name.empty()) return std::string(name);
    return "0x" + IntToHex(code, 4);
}

// ---- the server a command acts on

CLI::Option* addServerOption(CLI::App& cmd, std::string& server, const std::string& what) {
    return cmd.add_option("-S,--server", server, what + " (default: the primary server)")->option_text("NAME");
}

namespace {
std::vector<std::uint32_t>& openedServers() {
    // One list for the whole run, holding each connection serverHandle opened to a server that was
    // not attached before.
    static std::vector<std::uint32_t> opened;
    return opened;
}
}  // namespace

bool attachedTo(const std::string& server) {
    const TStringList servers = kavel::getConnectedServerList();
    return servers.indexOf(server) >= 0;
}

std::uint32_t serverHandle(const std::string& given) {
    if (given.empty()) return kavel::getPrimaryServerID();
    const std::string name = binderyName(given, "--server");
    // Checked before getServerHandle, which may attach, so only connections this command created
    // are recorded.
    const bool attached = attachedTo(name);
    NWServer::lasterror = 0;
    const std::uint32_t conn = NWServer::getServerHandle(name);
    if (conn == 0) failWith("no connection to server " + name, NWServer::lasterror, name);
    if (!attached) openedServers().push_back(conn);
    return conn;
}

void closeOpenedServers() {
    for (std::uint32_t conn : openedServers()) NWServer::closeConnection(conn);
    openedServers().clear();
}

ServerConnection::ServerConnection(Session&, const std::string& name) {
    // The list's size before and after serverHandle tells whether it opened a new connection; that
    // entry is then taken off the list so closeOpenedServers does not close it a second time, and
    // the destructor closes it instead.
    const std::size_t before = openedServers().size();
    handle_ = serverHandle(name);
    // An empty name asks for server 0's name, which the header calls the primary one.
    name_ = name.empty() ? kavel::getServerName(0) : binderyName(name, "--server");
    if (openedServers().size() > before) {
        // Closed here rather than at the end of the command.
        openedServers().pop_back();
        opened_ = true;
    }
}

ServerConnection::~ServerConnection() {
    if (opened_) NWServer::closeConnection(handle_);
}

bool confirm(const std::string& question, bool yes) {
    if (yes) return true;
    // A question nobody can see is answered No, never by its default.
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    // End of input counts as No.
    if (!std::getline(std::cin, answer)) return false;
    answer = LowerCase(Trim(answer));
    // Only y or yes, in any case, answers yes; an empty line is No.
    return answer == "y" || answer == "yes";
}

// longSwap reverses the client-order bytes, then eight hexadecimal digits are printed.
std::string objectIdText(std::uint32_t clientOrderId) { return IntToHex(kavel::longSwap(clientOrderId), 8); }

std::string addressText(const std::string& netAddress) {
    // An address of zeros, or shorter than 20 characters, gives empty text; otherwise 8 digits of
    // network, a colon and 12 of node.
    if (netAddress.find_first_not_of('0') == std::string::npos || netAddress.size() < 20) return {};
    return netAddress.substr(0, 8) + ":" + netAddress.substr(8, 12);
}

CLI::Validator connectionNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Both tests are needed: digits rejects anything but plain digits, and the range
            // rejects 0 and values over 65535, so "70000" fails.
            const std::int32_t value = StrToIntDef(text, -1);
            const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || value < 1 || value > 0xFFFF)
                return "not a connection number: '" + text + "' (a number from 1 to 65535)";
            return {};
        },
        "1..65535", "connection number");
}

}  // namespace cli
