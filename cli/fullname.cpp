#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void showFullName(cli::Session& session, const std::string& name, std::uint32_t conn) {
    // The full name of an unknown object is its own name, which would hide the typing mistake.
    session.requireType(name, conn);
    cli::Record().add("name", "Name", name).add("fullName", "Full name", kavel::fullName(conn, name)).print();
}
}  // namespace

void set_fullname_command(CLI::App& app) {
    cli::addNameCommand(app, "fullname", "Full name of a bindery object (its name when it has none)", "NAME",
                        "Object name", showFullName);
}
