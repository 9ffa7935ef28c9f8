#include "commands.h"
#include "common.h"
#include "output.h"

void set_id_command(CLI::App& app) {
    struct Options {
        std::string name;
        std::string type;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "id", "Object ID and type of a bindery object");
    cmd->add_option("NAME", opts->name, "Object name")->required();
    CLI::Option* typeOption = cmd->add_option("--type,-t", opts->type,
                                              "Object type: one of " + cli::objectTypeNames() +
                                                  ", or a type code as 0x0700 "
                                                  "(default: the first type the name exists as)");
    cmd->callback([opts, typeOption] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        std::uint16_t type = 0;
        if (typeOption->count() > 0) {
            const auto code = cli::objectTypeCode(opts->type);
            if (!code)
                throw cli::UsageError("unknown object type '" + opts->type +
                                      "'; use one of: " + cli::objectTypeNames() + ", or a code as 0x0700");
            type = *code;
        }
        cli::Session session;
        if (type == 0) type = session.requireType(name);
        const std::uint32_t id = session.requireObject(name, type);
        cli::Record()
            .add("name", "Name", name)
            .add("objectId", "Object ID", cli::objectIdText(id))
            .add("type", "Type", cli::typeName(type))
            .print();
    });
}
