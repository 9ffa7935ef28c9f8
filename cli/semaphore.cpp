/*
 * Implements semaphore, whose subcommands open, wait on, signal, examine and close network
 * semaphores on a server. open creates or opens a semaphore by name and prints the handle the
 * server gives; the other four take that handle. All subcommands write into one shared Options
 * object. Each callback opens a cli::Session and a ServerConnection and passes failures with
 * NWServer::lasterror to failMaybe. After open, wait and signal, printState queries the semaphore
 * and prints its handle, value and open count.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

#include <kavel/client/control_records.h>

using namespace kavel::rtl;

namespace {

// Fields of every subcommand. count defaults to 1, so wait and signal without --count step once.
// handle's 0 default cannot come from the command line, where the range check starts at 1.
struct Options {
    std::string name;
    std::uint32_t handle = 0;
    // Signed 32-bit for parsing, but checked to 0..127 and then narrowed to 16 bits for
    // createSemaphore.
    std::int32_t value = 0;
    std::uint16_t count = 1;
    std::string server;
};

// A semaphore's value and open count after a step.
void printState(cli::Session& session, std::uint32_t conn, std::uint32_t handle, cli::Record record) {
    // Reset here so that examine, which resets nothing itself, and the other callers report the
    // query's own error.
    session.resetErrors();
    std::int16_t value = 0;
    // querySemaphore returns the open count and fills value; a count of 0 is taken as failure.
    const std::uint16_t openCount = NWServer::querySemaphore(conn, handle, value);
    if (openCount == 0) cli::control::failMaybe("cannot examine semaphore " + std::to_string(handle),
                                                NWServer::lasterror);
    // record arrives by value with any earlier fields, as open's semaphore name, and the state
    // fields follow it.
    record.add("handle", "Handle", handle).add("value", "Value", value).add("openCount", "Open count", openCount).print();
}

// Builds a subcommand taking a required HANDLE and the server option; callers add --count where
// needed and the callback.
CLI::App* handleCommand(CLI::App& semaphore, const std::shared_ptr<Options>& opts, const std::string& name,
                        const std::string& description) {
    auto* cmd = cli::addCommand(semaphore, name, description);
    // Handle 0 is refused here, matching open, which treats a 0 from createSemaphore as failure.
    cmd->add_option("HANDLE", opts->handle, "Handle that semaphore open gave")->required()->check(
        CLI::Range(1u, 0xFFFFFFFFu));
    cli::control::addServerOption(*cmd, opts->server, "Server of the semaphore");
    return cmd;
}

}  // namespace

void set_semaphore_command(CLI::App& app) {
    auto opts = std::make_shared<Options>();
    auto* semaphore = cli::addCommand(app, "semaphore",
                                      "Network semaphores: open a name, wait on, signal, examine or close a handle");
    semaphore->require_subcommand(1);

    auto* open = cli::addCommand(*semaphore, "open", "Open a semaphore by name, made with --value when new");
    open->add_option("NAME", opts->name, "Semaphore name, 1 to 127 characters")->required();
    open->add_option("--value", opts->value, "Initial value of a new semaphore")->check(CLI::Range(0, 127));
    cli::control::addServerOption(*open, opts->server, "Server of the semaphore");
    open->callback([opts] {
        const std::string name = Trim(opts->name);
        // Accepts 1 to SEMAPHORE_NAME_SIZE - 1 characters after trimming; the message quotes that
        // same upper bound.
        if (name.empty() || name.size() >= nwrec::SEMAPHORE_NAME_SIZE)
            throw cli::UsageError("NAME must have 1 to " + std::to_string(nwrec::SEMAPHORE_NAME_SIZE - 1) +
                                  " characters");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        const std::uint32_t handle =
            NWServer::createSemaphore(server.handle(), name, static_cast<std::uint16_t>(opts->value));
        // A 0 handle is failure. The name is shown uppercased here and in the printed record.
        if (handle == 0) cli::control::failMaybe("cannot open semaphore " + UpperCase(name), NWServer::lasterror);
        printState(session, server.handle(), handle, cli::Record().add("name", "Semaphore", UpperCase(name)));
    });

    auto* wait = handleCommand(*semaphore, opts, "wait", "Take the semaphore --count times, without waiting");
    wait->add_option("--count", opts->count, "How many times")->check(CLI::Range(1, 0xFFFF));
    wait->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        // Takes the semaphore count times without blocking; a false result is reported as the
        // semaphore not being free.
        if (!NWServer::decSemaValue(server.handle(), opts->handle, opts->count))
            cli::control::failMaybe("semaphore " + std::to_string(opts->handle) + " is not free",
                                    NWServer::lasterror);
        printState(session, server.handle(), opts->handle, cli::Record());
    });

    auto* signal = handleCommand(*semaphore, opts, "signal", "Release the semaphore --count times");
    signal->add_option("--count", opts->count, "How many times")->check(CLI::Range(1, 0xFFFF));
    signal->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        // Releases count times; the state printed afterwards shows the new value.
        if (!NWServer::incSemaValue(server.handle(), opts->handle, opts->count))
            cli::control::failMaybe("cannot signal semaphore " + std::to_string(opts->handle), NWServer::lasterror);
        printState(session, server.handle(), opts->handle, cli::Record());
    });

    auto* examine = handleCommand(*semaphore, opts, "examine", "The semaphore's value and open count");
    examine->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        printState(session, server.handle(), opts->handle, cli::Record());
    });

    auto* close = handleCommand(*semaphore, opts, "close", "Close the semaphore; the last close removes it");
    close->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        // After a successful close only the handle is printed, since the semaphore may no longer
        // exist to be queried.
        if (!NWServer::freeSemaphore(server.handle(), opts->handle))
            cli::control::failMaybe("cannot close semaphore " + std::to_string(opts->handle), NWServer::lasterror);
        cli::Record().add("handle", "Closed", opts->handle).print();
    });
}
