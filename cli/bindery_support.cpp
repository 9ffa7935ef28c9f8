/*
 * Implements the helpers that the bindery and trustee commands share. connect clears the session's
 * errors and turns -S into a handle, or leaves 0 for the primary server. requireType,
 * requireObject, createObject and deleteObject then act on target.conn and name target.server in
 * their messages. Each library call whose failure is reported comes after resetCodes, so failProp
 * and failKavel quote that call's code and not one left behind. The parsing helpers turn rights
 * letters and VOLUME:PATH text into the values the commands pass on, throwing UsageError for bad
 * input.
 */
#include "bindery_support.h"

#include <unistd.h>

#include <iostream>

#include <kavel/client/bindery_records.h>
#include <kavel/client/nwbuffer.h>

#include "output.h"
#include "secret.h"

using namespace kavel::rtl;

namespace cli::bindery {

void addServerOption(CLI::App& cmd, std::string& server) { cli::addServerOption(cmd, server); }

void addConfirmOptions(CLI::App& cmd, bool& yes, bool& dryRun) {
    cmd.add_flag("-y,--yes", yes, "Do it without asking");
    cmd.add_flag("-n,--dry-run", dryRun, "Show what would change and change nothing");
}

// Both units keep their last failure in a global, so without this a code from an earlier call
// would appear in the next message.
void resetCodes() {
    NwProp::lasterror = 0;
    kavel::lasterror = 0;
}

void failProp(const std::string& what) { failWith(what, NwProp::lasterror); }

void failKavel(const std::string& what) { failWith(what, kavel::lasterror); }

Target connect(Session& session, const std::string& serverOption) {
    Target target;
    session.resetErrors();
    // With no -S, conn stays 0 for the primary server, and its name is still looked up so that
    // messages can name it.
    if (!serverOption.empty()) target.conn = serverHandle(serverOption);
    target.server = kavel::getServerName(target.conn);
    return target;
}

std::string kindName(std::uint16_t type) { return typeName(type); }

// Clearing first means a missing name ends the command with the lookup's own code.
std::uint16_t requireType(const Target& target, const std::string& name) {
    resetCodes();
    return cli::requireType(target.conn, name);
}

std::uint32_t requireObject(const Target& target, const std::string& name, std::uint16_t type) {
    resetCodes();
    return cli::requireObject(target.conn, name, type);
}

void requireKind(const std::string& name, std::uint16_t type, std::uint16_t wanted) {
    if (type != wanted) throw Failure(name + " is a " + kindName(type) + ", not a " + kindName(wanted), 0, name);
}

bool confirm(const std::string& question, bool yes) { return cli::confirm(question, yes); }

void confirmOrStop(const std::string& question, bool yes) {
    // When the user does not confirm, the message depends on whether stdin is a terminal, so a
    // script run without --yes learns why nothing happened.
    if (confirm(question, yes)) return;
    if (!isatty(STDIN_FILENO)) throw Failure("nothing changed: no terminal to confirm on (give --yes)");
    throw Failure("nothing changed");
}

NwProp::TNWTrusteeRights parseRights(std::string_view letters) {
    NwProp::TNWTrusteeRights r;
    // Trimmed and upper-cased first, so 'rw', ' RW ' and 'all' are all accepted. A repeated letter
    // only sets the same flag again.
    const std::string text = UpperCase(Trim(letters));
    if (text.empty()) throw UsageError("no rights given; use letters of SRWCEMFA or ALL");
    if (text == "ALL") {
        r.Supervisor = r.Read = r.Write = r.Create = r.Erase = r.Modify = r.FileScan = r.AccessControl = true;
        return r;
    }
    for (char c : text) {
        switch (c) {
            case 'S': r.Supervisor = true; break;
            case 'R': r.Read = true; break;
            case 'W': r.Write = true; break;
            case 'C': r.Create = true; break;
            case 'E': r.Erase = true; break;
            case 'M': r.Modify = true; break;
            case 'F': r.FileScan = true; break;
            case 'A': r.AccessControl = true; break;
            default:
                throw UsageError("unknown right '" + std::string(1, c) + "' in " + text +
                                 "; use letters of SRWCEMFA or ALL");
        }
    }
    return r;
}

std::string rightsLetters(std::uint16_t bits) {
    // Ten characters: a bracket, eight blanks and a bracket. Position i+1 takes the letter of
    // table entry i, so bits with only the read and write flags give "[ RW     ]".
    std::string text = "[        ]";
    const std::pair<std::uint16_t, char> letters[] = {
        {nwrec::RIGHT_SUPERVISOR, 'S'}, {nwrec::RIGHT_READ, 'R'},   {nwrec::RIGHT_WRITE, 'W'},
        {nwrec::RIGHT_CREATE, 'C'},     {nwrec::RIGHT_ERASE, 'E'},  {nwrec::RIGHT_MODIFY, 'M'},
        {nwrec::RIGHT_FILE_SCAN, 'F'},  {nwrec::RIGHT_ACCESS_CONTROL, 'A'},
    };
    for (std::size_t i = 0; i < std::size(letters); ++i)
        if (bits & letters[i].first) text[i + 1] = letters[i].second;
    return text;
}

VolumePath parseVolumePath(std::string_view text) {
    // After upper-casing and turning slashes into backslashes, fs1/sys:public/util becomes
    // FS1\SYS:PUBLIC\UTIL. That splits into server FS1, volume SYS: and path PUBLIC\UTIL.
    std::string s = UpperCase(Trim(text));
    for (char& c : s)
        if (c == '/') c = '\\';
    VolumePath p;
    const std::size_t colon = s.find(':');
    // A missing colon, or a colon at the start, means the text names no volume.
    if (colon == std::string::npos || colon == 0)
        throw UsageError("not a NetWare path: '" + std::string(text) + "' (use VOLUME:DIRECTORY)");
    std::string head = s.substr(0, colon);
    const std::size_t slash = head.find('\\');
    // Only the text before the colon can name a server, as everything up to its first backslash.
    if (slash != std::string::npos) {
        p.server = head.substr(0, slash);
        head = head.substr(slash + 1);
    }
    // Rejects an empty volume name, and a head with a second backslash such as A\B\C:.
    if (head.empty() || head.find('\\') != std::string::npos)
        throw UsageError("not a NetWare path: '" + std::string(text) + "' (use VOLUME:DIRECTORY)");
    p.volume = head + ":";
    std::string rest = s.substr(colon + 1);
    while (!rest.empty() && rest.front() == '\\') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    // Volume and path together must stay below PATH_SIZE, so the message gives PATH_SIZE - 1 as
    // the longest allowed.
    if (p.volume.size() + rest.size() >= nwrec::PATH_SIZE)
        throw UsageError("path is longer than " + std::to_string(nwrec::PATH_SIZE - 1) + " characters");
    p.path = rest;
    return p;
}

std::string serverOf(const std::string& serverOption, const VolumePath& path) {
    // The option is upper-cased for the comparison because path.server already is. A conflict is a
    // usage error rather than a silent choice of one server.
    if (!serverOption.empty() && !path.server.empty() && UpperCase(serverOption) != path.server)
        throw UsageError("the path names server " + path.server + " but --server names " + UpperCase(serverOption));
    // A given option wins as typed; otherwise the path's server is used, which may be empty.
    return serverOption.empty() ? path.server : serverOption;
}

// What NetWare gives a new user or group: readable by anyone logged in, changed by the supervisor.
constexpr std::uint8_t kReadLoggedIn = 0x01;
constexpr std::uint8_t kWriteSupervisor = 0x30;

// Creates a user or group and reports it. The library keeps no code for a refused creation, so the bindery
// is asked before and after to tell the causes apart.
void createObject(const Target& target, const std::string& name, std::uint16_t type, const std::string& fullName,
                  const std::string& password) {
    resetCodes();
    // Any existing object with this name stops creation first, with OBJECT_EXISTS as its code. The
    // refusal below could not say why.
    if (const std::uint16_t existing = kavel::getObjType(target.conn, name); existing != 0)
        failWith(kindName(existing) + " " + name + " already exists on " + target.server,
                 static_cast<std::int32_t>(nwerr::OBJECT_EXISTS), name);
    resetCodes();
    const bool made = NwProp::createObject(target.conn, name, type, fullName, password, true, kReadLoggedIn,
                                           kWriteSupervisor);
    // After the attempt, no success and no ID mean the server refused. No success but an ID mean
    // the object was made while its standard properties were not.
    resetCodes();
    const std::uint32_t id = kavel::getObjNumber(target.conn, name, type);
    if (!made && id == 0)
        throw Failure(target.server + " refused to create " + kindName(type) + " " + name +
                      " (creating objects takes supervisor rights)");
    if (!made)
        throw Failure(kindName(type) + " " + name + " was created on " + target.server +
                      " without its standard properties");
    Record()
        .add("name", "Name", name)
        .add("type", "Type", kindName(type))
        .add("server", "Server", target.server)
        .add("objectId", "Object ID", objectIdText(id))
        .add("fullName", "Full name", fullName.empty() ? Json() : Json(fullName))
        .add("created", "Created", true)
        .print();
}

void deleteObject(const Target& target, const std::string& name, std::uint16_t type, bool yes, bool dryRun) {
    // The kind is checked before the ID lookup, so deleting a group with a user command reports
    // the mismatch instead of 'no user'.
    const std::uint16_t found = requireType(target, name);
    requireKind(name, found, type);
    const std::uint32_t id = requireObject(target, name, type);
    // A dry run neither asks nor deletes, but it still runs the existence checks and prints the
    // record.
    if (!dryRun)
        confirmOrStop("Delete " + kindName(type) + " " + name + " on " + target.server + "?", yes);
    if (!dryRun) {
        resetCodes();
        if (!NwProp::deleteObject(target.conn, name)) failProp("could not delete " + name + " on " + target.server);
    }
    Record()
        .add("name", "Name", name)
        .add("type", "Type", kindName(type))
        .add("server", "Server", target.server)
        .add("objectId", "Object ID", objectIdText(id))
        .add(dryRun ? "wouldDelete" : "deleted", dryRun ? "Would delete" : "Deleted", true)
        .print();
}

std::string newPassword(const std::string& prompt) {
    const auto first = readSecret(prompt);
    if (!first) throw UsageError("no password given on standard input");
    // The retype prompt lower-cases the prompt's first letter, so 'New password' becomes 'Retype
    // new password'.
    const auto again = readSecret("Retype " + LowerCase(prompt.substr(0, 1)) + prompt.substr(1));
    if (!again) throw UsageError("the password was not given twice");
    if (*first != *again) throw UsageError("the two passwords differ");
    // Checked only once both entries match. The longest password accepted is PASSWORD_SIZE - 1
    // characters.
    if (first->size() >= nwrec::PASSWORD_SIZE)
        throw UsageError("password is longer than " + std::to_string(nwrec::PASSWORD_SIZE - 1) + " characters");
    return *first;
}

}  // namespace cli::bindery
