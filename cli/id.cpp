/*
 * Registers the "id" command, which resolves a bindery object name to its object ID and type and
 * prints them as one record. The name and any --type are checked before a session or connection
 * exists. Without --type, the type is looked up from the name, and then the object is required
 * under that type.
 */
#include "commands.h"
#include "common.h"
#include "output.h"

void set_id_command(CLI::App& app) {
    struct Options {
        std::string name;
        std::string type;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "id", "Object ID and type of a bindery object");
    cmd->add_option("NAME", opts->name, "Object name")->required();
    CLI::Option* typeOption =
        cmd->add_option("--type,-t", opts->type,
                        "Object type: a name (" + cli::objectTypeNames() +
                            "), a type number or a code as 0x0700 (default: the first type the name exists as)")
            ->option_text("TYPE");
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts, typeOption] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        // count() tells whether --type was given at all; when it was not, type stays 0 and the
        // lookup below picks the type.
        std::uint16_t type = typeOption->count() > 0 ? cli::requireTypeCode(opts->type, "--type") : 0;
        cli::Session session;
        const std::uint32_t conn = cli::serverHandle(opts->server);
        if (type == 0) type = session.requireType(name, conn);
        const std::uint32_t id = session.requireObject(name, type, conn);
        cli::Record()
            .add("name", "Name", name)
            .add("objectId", "Object ID", cli::objectIdText(id))
            .add("type", "Type", cli::typeName(type))
            .print();
    });
}
