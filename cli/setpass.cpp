/*
 * Implements "setpass": resolves the user (the one logged in when USER is omitted), checks that
 * the name is a user object, and reads the old password and then the new one. It calls
 * changeNWPassword and prints a record of the change.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"
#include "secret.h"

using namespace kavel::rtl;

void set_setpass_command(CLI::App& app) {
    struct Options {
        std::string user, server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "setpass",
                                "Change a password: the old one, then the new one twice, all read without echo");
    cmd->add_option("USER", opts->user, "User (default: the one logged in)");
    cli::bindery::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        namespace b = cli::bindery;
        // An empty USER stays empty and is resolved through whoAmI after connecting.
        std::string user = opts->user.empty() ? std::string() : cli::binderyName(opts->user, "USER");
        cli::Session session;
        const b::Target target = b::connect(session, opts->server);
        if (user.empty()) {
            user = kavel::whoAmI(target.conn);
            if (user.empty()) b::failKavel("nobody is logged in on " + target.server);
        }
        // A name that exists but is not a user, such as a group, is refused here, before any
        // password is read.
        b::requireKind(user, b::requireType(target, user), nwtypes::OT_USER);
        const auto old = cli::readSecret("Old password for " + user + ": ");
        if (!old) throw cli::UsageError("no old password given on standard input");
        const std::string fresh = b::newPassword("New password: ");
        // The codes are reset just before the change, so failProp reports the result of this call
        // only.
        b::resetCodes();
        // The new password comes before the old one in this call.
        if (!NwProp::changeNWPassword(target.conn, user, fresh, *old))
            b::failProp("password of " + user + " on " + target.server + " not changed");
        cli::Record().add("name", "User", user).add("server", "Server", target.server).add("changed", "Changed", true).print();
    });
}
