/*
 * Builds the three queue subcommands from one table, where each entry gives a subcommand name, its
 * help, and the NWprint function that reads that member list. Every callback checks that the queue
 * exists, reads the members, and prints each one with its bindery type.
 */
#include "commands.h"
#include "print_common.h"

using kavel::rtl::TStringList;

namespace {

struct MemberList {
    const char* name;
    const char* description;
    TStringList (*read)(std::uint32_t, const std::string&);
};

// Adding an entry here adds a subcommand; its reader must take a connection and a queue name and
// return the member names.
constexpr MemberList kLists[] = {
    {"users", "Users and groups that may submit jobs to a queue", NWprint::getQueueUsers},
    {"operators", "Operators of a queue", NWprint::getQueueOperators},
    {"servers", "Print servers that may service a queue", NWprint::getQueueServers},
};

}  // namespace

void set_queue_command(CLI::App& app) {
    auto* queue = cli::addCommand(app, "queue", "Users, operators and servers of a print queue");
    queue->require_subcommand(1);
    for (const MemberList& list : kLists) {
        struct Options {
            std::string queue;
            std::string server;
        };
        // A fresh Options is made on each pass, so each subcommand binds its own fields; the
        // reader is captured by value.
        auto opts = std::make_shared<Options>();
        auto* cmd = cli::addCommand(*queue, list.name, list.description);
        cmd->add_option("QUEUE", opts->queue, "Print queue")->required();
        cli::print::addServerOption(*cmd, opts->server);
        cmd->callback([opts, read = list.read] {
            const std::string name = cli::binderyName(opts->queue, "QUEUE");
            cli::Session session;
            const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
            cli::print::requireQueue(session, conn, name);
            const TStringList members = read(conn, name);
            cli::Table table({{"name", "Name"}, {"type", "Type"}});
            // Each member costs one more lookup on the server to find its type.
            for (const auto& member : members)
                table.addRow({member.text, cli::typeName(kavel::getObjType(conn, member.text))});
            table.print();
        });
    }
}
