/*
 * Adds an "ncopy" command that copies one file through kavel::nCopy. The source must exist. A
 * destination that already exists is replaced only after confirmation or --yes, and --dry-run
 * reports the plan without touching anything. Failures come either as an error code or as an
 * EInOutError exception, and both end as a cli::Failure.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_ncopy_command(CLI::App& app) {
    struct Options {
        std::string source;
        std::string dest;
        bool yes = false;
        bool dryRun = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "ncopy",
                                "Copy a file, on its server when both ends are on NetWare volumes (F:\\DIR\\FILE "
                                "on mapped drives)");
    cmd->add_option("SOURCE", opts->source, "File to copy")->required();
    cmd->add_option("DEST", opts->dest, "Where the copy goes; an existing file is replaced")->required();
    cmd->add_flag("-y,--yes", opts->yes, "Replace an existing DEST without asking");
    cmd->add_flag("-n,--dry-run", opts->dryRun, "Show what would be copied and copy nothing");
    cmd->callback([opts] {
        if (Trim(opts->source).empty() || Trim(opts->dest).empty())
            throw cli::UsageError("SOURCE and DEST must not be empty");
        cli::Session session;
        // A missing source fails before any output, so a dry run never reports a copy that could
        // not happen.
        if (!FileExists(opts->source)) throw cli::Failure("no file " + opts->source);
        // Checked ahead of the dry-run branch so both the dry-run record and the confirmation use
        // the same answer.
        const bool replaces = FileExists(opts->dest);
        cli::Record record;
        record.add("source", "Source", opts->source).add("dest", "Destination", opts->dest);
        if (opts->dryRun) {
            record.add("replaces", "Replaces a file", replaces).add("copied", "Copied", false).print();
            return;
        }
        // With --yes the confirmation is passed over; without it, a refusal leaves the destination
        // as it was.
        if (replaces && !cli::control::confirm("Replace " + opts->dest + "?", opts->yes))
            throw cli::Failure("not confirmed; " + opts->dest + " left as it was (--yes replaces it)");
        // Cleared so failMaybe reads the code that nCopy itself left.
        session.resetErrors();
        try {
            if (!kavel::nCopy(opts->source, opts->dest))
                cli::control::failMaybe("cannot copy " + opts->source + " to " + opts->dest, kavel::lasterror);
        } catch (const EInOutError& e) {
            throw cli::Failure("cannot copy " + opts->source + " to " + opts->dest + ": " + e.what());
        }
        record.add("copied", "Copied", true).print();
    });
}
