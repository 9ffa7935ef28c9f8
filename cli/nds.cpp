// kavel nds …: the directory's names, identity, login, passwords, servers and trees.
#include "nds.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include <kavel/client/result.h>
#include <kavel/client/nds_records.h>
#include <kavel/server/NWServer.h>

#include "commands.h"
#include "output.h"
#include "secret.h"

using namespace kavel::rtl;

namespace cli::nds {

namespace {

// Each limit is one less than its record size, the longest text objectName accepts for that kind
// of name.
constexpr std::size_t kShortName = ndsrec::OBJECT_NAME_SIZE - 1;
constexpr std::size_t kLongName = ndsrec::LONG_NAME_SIZE - 1;
constexpr std::size_t kContextName = ndsrec::CONTEXT_NAME_SIZE - 1;

// An unset or empty KAVEL_NDS_CONTEXT falls back to [Root].
std::string defaultContext() {
    const char* env = std::getenv("KAVEL_NDS_CONTEXT");
    return env && *env ? std::string(env) : std::string("[Root]");
}

// --context wins over the environment. The chosen text is trimmed and length-checked like any
// name, so a context that is blank or too long ends as a usage error.
std::string contextOf(const Common& common) {
    const std::string context = common.context.empty() ? defaultContext() : common.context;
    return objectName(context, "context", kContextName);
}

// A secret the operation carries whole; a longer one would be cut and checked or set short.
std::string secret(const std::string& prompt, std::size_t limit) {
    // readSecret gives no value when nothing can be read; that, and text over the limit, end as
    // usage errors before the directory is asked.
    const auto text = cli::readSecret(prompt + ": ");
    if (!text) throw UsageError("no " + LowerCase(prompt) + " given on standard input");
    if (text->size() > limit)
        throw UsageError(prompt + " is longer than " + std::to_string(limit) + " characters");
    return *text;
}

// Shared by id, name and server-dn. As an option, it is never among the required arguments.
const std::pair<std::string, std::string> kServer{"-S,--server",
                                                 "Server to ask (default: the preferred directory server)"};

}  // namespace

// Each call gets its own Options object, owned jointly by the callback through the shared pointer.
// values is sized to args before any option binds to its elements; growing it later could move
// them and leave the bound references dangling. The context is resolved and the session opened
// only when the command runs, so failures in either come before the body.
CLI::App* command(CLI::App& group, const std::string& name, const std::string& description,
                  std::vector<std::pair<std::string, std::string>> args, std::size_t required, Body body) {
    struct Options {
        Common common;
        std::vector<std::string> values;
        std::vector<CLI::Option*> given;
    };
    auto opts = std::make_shared<Options>();
    opts->values.resize(args.size());
    CLI::App* cmd = addCommand(group, name, description);
    addContextOption(*cmd, opts->common);
    for (std::size_t i = 0; i < args.size(); ++i) {
        CLI::Option* o = cmd->add_option(args[i].first, opts->values[i], args[i].second);
        // Only the first `required` entries are required; the login FIRST/USER pair and the -S
        // options rely on the rest being optional.
        if (i < required) o->required();
        opts->given.push_back(o);
    }
    cmd->callback([opts, body] {
        // An optional argument left out is passed on as empty.
        for (std::size_t i = 0; i < opts->given.size(); ++i)
            if (opts->given[i]->count() == 0) opts->values[i].clear();
        const std::string context = contextOf(opts->common);
        // The session's constructor throws when the directory cannot be started or the context is
        // refused, so body runs only with a working context.
        Session session(context);
        body(session, opts->values);
    });
    return cmd;
}

// When ndsInit fails with a code, fail throws with it. Without one, a plain Failure is thrown, so
// the constructor never goes on with an unstarted directory. Errors are cleared before the context
// is set, so a refusal reports ndsSetContext's own code.
Session::Session(const std::string& context) : context_(context) {
    if (!Nwnds::ndsInit()) {
        if (Nwnds::lasterror != 0) fail("directory services not available");
        throw Failure("directory services not available: the client cannot start them");
    }
    resetErrors();
    if (!Nwnds::ndsSetContext(context_)) fail("cannot work in context " + context_);
}

// Clears both the directory unit's slot and the general client session's, since commands call into
// both.
void Session::resetErrors() {
    nds_.resetLastError();
    calls_.resetErrors();
}

std::uint32_t Session::server(const std::string& name) {
    // An empty -S value asks the directory for its preferred server and opens nothing new.
    if (name.empty()) return Nwnds::ndsGetPreferredDSServer();
    // Attached for the command when it is not yet, and closed again when the command ends.
    return cli::serverHandle(name);
}

void addContextOption(CLI::App& command, Common& common) {
    command.add_option("--context,-c", common.context,
                       "Context names are relative to (default: $KAVEL_NDS_CONTEXT, else [Root])");
}

// Example: with code 0 the text is thrown as given. Otherwise the code's text is added in
// brackets, followed by its meaning when codeMeaning knows one. The code travels with the Failure
// either way.
void fail(std::string_view what) {
    std::string text(what);
    const std::int32_t code = Nwnds::lasterror;
    if (code != 0) {
        text += " (" + kavel::lastErrorText(code);
        const std::string meaning = codeMeaning(code);
        if (!meaning.empty()) text += " " + meaning;
        text += ")";
    }
    throw Failure(text, code);
}

std::string objectName(std::string_view text, std::string_view what, std::size_t limit) {
    // Trimming comes first, so "  " counts as empty and the limit applies to the trimmed length;
    // the trimmed text is what callers use.
    const std::string name = Trim(text);
    if (name.empty()) throw UsageError(std::string(what) + " must not be empty");
    if (name.size() > limit)
        throw UsageError(std::string(what) + " is longer than " + std::to_string(limit) + " characters: " + name);
    return name;
}

}  // namespace cli::nds

using namespace cli::nds;

namespace {

// An empty name from ndsWhoAmI is read as "not logged in". An expansion that fails only turns its
// field into null.
void whoami(Session& session, const std::vector<std::string>&) {
    session.resetErrors();
    const std::string name = Nwnds::ndsWhoAmI();
    if (name.empty()) throw cli::Failure("not logged in to the directory");
    const std::string full = Nwnds::ndsExpandName(name);
    cli::Record()
        .add("name", "Name", name)
        .add("distinguishedName", "Distinguished name", full.empty() ? cli::Json() : cli::Json(full))
        .add("context", "Context", Nwnds::ndsGetContextName())
        .print();
}

// Without NAME the session's context is shown as it is. With NAME, the expanded form is shown; the
// list call only checks that it exists.
void context(Session& session, const std::vector<std::string>& args) {
    std::string name = session.context();
    if (!args[0].empty()) {
        const std::string wanted = objectName(args[0], "NAME", kContextName);
        session.resetErrors();
        name = Nwnds::ndsExpandName(wanted);
        if (name.empty()) fail("not a directory name: " + wanted);
    }
    // Listing the context shows that it exists; what it holds does not matter here.
    session.resetErrors();
    Nwnds::ndsList(name, "");
    if (Nwnds::lasterror != 0) fail("no container " + name);
    if (cli::globals().json)
        cli::Record().add("context", "Context", name).print();
    else
        std::cout << name << '\n';
}

// The three conversions of a name in the working context.
template <std::string (*convert)(const std::string&)>
void conversion(Session& session, const std::vector<std::string>& args, std::size_t limit, const char* what) {
    const std::string name = objectName(args[0], "NAME", limit);
    session.resetErrors();
    const std::string result = convert(name);
    if (result.empty()) fail(std::string("cannot ") + what + " " + name);
    cli::Record().add("name", "Name", name).add("result", "Result", result).print();
}

void expand(Session& s, const std::vector<std::string>& a) {
    conversion<Nwnds::ndsExpandName>(s, a, kShortName, "expand");
}
void abbreviate(Session& s, const std::vector<std::string>& a) {
    conversion<Nwnds::ndsAbbreviateName>(s, a, kLongName, "abbreviate");
}
void typeless(Session& s, const std::vector<std::string>& a) {
    conversion<Nwnds::ndsGetTypelessName>(s, a, kLongName, "remove the types of");
}

// The client returns the ID as hexadecimal text. It is given to StrToInt with a "$" prefix and
// reprinted as eight hex digits, so "1a2b" shows as 00001A2B. An empty -S uses the preferred
// server.
void id(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectName(args[0], "NAME", kLongName);
    const std::uint32_t conn = session.server(args[1]);
    session.resetErrors();
    const std::string text = Nwnds::ndsGetObjID(conn, name);
    if (text.empty()) fail("no object " + name + " in the directory");
    cli::Record()
        .add("name", "Name", name)
        .add("distinguishedName", "Distinguished name", Nwnds::ndsExpandName(name))
        .add("objectId", "Object ID", IntToHex(static_cast<std::uint32_t>(StrToInt("$" + text)), 8))
        .add("server", "Server", kavel::getServerName(conn))
        .print();
}

void name(Session& session, const std::vector<std::string>& args) {
    const std::string text = Trim(args[0]);
    // One to eight hex digits are accepted: "12345678" passes, while "123456789" (nine digits) and
    // "0x1F" (the x) are refused before any connection is made.
    const bool hex = !text.empty() && text.size() <= 8 &&
                     text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!hex) throw cli::UsageError("not an object ID: '" + text + "' (up to 8 hexadecimal digits)");
    const auto id = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    const std::uint32_t conn = session.server(args[1]);
    session.resetErrors();
    // IDs are shown in machine order; the client takes them high-low.
    const std::string found = Nwnds::ndsGetObjName(conn, kavel::longSwap(id));
    if (found.empty()) fail("no object with ID " + IntToHex(id, 8) + " on " + kavel::getServerName(conn));
    cli::Record().add("objectId", "Object ID", IntToHex(id, 8)).add("name", "Name", found).print();
}

// An empty list with no error code is shown as an empty table rather than a failure.
void trees(Session& session, const std::vector<std::string>&) {
    session.resetErrors();
    const TStringList list = Nwnds::ndsGetTreeList();
    if (list.empty() && Nwnds::lasterror != 0) fail("cannot scan for trees");
    cli::Table table({{"name", "Tree"}});
    for (const auto& item : list) table.addRow({item.text});
    table.print();
}

// An empty tree name is taken to mean the server does not run the directory. The bindery context
// and build level are optional and show as null when empty.
void serverDn(Session& session, const std::vector<std::string>& args) {
    const std::uint32_t conn = session.server(args[0]);
    const std::string server = kavel::getServerName(conn);
    session.resetErrors();
    const std::string tree = Nwnds::ndsGetServerTreeName(conn);
    if (tree.empty()) throw cli::Failure(server + " is not a directory server");
    const std::string dn = Nwnds::ndsGetServerDN(conn);
    if (dn.empty()) throw cli::Failure("the directory name of " + server + " cannot be read");
    const std::string bindery = Nwnds::ndsGetBinderyContextName(conn);
    const std::string build = Nwnds::ndsGetDSBuildLevel(conn);
    cli::Record()
        .add("server", "Server", server)
        .add("tree", "Tree", tree)
        .add("distinguishedName", "Distinguished name", dn)
        .add("binderyContext", "Bindery context", bindery.empty() ? cli::Json() : cli::Json(bindery))
        .add("buildLevel", "DS build", build.empty() ? cli::Json() : cli::Json(build))
        .print();
}

// Example: "login ORG admin" logs in admin in context ORG, while "login admin" leaves USER empty,
// so admin is the user and the context passed is empty. Both names are checked before the password
// is read, so a bad name asks for no password.
void login(Session& session, const std::vector<std::string>& args) {
    // One argument is the user; two are the context and the user.
    const bool withContext = !args[1].empty();
    const std::string user = objectName(withContext ? args[1] : args[0], "USER", kLongName);
    const std::string context = withContext ? objectName(args[0], "CONTEXT", kContextName) : std::string();
    const std::string password = secret("Password", ndsrec::PASSWORD_SIZE - 1);
    session.resetErrors();
    if (!Nwnds::ndsLogin(context, user, password)) fail("login of " + user + " refused");
    cli::Record()
        .add("name", "Logged in as", Nwnds::ndsWhoAmI())
        .add("context", "Context", Nwnds::ndsGetContextName())
        .print();
}

// The name is read before logging out so the record can show who was logged out; null when nobody
// was.
void logout(Session& session, const std::vector<std::string>&) {
    session.resetErrors();
    const std::string name = Nwnds::ndsWhoAmI();
    if (!Nwnds::ndsLogout()) fail("logout failed");
    cli::Record().add("name", "Logged out", name.empty() ? cli::Json() : cli::Json(name)).print();
}

// Only FAILED_AUTHENTICATION turns into a "no" answer. Any other failure, including an unknown
// name, ends the command instead of answering.
void passcheck(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectName(args[0], "NAME", kLongName);
    const std::string password = secret("Password", ndsrec::PASSWORD_SIZE - 1);
    session.resetErrors();
    const bool valid = Nwnds::ndsPassCheck("", name, password);
    // Only a wrong password is a "no"; a name the directory does not know cannot be answered.
    if (!valid && Nwnds::lasterror != ndserr::FAILED_AUTHENTICATION)
        fail("the password of " + name + " could not be checked");
    cli::answer(cli::Record().add("name", "Name", name).add("answer", "Password valid", valid), valid);
}

// The name limit here is the short one, and all three passwords share the long-password limit. A
// mismatch between the two new entries ends the command before the directory is asked.
void setpass(Session& session, const std::vector<std::string>& args) {
    const std::string name = objectName(args[0], "NAME", kShortName);
    constexpr std::size_t limit = ndsrec::LONG_PASSWORD_SIZE - 1;
    const std::string oldPassword = secret("Old password", limit);
    const std::string newPassword = secret("New password", limit);
    if (secret("Retype new password", limit) != newPassword)
        throw cli::UsageError("the new passwords do not match; nothing was changed");
    session.resetErrors();
    if (!Nwnds::ndsChangePassword("", name, newPassword, oldPassword)) fail("password of " + name + " not changed");
    cli::Record().add("name", "Name", name).add("changed", "Password changed", true).print();
}

}  // namespace

// require_subcommand(1) makes exactly one subcommand mandatory. In each registration, the number
// before the body is how many leading arguments are required; passcheck alone also takes the quiet
// option.
void set_nds_command(CLI::App& app) {
    CLI::App* group = cli::addCommand(app, "nds", "The directory: names, identity, login, passwords and trees");
    group->require_subcommand(1);
    command(*group, "whoami", "Who the workstation is logged in to the directory as", {}, 0, whoami);
    command(*group, "context", "The context names are relative to, or NAME's full form when it is a container",
            {{"NAME", "A container, relative to the current context"}}, 0, context);
    command(*group, "expand", "The full typed name of NAME", {{"NAME", "Object name"}}, 1, expand);
    command(*group, "abbreviate", "NAME relative to the context", {{"NAME", "Object name"}}, 1, abbreviate);
    command(*group, "typeless", "NAME without attribute types", {{"NAME", "Object name"}}, 1, typeless);
    command(*group, "id", "The object ID a server knows NAME by", {{"NAME", "Object name"}, kServer},
            1, id);
    command(*group, "name", "The object a server knows by ID", {{"ID", "Object ID, hexadecimal"}, kServer},
            1, name);
    command(*group, "trees", "The directory trees the workstation sees", {}, 0, trees);
    command(*group, "server-dn", "A directory server's name, tree and bindery context", {kServer}, 0,
            serverDn);
    command(*group, "login", "Log in to the directory; the password is read without echo",
            {{"FIRST", "USER, or CONTEXT when a user follows"}, {"USER", "User name"}}, 1, login);
    command(*group, "logout", "Log out of the directory", {}, 0, logout);
    cli::addQuietOption(*command(*group, "passcheck", "Whether a password is right, read without echo",
                                 {{"NAME", "User name"}}, 1, passcheck));
    command(*group, "setpass", "Change a password: the old one, then the new one twice, read without echo",
            {{"NAME", "User name"}}, 1, setpass);
    add_attribute_commands(*group);
    set_nds_objects_commands(*group);
}
