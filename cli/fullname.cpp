#include "commands.h"
#include "common.h"
#include "output.h"

void set_fullname_command(CLI::App& app) {
    struct Options {
        std::string name;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "fullname", "Full name of a bindery object (its name when it has none)");
    cmd->add_option("NAME", opts->name, "Object name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        cli::Session session;
        // The full name of an unknown object is its own name, which would hide the typing mistake.
        session.requireType(name);
        cli::Record().add("name", "Name", name).add("fullName", "Full name", kavel::fullName(0, name)).print();
    });
}
