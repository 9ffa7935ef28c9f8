#include "commands.h"
#include "common.h"
#include "output.h"

void set_equiv_command(CLI::App& app) {
    struct Options {
        std::string name;
        std::string other;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "equiv", "Whether a user is security equivalent to another object");
    cmd->add_option("NAME", opts->name, "User name")->required();
    cmd->add_option("OTHER", opts->other, "User or group the user may be equivalent to")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        const std::string other = cli::binderyName(opts->other, "OTHER");
        cli::Session session;
        // An unknown user would read as "not equivalent"; say so instead.
        session.requireObject(name, nwtypes::OT_USER);
        cli::Record()
            .add("name", "User", name)
            .add("equivalent", "Equivalent to", other)
            .add("result", "Security equivalent", kavel::secureEquiv(0, name, other))
            .print();
    });
}
