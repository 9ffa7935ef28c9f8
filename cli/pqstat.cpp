/*
 * Shows the jobs of one print queue, sorted by queue position. The queue is first checked to
 * exist. The job list then supplies each job's number and its state text. Each job's entry is read
 * separately, with its size when that can be read, and the rows are sorted and printed as a table.
 */
#include <algorithm>
#include <vector>

#include <kavel/tools/Nwtools.h>

#include "commands.h"
#include "print_common.h"

using kavel::rtl::TStringList;

void set_pqstat_command(CLI::App& app) {
    struct Options {
        std::string queue;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "pqstat", "Jobs of a print queue in queue order");
    cmd->add_option("QUEUE", opts->queue, "Print queue")->required();
    cli::print::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string queue = cli::binderyName(opts->queue, "QUEUE");
        cli::Session session;
        const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
        cli::print::requireQueue(session, conn, queue);
        cli::print::resetErrors(session);
        // The job list says how each job stands (Active, Paused, Operator, Waiting); the entries give the rest.
        TStringList lines;
        // NWprint's own code is reported when it is set; when it is zero the failure came from the
        // kavel layer, so that code is reported instead.
        if (!NWprint::getQueueJobList(conn, queue, lines))
            cli::print::failWithCode("the jobs of " + queue + " could not be listed",
                                     NWprint::lasterror != 0 ? NWprint::lasterror : kavel::lasterror);
        struct Row {
            NWprint::TNWQueueJobInfo info;
            std::string state;
            cli::Json size;
        };
        std::vector<Row> rows;
        for (int i = 0; i < lines.count(); ++i) {
            Row row;
            row.info.Conn = conn;
            row.info.QueueName = queue;
            // Each list line carries its job number as the line's object; the same line's text
            // gives the state below.
            row.info.JobNumber = lines.objects(i);
            // A job removed since the list was read is no longer there to show.
            if (!NWprint::getQueueJobInfo(row.info)) continue;
            // The state is the tab-separated field with index 2 of the list line.
            row.state = Nwtools::strExtract(lines[i], '\t', 2);
            std::uint32_t size = 0;
            // A size that cannot be read stays an empty value and is shown blank; the job is not
            // dropped.
            if (NWprint::getQueueJobSize(row.info, size)) row.size = size;
            rows.push_back(std::move(row));
        }
        // The sort is stable, so jobs that report the same position keep the order the list gave
        // them.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.info.JobPosition < b.info.JobPosition; });
        cli::Table table({{"position", "Pos", true},
                          {"job", "Job", true},
                          {"owner", "Owner"},
                          {"description", "Description"},
                          {"size", "Size", true},
                          {"state", "State"},
                          {"entered", "Entered"}});
        for (const Row& row : rows)
            table.addRow({row.info.JobPosition, row.info.JobNumber, row.info.OwnerName, row.info.JobDescription,
                          row.size, row.state, cli::print::dateTimeText(row.info.EntryDateTime)});
        table.print();
    });
}
