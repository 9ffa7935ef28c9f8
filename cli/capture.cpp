/*
 * Adds the capture command, which routes a printer port to a print queue, and its show subcommand,
 * which lists port captures. Both print through captureTable and captureRow, so a new capture
 * appears in the same columns that show uses. When show was given, the main callback does nothing.
 * Otherwise it checks the port, the queue name and the text lengths, then connects and requires
 * the queue. Finally it calls NWprint::capture with flags built from the options and reads the
 * port back.
 */
#include "commands.h"
#include "print_common.h"

namespace {

std::string portName(std::uint8_t device) { return "LPT" + std::to_string(device); }

// One port's capture as a table row; a port that is not captured has only its name.
std::vector<cli::Json> captureRow(std::uint8_t device) {
    // Cleared so that a failure of getCaptureFlags reports its own code.
    NWprint::lasterror = 0;
    NWprint::TNWCaptureFlags flags;
    if (!NWprint::getCaptureFlags(device, flags))
        cli::print::failWithCode("the capture of " + portName(device) + " could not be read", NWprint::lasterror);
    // The flags are read even for a port that is not captured, so an unreadable port ends the
    // command instead of showing as not captured.
    if (!NWprint::isCaptured(device)) return {portName(device), false};
    const auto orNull = [](const std::string& text) { return text.empty() ? cli::Json() : cli::Json(text); };
    // Empty texts and a zero tab size or timeout become null, so they show as unset rather than as
    // blanks or 0.
    return {portName(device),
            true,
            orNull(flags.QueueName),
            kavel::getServerName(flags.Conn),
            flags.Copies,
            flags.TabSize > 0 ? cli::Json(flags.TabSize) : cli::Json(),
            orNull(flags.FormName),
            orNull(flags.BannerText),
            flags.FlushTimeout > 0 ? cli::Json(flags.FlushTimeout) : cli::Json(),
            flags.KeepOnClose};
}

cli::Table captureTable() {
    // The column order must match the order of the values captureRow returns.
    return cli::Table({{"port", "Port"},
                       {"captured", "Captured"},
                       {"queue", "Queue"},
                       {"server", "Server"},
                       {"copies", "Copies", true},
                       {"tabs", "Tabs", true},
                       {"form", "Form"},
                       {"banner", "Banner"},
                       {"timeout", "Timeout", true},
                       {"keep", "Keep"}});
}

void set_show_command(CLI::App& capture) {
    struct Options {
        std::string port;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(capture, "show", "The capture of one printer port, or of all of them");
    cmd->add_option("LPTn", opts->port, "Printer port (default: every port of this workstation)");
    cmd->callback([opts] {
        const std::uint8_t only = opts->port.empty() ? 0 : cli::print::deviceNumber(opts->port);
        cli::Session session;
        cli::print::resetErrors(session);
        std::uint8_t first = only, last = only;
        // With no port named, ports 1 to getMaxPrinters are listed. A result of 0 means the count
        // is unknown and ends the command.
        if (only == 0) {
            first = 1;
            last = NWprint::getMaxPrinters();
            if (last == 0) cli::print::failWithCode("the workstation's printer ports are unknown", NWprint::lasterror);
        }
        cli::Table table = captureTable();
        // An unsigned counter keeps the loop from wrapping when last is 255, which a uint8_t
        // counter would do forever.
        for (unsigned device = first; device <= last; ++device) table.addRow(captureRow(static_cast<std::uint8_t>(device)));
        table.print();
    });
}

}  // namespace

void set_capture_command(CLI::App& app) {
    struct Options {
        std::string port;
        std::string queue;
        std::string server;
        std::string banner;
        std::string form;
        std::int32_t copies = 1;
        std::int32_t tabs = 0;
        std::int32_t timeout = 0;
        bool noFormFeed = false;
        bool keep = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "capture", "Send what is printed on a printer port to a print queue");
    // Zero or one subcommand: the plain form, capture LPTn QUEUE, has none.
    cmd->require_subcommand(0, 1);
    // The positionals are optional so that capture show parses; the callback demands both when
    // show is absent.
    cmd->add_option("LPTn", opts->port, "Printer port, LPT1 to LPT9");
    cmd->add_option("QUEUE", opts->queue, "Print queue");
    cli::print::addServerOption(*cmd, opts->server);
    cmd->add_option("--banner", opts->banner, "Banner text, up to 12 characters (default: no banner)");
    cmd->add_option("--copies", opts->copies, "Copies of each job (default: 1)")->check(CLI::Range(1, 65535));
    cmd->add_option("--form", opts->form, "Form name, up to 12 characters");
    cmd->add_flag("--no-form-feed", opts->noFormFeed, "No form feed at the end of a job");
    cmd->add_option("--tabs", opts->tabs, "Expand tabs to this many columns (default: tabs as they are)")
        ->check(CLI::Range(0, 255));
    cmd->add_option("--timeout", opts->timeout, "Submit the job after this many idle seconds (default: never)")
        ->check(CLI::Range(0, 65535));
    cmd->add_flag("--keep", opts->keep, "Keep capturing when the port is closed");
    set_show_command(*cmd);
    cmd->callback([opts, cmd] {
        // When show was given, this callback does nothing, and the capture options are ignored.
        if (!cmd->get_subcommands().empty()) return;
        if (opts->port.empty() || opts->queue.empty())
            throw cli::UsageError("capture needs a printer port and a queue: capture LPTn QUEUE");
        const std::uint8_t device = cli::print::deviceNumber(opts->port);
        const std::string queue = cli::binderyName(opts->queue, "QUEUE");
        // The client keeps 12 characters of each; more would be cut without a word.
        if (opts->banner.size() > 12) throw cli::UsageError("--banner takes at most 12 characters");
        if (opts->form.size() > 12) throw cli::UsageError("--form takes at most 12 characters");
        cli::Session session;
        const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
        cli::print::requireQueue(session, conn, queue);

        NWprint::TNWCaptureFlags flags;
        flags.Copies = opts->copies;
        flags.TabSize = opts->tabs;
        flags.FlushTimeout = opts->timeout;
        flags.FormName = opts->form;
        flags.BannerText = opts->banner;
        // Form feed is on unless --no-form-feed is given.
        flags.FormFeed = !opts->noFormFeed;
        flags.KeepOnClose = opts->keep;
        cli::print::resetErrors(session);
        // NWprint's code is preferred, and kavel's last error is used only when NWprint kept none.
        if (!NWprint::capture(conn, queue, device, flags))
            cli::print::failWithCode(portName(device) + " was not captured to " + queue,
                                     NWprint::lasterror != 0 ? NWprint::lasterror : kavel::lasterror);
        // The port is read back after capturing, so the table shows what the client now holds.
        cli::Table table = captureTable();
        table.addRow(captureRow(device));
        table.print();
    });
}
