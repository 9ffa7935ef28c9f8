/*
 * Registers the user command with create, delete and rename subcommands, exactly one of which must
 * be given. Each subcommand keeps its parsed options in a shared struct that its callback
 * captures. It checks names before opening a session, then connects to the server and passes the
 * work to the bindery support helpers. Rename is the exception: it confirms the object and calls
 * the property layer itself.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;

// Options for a subcommand that asks for confirmation: the target server, plus the yes and dry-run
// flags that are passed on to the delete helper.
struct Common {
    std::string server;
    bool yes = false;
    bool dryRun = false;
};

}  // namespace

void set_user_command(CLI::App& app) {
    auto* user = cli::addCommand(app, "user", "Create, delete and rename users");
    user->require_subcommand(1);

    struct Create {
        std::string name, fullName, server;
        bool setPassword = false;
    };
    auto c = std::make_shared<Create>();
    auto* create = cli::addCommand(*user, "create", "Create a user with the standard properties, member of EVERYONE");
    create->add_option("NAME", c->name, "User name")->required();
    create->add_option("-f,--full-name", c->fullName, "Full name (IDENTIFICATION)");
    create->add_flag("-p,--password", c->setPassword, "Ask for the new user's password (otherwise none)");
    b::addServerOption(*create, c->server);
    create->callback([c] {
        const std::string name = cli::binderyName(c->name, "NAME");
        // A name exactly PROPERTY_SEGMENT_SIZE characters long is already refused, so the longest
        // accepted is one less, which is the figure the message gives.
        if (c->fullName.size() >= nwrec::PROPERTY_SEGMENT_SIZE)
            throw cli::UsageError("full name is longer than " + std::to_string(nwrec::PROPERTY_SEGMENT_SIZE - 1) +
                                  " characters");
        // The password is asked for before the session opens; without -p an empty string reaches
        // createObject.
        const std::string password = c->setPassword ? b::newPassword("New password: ") : std::string();
        cli::Session session;
        const b::Target target = b::connect(session, c->server);
        b::createObject(target, name, nwtypes::OT_USER, c->fullName, password);
    });

    struct Delete {
        std::string name;
        Common o;
    };
    auto d = std::make_shared<Delete>();
    auto* remove = cli::addCommand(*user, "delete", "Delete a user, its memberships and trustee assignments");
    remove->add_option("NAME", d->name, "User name")->required();
    b::addServerOption(*remove, d->o.server);
    b::addConfirmOptions(*remove, d->o.yes, d->o.dryRun);
    remove->callback([d] {
        const std::string name = cli::binderyName(d->name, "NAME");
        cli::Session session;
        const b::Target target = b::connect(session, d->o.server);
        b::deleteObject(target, name, nwtypes::OT_USER, d->o.yes, d->o.dryRun);
    });

    struct Rename {
        std::string oldName, newName, server;
    };
    auto r = std::make_shared<Rename>();
    auto* rename = cli::addCommand(*user, "rename", "Rename a user");
    rename->add_option("OLD", r->oldName, "Current name")->required();
    rename->add_option("NEW", r->newName, "New name")->required();
    b::addServerOption(*rename, r->server);
    rename->callback([r] {
        const std::string oldName = cli::binderyName(r->oldName, "OLD");
        const std::string newName = cli::binderyName(r->newName, "NEW");
        cli::Session session;
        const b::Target target = b::connect(session, r->server);
        // OLD must exist and be a user, so naming a group here fails before any rename is tried.
        b::requireKind(oldName, b::requireType(target, oldName), nwtypes::OT_USER);
        // Codes are reset right before the rename, whose failure failProp then reports.
        b::resetCodes();
        if (!NwProp::renameObject(target.conn, oldName, newName, nwtypes::OT_USER))
            b::failProp("could not rename " + oldName + " to " + newName + " on " + target.server);
        cli::Record()
            .add("name", "User", newName)
            .add("previousName", "Was", oldName)
            .add("server", "Server", target.server)
            .print();
    });
}
