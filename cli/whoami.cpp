/*
 * Registers the whoami command, which shows who is logged in on a server from this workstation,
 * with the connection number, object ID, type, full name and privileges. Choosing the server is
 * left to addServerCommand, which is handed showWhoAmI.
 */
#include "commands.h"
#include "common.h"
#include "output.h"

namespace {
void showWhoAmI(cli::Session& session, std::uint32_t conn) {
    session.resetErrors();
    const std::string name = kavel::whoAmI(conn);
    // The code is saved right after whoAmI, before getServerName runs. An empty name with code 0
    // means nobody is logged in; with any other code it means the read failed.
    const std::int32_t code = kavel::lasterror;
    const std::string server = kavel::getServerName(conn);
    if (name.empty())
        cli::failWith(code != 0 ? "cannot tell who is logged in on " + server
                                : "nobody is logged in on " + server + " at this workstation",
                      code);
    session.resetErrors();
    const std::uint16_t connNumber = kavel::getConnectID(conn);
    if (connNumber == 0) cli::failWith("cannot read the connection number on " + server, kavel::lasterror);

    // The rest describes an object that is known to exist; a "no" from the privilege checks leaves a code
    // that is an answer, not a failure.
    const std::uint16_t type = kavel::getObjType(conn, name);
    // A type of 0 skips the ID lookup, and the ID column is left empty.
    const std::uint32_t id = type != 0 ? kavel::getObjNumber(conn, name, type) : 0;
    cli::Record()
        .add("name", "User", name)
        .add("fullName", "Full name", kavel::fullName(conn, name))
        .add("server", "Server", server)
        .add("connection", "Connection", connNumber)
        .add("objectId", "Object ID", id != 0 ? cli::Json(cli::objectIdText(id)) : cli::Json())
        .add("type", "Type", cli::typeName(type))
        .add("consoleOperator", "Console operator", kavel::isConsoleOperator(conn))
        .add("manager", "Manager", kavel::isNWManager(conn))
        .print();
}
}  // namespace

void set_whoami_command(CLI::App& app) {
    cli::addServerCommand(app, "whoami", "Who is logged in on a server from this workstation, and with which rights",
                          showWhoAmI);
}
