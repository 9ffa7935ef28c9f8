#include <unistd.h>

#include <filesystem>

#include "commands.h"
#include "print_common.h"

void set_nprint_command(CLI::App& app) {
    struct Options {
        std::string file;
        std::string queue;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "nprint", "Print a file through a print queue");
    cmd->add_option("FILE", opts->file, "File to print")->required();
    cmd->add_option("QUEUE", opts->queue, "Print queue")->required();
    cli::print::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string queue = cli::binderyName(opts->queue, "QUEUE");
        // The library would submit an empty job for a file it cannot open; a user wants to hear of it instead.
        std::error_code error;
        if (!std::filesystem::is_regular_file(opts->file, error))
            throw cli::UsageError("no file to print: " + opts->file);
        if (::access(opts->file.c_str(), R_OK) != 0) throw cli::UsageError("cannot read " + opts->file);
        cli::Session session;
        const std::uint32_t conn = cli::print::serverConnection(session, opts->server);
        cli::print::requireQueue(session, conn, queue);
        cli::print::resetErrors(session);
        // The client tells a workstation file from a network path by its leading "/", so the file goes by its
        // full name.
        const std::string file = std::filesystem::absolute(opts->file, error).string();
        if (!NWprint::NPrint(conn, queue, file)) {
            const std::int32_t code = NWprint::lasterror != 0 ? NWprint::lasterror : kavel::lasterror;
            cli::print::failWithCode(opts->file + " was not printed to " + queue, code);
        }
        cli::Record()
            .add("file", "File", opts->file)
            .add("queue", "Queue", queue)
            .add("server", "Server", cli::print::serverNameOf(conn))
            .add("bytes", "Bytes", std::filesystem::file_size(opts->file, error))
            .print();
    });
}
