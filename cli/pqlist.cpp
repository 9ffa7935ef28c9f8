/*
 * Lists the print queues on one server with a job count for each. One connection is resolved and
 * the server's name is read once for all rows. The bindery is then asked for print-queue objects,
 * and each queue's job numbers are read and counted into a table.
 */
#include "commands.h"
#include "print_common.h"

using kavel::rtl::TStringList;

void set_pqlist_command(CLI::App& app) {
    struct Options {
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "pqlist", "Print queues of a server and the number of jobs in each");
    cmd->add_option("SERVER", opts->server, "Server (default: the primary server)");
    cli::print::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        cli::Session session;
        const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
        const std::string server = cli::print::serverNameOf(conn);
        cli::print::resetErrors(session);
        const TStringList queues = kavel::getBinderyList(conn, nwtypes::OT_PRINT_QUEUE);
        cli::Table table({{"queue", "Queue"}, {"server", "Server"}, {"jobs", "Jobs", true}});
        for (const auto& queue : queues) {
            NWprint::TNWJobNumbers jobs;
            // A queue whose jobs cannot be read is listed with no count rather than ending the listing.
            cli::Json count;
            if (NWprint::getQueueJobNumbers(conn, queue.text, jobs)) {
                int n = 0;
                // Entries equal to 0xFFFFFFFF are not counted, so the list {12, 0xFFFFFFFF, 40}
                // gives a count of 2.
                for (const std::uint32_t job : jobs) n += job != 0xFFFFFFFF;
                count = n;
            }
            table.addRow({queue.text, server, count});
        }
        table.print();
    });
}
