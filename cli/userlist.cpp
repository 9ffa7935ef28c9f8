#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_userlist_command(CLI::App& app) {
    struct Options {
        bool all = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "userlist", "Connections of the primary server and who is logged in on them");
    cmd->add_flag("--all,-a", opts->all, "Also list connections nobody is logged in on");
    cmd->callback([opts] {
        cli::Session session;
        session.resetErrors();
        const TStringList users = kavel::getUserList(0, opts->all);
        // Our own connection is always logged in, so an empty list means the server could not be read.
        if (users.empty()) {
            session.checkKavel("getUserList");
            cli::failWithText("getUserList", "the server listed no connections");
        }
        cli::Table table({{"connection", "Connection", true}, {"name", "User"}});
        for (const auto& item : users) {
            // The server's list gives no number for a connection nobody is logged in on.
            table.addRow({item.object != 0 ? cli::Json(item.object) : cli::Json(), item.text});
        }
        table.print();
    });
}
