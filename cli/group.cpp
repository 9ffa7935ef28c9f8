/*
 * Registers the "group" command with four subcommands: create, delete, add and remove. create and
 * delete hand the work to the shared bindery helpers for a group object. add and remove each have
 * their own Membership options but share changeMembership, which checks the type of every name
 * before changing anything and prints one row per user. Only remove asks for confirmation.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;

// yes is set only by remove, because add registers no confirm options; dryRun is set by both.
struct Membership {
    std::string group;
    std::vector<std::string> users;
    std::string server;
    bool yes = false;
    bool dryRun = false;
};

// Adds or removes each user in turn; one that fails ends the command, the ones before it stay done.
void changeMembership(const Membership& m, bool add) {
    // Every name is normalized and every object's type is checked before the first change, so a
    // mistyped user stops the command with nothing changed.
    const std::string group = cli::binderyName(m.group, "GROUP");
    std::vector<std::string> users;
    for (const auto& u : m.users) users.push_back(cli::binderyName(u, "USER"));
    cli::Session session;
    const b::Target target = b::connect(session, m.server);
    b::requireKind(group, b::requireType(target, group), nwtypes::OT_USER_GROUP);
    for (const auto& user : users) b::requireKind(user, b::requireType(target, user), nwtypes::OT_USER);
    // The question comes only for a real removal; a dry run and any add go ahead without asking.
    if (!add && !m.dryRun)
        b::confirmOrStop("Remove " + std::to_string(users.size()) + " user(s) from group " + group + " on " +
                             target.server + "?",
                         m.yes);

    cli::Table table({{"user", "User"}, {"group", "Group"}, {"member", "Member"}});
    for (const auto& user : users) {
        const bool member = kavel::isMember(target.conn, user, group);
        if (m.dryRun) {
            // A dry-run row shows the state that was asked for, not the one read from the server.
            table.addRow({user, group, add});
            continue;
        }
        if (member == add) {
            // Nothing to do: the three sets would refuse the change half way.
            table.addRow({user, group, member});
            continue;
        }
        // Clears earlier codes so failProp reports the code from this user's change.
        b::resetCodes();
        const bool done = add ? NwProp::addUserToGroup(target.conn, group, user)
                              : NwProp::deleteUserFromGroup(target.conn, group, user);
        if (!done)
            b::failProp(std::string(add ? "could not add " : "could not remove ") + user + (add ? " to " : " from ") +
                        group + " on " + target.server);
        table.addRow({user, group, add});
    }
    table.print();
}

}  // namespace

void set_group_command(CLI::App& app) {
    auto* group = cli::addCommand(app, "group", "Create and delete groups, add and remove members");
    // Exactly one subcommand must be given; "group" alone is a usage error.
    group->require_subcommand(1);

    struct Create {
        std::string name, fullName, server;
    };
    auto c = std::make_shared<Create>();
    auto* create = cli::addCommand(*group, "create", "Create a group with its standard properties");
    create->add_option("NAME", c->name, "Group name")->required();
    create->add_option("-f,--full-name", c->fullName, "Description (IDENTIFICATION)");
    b::addServerOption(*create, c->server);
    create->callback([c] {
        const std::string name = cli::binderyName(c->name, "NAME");
        if (c->fullName.size() >= nwrec::PROPERTY_SEGMENT_SIZE)
            throw cli::UsageError("full name is longer than " + std::to_string(nwrec::PROPERTY_SEGMENT_SIZE - 1) +
                                  " characters");
        cli::Session session;
        b::createObject(b::connect(session, c->server), name, nwtypes::OT_USER_GROUP, c->fullName, "");
    });

    struct Delete {
        std::string name, server;
        bool yes = false, dryRun = false;
    };
    auto d = std::make_shared<Delete>();
    auto* remove = cli::addCommand(*group, "delete", "Delete a group");
    remove->add_option("NAME", d->name, "Group name")->required();
    b::addServerOption(*remove, d->server);
    b::addConfirmOptions(*remove, d->yes, d->dryRun);
    remove->callback([d] {
        const std::string name = cli::binderyName(d->name, "NAME");
        cli::Session session;
        b::deleteObject(b::connect(session, d->server), name, nwtypes::OT_USER_GROUP, d->yes, d->dryRun);
    });

    auto a = std::make_shared<Membership>();
    auto* addCmd = cli::addCommand(*group, "add", "Make users members of a group");
    addCmd->add_option("GROUP", a->group, "Group name")->required();
    addCmd->add_option("USER", a->users, "User names")->required();
    b::addServerOption(*addCmd, a->server);
    // add gets only --dry-run; it asks nothing, so it has no --yes.
    addCmd->add_flag("-n,--dry-run", a->dryRun, "Show what would change and change nothing");
    addCmd->callback([a] { changeMembership(*a, true); });

    auto r = std::make_shared<Membership>();
    auto* removeCmd = cli::addCommand(*group, "remove", "Take users out of a group");
    removeCmd->add_option("GROUP", r->group, "Group name")->required();
    removeCmd->add_option("USER", r->users, "User names")->required();
    b::addServerOption(*removeCmd, r->server);
    b::addConfirmOptions(*removeCmd, r->yes, r->dryRun);
    removeCmd->callback([r] { changeMembership(*r, false); });
}
