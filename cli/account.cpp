/*
 * Adds the account command. It finds the user's bindery type on the -S server or on the primary
 * one, then reads the user's account status through NwProp. It prints the first two entries as
 * balance and credit limit, and ends the command with NwProp's code when the read fails.
 */
#include <kavel/bindery/NwProp.h>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

using namespace kavel::rtl;

void set_account_command(CLI::App& app) {
    struct Options {
        std::string user, server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "account", "Account balance and credit limit of a user");
    cmd->add_option("USER", opts->user, "User name")->required();
    cli::bindery::addServerOption(*cmd, opts->server);
    // opts is shared with the callback, so the values CLI11 filled while parsing are still alive
    // when the callback runs later.
    cmd->callback([opts] {
        namespace b = cli::bindery;
        const std::string user = cli::binderyName(opts->user, "USER");
        cli::Session session;
        const b::Target target = b::connect(session, opts->server);
        const std::uint16_t type = b::requireType(target, user);
        NwProp::TNWAccountStatus status = {};
        // Cleared again after requireType's lookup, so a failure below carries the code of
        // getAccountStatus alone.
        b::resetCodes();
        // The operation passes its connection on unchanged, so the primary one is named here.
        const std::uint32_t conn = target.conn != 0 ? target.conn : kavel::getPrimaryServerID();
        if (!NwProp::getAccountStatus(conn, user, type, status))
            b::failProp("no account balance for " + user + " on " + target.server);
        cli::Record()
            .add("name", "User", user)
            .add("server", "Server", target.server)
            .add("balance", "Balance", status[0])
            .add("creditLimit", "Credit limit", status[1])
            .print();
    });
}
