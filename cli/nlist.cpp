#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::TStringList;

void set_nlist_command(CLI::App& app) {
    struct Options {
        std::string type;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "nlist", "Bindery objects of one type on a server");
    cmd->add_option("TYPE", opts->type,
                    "A type name (" + cli::objectTypeNames() + "), a type number or a code as 0x0300")
        ->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::uint16_t code = cli::requireTypeCode(opts->type, "TYPE");
        cli::Session session;
        const std::uint32_t conn = cli::serverHandle(opts->server);
        // A scan ends on its first miss without a code of its own: no objects of the type is an empty list.
        const TStringList objects = kavel::getBinderyList(conn, code);
        cli::Table table({{"objectId", "Object ID"}, {"name", "Name"}});
        for (const auto& item : objects) table.addRow({cli::objectIdText(item.object), item.text});
        table.print();
    });
}
