/*
 * Implements the rights command: the path and user are resolved, with the logged-in user when none
 * is given, and the server is asked for that user's effective rights there, which are printed as
 * letters. With --explain it walks each level of the path from the volume down. At each level it
 * lists the explicit trustee assignments held by the user, its groups and its security
 * equivalences. Where none apply, it shows whether rights vanished compared to the level above.
 * identitiesOf gathers the names to look up, effectiveAt reads the rights of one level, and a
 * closing row repeats the effective rights of the full path.
 */
#include <kavel/bindery/NwProp.h>

#include <iostream>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "trustee_support.h"

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;
namespace t = cli::trustees;

// Whose assignments count for the user: itself, its groups and its security equivalences, in that order.
struct Identity {
    std::string name;
    // Shown in the Source column of the explain table, beside the name whose assignment gave the
    // row.
    std::string role;  // user, group, equivalence
};

// The user comes first, then each group, then each SECURITY_EQUALS entry; known skips a name
// already listed, so a name that is both a group and an equivalence keeps its first role, group.
std::vector<Identity> identitiesOf(const b::Target& target, const std::string& user, std::uint16_t type) {
    std::vector<Identity> out{{user, "user"}};
    auto known = [&](const std::string& name) {
        for (const auto& i : out)
            if (i.name == name) return true;
        return false;
    };
    for (const auto& g : kavel::getMyGroups(target.conn, user))
        if (!known(g.text)) out.push_back({g.text, "group"});
    for (const auto& e : NwProp::readObjNamesFromSet(target.conn, user, type, "SECURITY_EQUALS"))
        if (!known(e.text)) out.push_back({e.text, "equivalence"});
    return out;
}

// A false answer ends the command through failProp, naming user, path and server. bits starts at 0
// and is returned only after a successful query.
std::uint16_t effectiveAt(const b::Target& target, const std::string& user, std::uint16_t type,
                          const std::string& path) {
    std::uint16_t bits = 0;
    b::resetCodes();
    if (!NwProp::getObjectEffectiveRights(target.conn, user, type, path, bits))
        b::failProp("cannot read the rights of " + user + " in " + path + " on " + target.server);
    return bits;
}

}  // namespace

void set_rights_command(CLI::App& app) {
    struct Options {
        std::string path, user, server;
        bool explain = false;
    };
    auto o = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "rights", "Effective rights of a user (default: yourself) in a directory");
    cmd->add_option("PATH", o->path, "VOLUME:DIRECTORY or SERVER/VOLUME:DIRECTORY")->required();
    cmd->add_option("USER", o->user, "User (default: the one logged in)");
    cmd->add_flag("-e,--explain", o->explain,
                  "Show which assignment, group, equivalence and inherited rights mask gave each right");
    b::addServerOption(*cmd, o->server);
    cmd->callback([o] {
        const b::VolumePath path = b::parseVolumePath(o->path);
        // An explicit USER is normalised before connecting; an empty one is filled from whoAmI
        // afterwards, since that needs target.conn.
        std::string user = o->user.empty() ? std::string() : cli::binderyName(o->user, "USER");
        cli::Session session;
        const b::Target target = b::connect(session, b::serverOf(o->server, path));
        if (user.empty()) {
            user = kavel::whoAmI(target.conn);
            if (user.empty()) b::failKavel("nobody is logged in on " + target.server);
        }
        // The bindery object type is needed alongside the name by both the effective-rights query
        // and the set read in identitiesOf.
        const std::uint16_t type = b::requireType(target, user);
        const std::uint16_t effective = effectiveAt(target, user, type, path.full());
        const std::string where = target.server + "/" + path.full();
        if (!o->explain) {
            cli::Record()
                .add("path", "Path", where)
                .add("user", "User", user)
                .add("rights", "Effective rights", b::rightsLetters(effective))
                .print();
            return;
        }

        // Each level from the volume down: explicit assignments replace what came from above; a level without
        // one passes on what its inherited rights mask lets through, which shows as the rights that vanish.
        const auto identities = identitiesOf(target, user, type);
        // assignments[i] holds the trustee assignments of identities[i]; the level loop relies on
        // both vectors sharing one index.
        std::vector<std::vector<t::Assignment>> assignments;
        for (const auto& i : identities) assignments.push_back(t::assignmentsOf(target, i.name));
        const bool supervisor =
            user == "SUPERVISOR" || std::any_of(identities.begin(), identities.end(),
                                                [](const Identity& i) { return i.name == "SUPERVISOR"; });

        cli::Table table({{"level", "Level"}, {"source", "Source"}, {"name", "Name"}, {"rights", "Rights"}});
        // A supervisor, or anyone holding SUPERVISOR as a group or equivalence, gets a
        // server-level row showing RIGHTS_ALL before the per-level rows.
        if (supervisor) table.addRow({target.server, "supervisor", user, b::rightsLetters(nwrec::RIGHTS_ALL)});
        // Holds the effective rights of the previous level; the volume, the first level, never
        // reaches the mask comparison.
        std::uint16_t above = 0;
        for (const std::string& level : t::levels(path)) {
            const std::uint16_t here = effectiveAt(target, user, type, level);
            bool assigned = false;
            for (std::size_t i = 0; i < identities.size(); ++i) {
                if (const auto* a = t::at(assignments[i], level)) {
                    table.addRow({level, identities[i].role, identities[i].name, "[" + a->rights + "]"});
                    assigned = true;
                }
            }
            // If above has bits X and Y and here only X, masked is Y and the row shows "-" with
            // Y's letters; if nothing vanished, the level's rights are shown as inherited.
            if (!assigned && level != path.volume) {
                // Only bits present above and missing here count; rights that appear at this level
                // do not.
                const auto masked = static_cast<std::uint16_t>(above & ~here);
                if (masked != 0) table.addRow({level, "mask", "inherited rights mask", "-" + b::rightsLetters(masked)});
                else table.addRow({level, "inherited", "", b::rightsLetters(here)});
            }
            // Updated after every level, assigned or not, so the next level is compared with this
            // one's effective rights.
            above = here;
        }
        table.addRow({path.full(), "effective", user, b::rightsLetters(effective)});
        table.print();
    });
}
