#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void showWhoAmI(cli::Session& session) {
    session.resetErrors();
    const std::string name = kavel::whoAmI(0);
    session.checkKavel("whoAmI");
    if (name.empty()) cli::failWithText("whoAmI", "nobody is logged in on the primary connection");
    const std::string server = kavel::getServerName(0);
    session.checkKavel("getServerName");
    const std::uint16_t connNumber = kavel::getConnectID(0);
    session.checkKavel("getConnectID");

    // The rest describes an object that is known to exist; a "no" from the privilege checks leaves a code
    // that is an answer, not a failure.
    const std::uint16_t type = kavel::getObjType(0, name);
    const std::uint32_t id = type != 0 ? kavel::getObjNumber(0, name, type) : 0;
    cli::Record()
        .add("name", "User", name)
        .add("fullName", "Full name", kavel::fullName(0, name))
        .add("server", "Server", server)
        .add("connection", "Connection", connNumber)
        .add("objectId", "Object ID", cli::objectIdText(id))
        .add("type", "Type", cli::typeName(type))
        .add("consoleOperator", "Console operator", kavel::isConsoleOperator(0))
        .add("manager", "Manager", kavel::isNWManager(0))
        .print();
}
}  // namespace

void set_whoami_command(CLI::App& app) {
    cli::addSessionCommand(app, "whoami",
                           "Who is logged in on the primary connection, and with which rights", showWhoAmI);
}
