#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void showFullName(cli::Session& session, const std::string& name) {
    // The full name of an unknown object is its own name, which would hide the typing mistake.
    session.requireType(name);
    cli::Record().add("name", "Name", name).add("fullName", "Full name", kavel::fullName(0, name)).print();
}
}  // namespace

void set_fullname_command(CLI::App& app) {
    cli::addNameCommand(app, "fullname", "Full name of a bindery object (its name when it has none)", "NAME",
                        "Object name", showFullName);
}
