#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void makePreferred(cli::Session& session, const std::string& name) {
    session.resetErrors();
    std::uint32_t conn = 0;
    if (!kavel::setPreferredServer(name, conn)) {
        session.checkKavel("setPreferredServer");
        cli::failWithText("setPreferredServer", name + " was not made the preferred server");
    }
    cli::Record()
        .add("server", "Preferred server", name)
        .add("handle", "Connection handle", conn != 0 ? cli::Json(conn) : cli::Json())
        .print();
}
}  // namespace

void set_preferred_command(CLI::App& app) {
    cli::addNameCommand(app, "preferred", "Make a server the preferred (primary) one", "SERVER", "Server name",
                        makePreferred);
}
