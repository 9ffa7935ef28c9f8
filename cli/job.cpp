/*
 * Builds the "job" command with its show, move, hold, release and rm subcommands over the jobs of
 * a print queue. Each subcommand parses its queue name and job numbers before opening a session,
 * then connects to the server, requires the queue and reads each job through cli::print::readJob.
 * Changes go back through NWprint calls, and a failure is reported with NWprint::lasterror. Move,
 * hold and release read the job again afterwards, so their output shows what the server now keeps.
 * readJob's clock readings let hold and release write an "as soon as possible" target back
 * unchanged.
 */
#include <unistd.h>

#include <iostream>
#include <vector>

#include "bindery_support.h"
#include "commands.h"
#include "print_common.h"

using kavel::rtl::Now;
using kavel::rtl::TDateTime;

namespace {

// Raw command-line text; withJob turns it into a checked name and number, so bad input fails
// before any connection is made.
struct JobOptions {
    std::string queue;
    std::string number;
    std::string server;
};

// Shared by show, move, hold and release; rm declares its own arguments because it takes several
// job numbers.
void addJobArguments(CLI::App& cmd, JobOptions& opts) {
    cmd.add_option("QUEUE", opts.queue, "Print queue")->required();
    cmd.add_option("NUMBER", opts.number, "Job number")->required();
    cli::print::addServerOption(cmd, opts.server);
}

// Runs body with the queue and the job a command names, once the queue is known on the server it names; the
// names are checked before the network is opened.
template <typename Body>
void withJob(const JobOptions& opts, Body body) {
    const std::string queue = cli::binderyName(opts.queue, "QUEUE");
    const std::uint32_t number = cli::print::jobNumber(opts.number);
    // The session is a local here and outlives body, so every call body makes runs inside it.
    cli::Session session;
    const std::uint32_t conn = cli::print::serverConnection(session, opts.server);
    cli::print::requireQueue(session, conn, queue);
    body(session, conn, queue, number);
}

// A job as read, and whether it waits for "as soon as possible": the library reads that as the moment of
// reading, so a target time between the clock readings around the read is taken for it.
struct ReadJob {
    NWprint::TNWQueueJobInfo info;
    bool asap = false;
};

// The two Now() readings bracket the read inclusively. For example, if before is 10:00:00.100 and
// after is 10:00:00.250, an ExecDateTime of 10:00:00.180 sets asap.
ReadJob readJob(std::uint32_t conn, const std::string& queue, std::uint32_t number) {
    ReadJob job;
    const TDateTime before = Now();
    job.info = cli::print::readJob(conn, queue, number);
    const TDateTime after = Now();
    job.asap = job.info.ExecDateTime >= before && job.info.ExecDateTime <= after;
    return job;
}

// Order decides ties. A job with a queue server attached counts as Active even when held, and a
// job with both holds shows Paused, because the user hold is checked first.
std::string stateOf(const NWprint::TNWQueueJobInfo& info) {
    if (!info.QueueServerName.empty()) return "Active";
    if (info.UserHold) return "Paused";
    if (info.OperatorHold) return "Operator";
    return "Waiting";
}

// An empty text becomes an empty cli::Json, the same absent value the records use for unknown size
// or target.
cli::Json textOrNull(const std::string& text) { return text.empty() ? cli::Json() : cli::Json(text); }

void set_show_command(CLI::App& job) {
    auto opts = std::make_shared<JobOptions>();
    auto* cmd = cli::addCommand(job, "show", "Everything the server keeps about a job");
    addJobArguments(*cmd, *opts);
    cmd->callback([opts] {
        withJob(*opts, [](cli::Session&, std::uint32_t conn, const std::string& queue, std::uint32_t number) {
            const ReadJob job = readJob(conn, queue, number);
            const NWprint::TNWQueueJobInfo& info = job.info;
            std::uint32_t size = 0;
            // The size is only reported when getQueueJobSize succeeds; otherwise the "size" field
            // is absent rather than 0.
            const bool sized = NWprint::getQueueJobSize(info, size);
            // File, size, serviced-by and target may come out absent. The target is absent for an
            // "as soon as possible" job, so the moment of reading is never shown as a real time.
            cli::Record()
                .add("queue", "Queue", queue)
                .add("server", "Server", info.ServerName)
                .add("job", "Job", info.JobNumber)
                .add("position", "Position", info.JobPosition)
                .add("owner", "Owner", info.OwnerName)
                .add("description", "Description", info.JobDescription)
                .add("file", "File", textOrNull(info.JobFileName))
                .add("size", "Size", sized ? cli::Json(size) : cli::Json())
                .add("state", "State", stateOf(info))
                .add("servicedBy", "Serviced by", textOrNull(info.QueueServerName))
                .add("entered", "Entered", cli::print::dateTimeText(info.EntryDateTime))
                .add("target", "Print after",
                     job.asap ? cli::Json() : cli::Json(cli::print::dateTimeText(info.ExecDateTime)))
                .add("autoStart", "Auto start", info.AutoStart)
                .add("restart", "Restart", info.Restart)
                .add("entryOpen", "Being written", info.EntryOpen)
                .add("userHold", "User hold", info.UserHold)
                .add("operatorHold", "Operator hold", info.OperatorHold)
                .print();
        });
    });
}

// The position is limited to 1 through 65535, which keeps it inside the std::uint16_t field.
void set_move_command(CLI::App& job) {
    struct Options : JobOptions {
        std::uint16_t position = 0;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(job, "move", "Move a job to another position in its queue");
    addJobArguments(*cmd, *opts);
    cmd->add_option("POSITION", opts->position, "New position, 1 for the head of the queue")
        ->required()
        ->check(CLI::Range(1, 65535));
    cmd->callback([opts] {
        withJob(*opts, [&opts](cli::Session& session, std::uint32_t conn, const std::string& queue,
                               std::uint32_t number) {
            // The current record is read first because setQueueJobPosition works on a job record
            // rather than on a number.
            NWprint::TNWQueueJobInfo info = cli::print::readJob(conn, queue, number);
            // Errors are reset right before the call, so the code passed to failWithCode comes
            // from setQueueJobPosition.
            cli::print::resetErrors(session);
            if (!NWprint::setQueueJobPosition(info, opts->position))
                cli::print::failWithCode("job " + std::to_string(number) + " in " + queue + " was not moved",
                                         NWprint::lasterror);
            // The server puts a position past the end at the end; show where the job is now.
            info = cli::print::readJob(conn, queue, number);
            cli::Record()
                .add("queue", "Queue", queue)
                .add("job", "Job", info.JobNumber)
                .add("position", "Position", info.JobPosition)
                .print();
        });
    });
}

// One builder serves both subcommands. hold selects the name and the description, and it is the
// value written to the chosen flag, so release clears only that flag and leaves the other hold as
// read.
void set_hold_command(CLI::App& job, bool hold) {
    struct Options : JobOptions {
        bool operatorHold = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(job, hold ? "hold" : "release",
                                hold ? "Hold a job so that it is not printed" : "Release a held job");
    addJobArguments(*cmd, *opts);
    cmd->add_flag("--operator", opts->operatorHold, "The operator's hold instead of the user's");
    cmd->callback([opts, hold] {
        withJob(*opts, [&opts, hold](cli::Session& session, std::uint32_t conn, const std::string& queue,
                                     std::uint32_t number) {
            // readJob is used rather than the plain read, because the whole record goes back and
            // asap must be known.
            ReadJob job = readJob(conn, queue, number);
            (opts->operatorHold ? job.info.OperatorHold : job.info.UserHold) = hold;
            // Written back as read, so "as soon as possible" must go back as such, not as the time of reading.
            if (job.asap) job.info.ExecDateTime = 0;
            cli::print::resetErrors(session);
            if (!NWprint::setQueueJobInfo(job.info))
                cli::print::failWithCode("job " + std::to_string(number) + " in " + queue + " was not changed",
                                         NWprint::lasterror);
            // Read again so the printed state and holds are the server's, worked out by stateOf.
            const NWprint::TNWQueueJobInfo info = cli::print::readJob(conn, queue, number);
            cli::Record()
                .add("queue", "Queue", queue)
                .add("job", "Job", info.JobNumber)
                .add("state", "State", stateOf(info))
                .add("userHold", "User hold", info.UserHold)
                .add("operatorHold", "Operator hold", info.OperatorHold)
                .print();
        });
    });
}

// Removes several jobs at once. All numbers are parsed and every job is read before anything
// changes. Unless --yes or --dry-run is given, the jobs are listed and a confirmation is asked
// for. A failed removal does not stop the loop; the table is printed first and only then does the
// first failure end the command.
void set_rm_command(CLI::App& job) {
    struct Options {
        std::string queue;
        std::vector<std::string> numbers;
        std::string server;
        bool yes = false;
        bool dryRun = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(job, "rm", "Remove jobs from a queue");
    cmd->add_option("QUEUE", opts->queue, "Print queue")->required();
    cmd->add_option("NUMBER", opts->numbers, "Job numbers")->required();
    cli::print::addServerOption(*cmd, opts->server);
    cmd->add_flag("-y,--yes", opts->yes, "Remove without asking");
    cmd->add_flag("-n,--dry-run", opts->dryRun, "Show what would be removed and remove nothing");
    cmd->callback([opts] {
        const std::string queue = cli::binderyName(opts->queue, "QUEUE");
        std::vector<std::uint32_t> numbers;
        for (const std::string& text : opts->numbers) numbers.push_back(cli::print::jobNumber(text));
        cli::Session session;
        const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
        cli::print::requireQueue(session, conn, queue);
        // Every job is read first: one that does not exist stops the command before anything is removed.
        std::vector<NWprint::TNWQueueJobInfo> jobs;
        for (const std::uint32_t number : numbers) jobs.push_back(cli::print::readJob(conn, queue, number));

        cli::Table table({{"job", "Job", true}, {"owner", "Owner"}, {"description", "Description"},
                          {"removed", "Removed"}});
        // --dry-run skips the question as well, because it removes nothing.
        if (!opts->dryRun && !opts->yes) {
            // Standard input (descriptor 0) is not a terminal, so no answer can be typed. A usage
            // error is thrown rather than removing anything unasked.
            if (!isatty(0))
                throw cli::UsageError("job rm removes jobs only with --yes when no terminal is attached");
            for (const auto& info : jobs)
                std::cerr << "  job " << info.JobNumber << "  " << info.OwnerName << "  " << info.JobDescription
                          << '\n';
            // The question reads "Remove 1 job from Q?" for one job and "Remove 3 jobs from Q?"
            // for three; a refusal throws before any removal.
            if (!cli::bindery::confirm("Remove " + std::to_string(jobs.size()) +
                                           (jobs.size() == 1 ? " job" : " jobs") + " from " + queue + "?",
                                       false))
                throw cli::Failure("nothing removed");
        }
        std::string failure;
        std::int32_t failureCode = 0;
        for (const auto& info : jobs) {
            bool removed = false;
            if (!opts->dryRun) {
                // Cleared for each job, so failureCode belongs to the job that failed and not to
                // an earlier call.
                NWprint::lasterror = 0;
                removed = NWprint::deleteQueueJob(info);
                // Only the first failure's message and code are kept. Later jobs are still tried,
                // and each failed row shows removed as false.
                if (!removed && failure.empty()) {
                    failure = "job " + std::to_string(info.JobNumber) + " in " + queue + " was not removed";
                    failureCode = NWprint::lasterror;
                }
            }
            // In a dry run every row shows removed as false.
            table.addRow({info.JobNumber, info.OwnerName, info.JobDescription, removed});
        }
        table.print();
        // The failure is raised only after the table, so the output still shows which jobs went.
        if (!failure.empty()) cli::print::failWithCode(failure, failureCode);
    });
}

}  // namespace

// require_subcommand(1) makes exactly one subcommand mandatory. set_hold_command is called twice,
// once for "hold" and once for "release".
void set_job_command(CLI::App& app) {
    auto* job = cli::addCommand(app, "job", "Show, move, hold, release and remove the jobs of a print queue");
    job->require_subcommand(1);
    set_show_command(*job);
    set_move_command(*job);
    set_hold_command(*job, true);
    set_hold_command(*job, false);
    set_rm_command(*job);
}
