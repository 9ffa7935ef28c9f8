/*
 * Registers openfiles, which lists the files one connection holds open on a server, each with its
 * lock type.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

#include <kavel/client/nwerrors.h>

using namespace kavel::rtl;

namespace {
// The server ends every scan of open files with this code; only another one is a failure.
constexpr std::int32_t kEndOfScan = static_cast<std::int32_t>(nwerr::FAILURE);
}  // namespace

void set_openfiles_command(CLI::App& app) {
    struct Options {
        std::uint16_t number = 0;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "openfiles", "Files a connection of the server holds open");
    // The connectionNumber() check rejects a bad CONN while parsing, before any session opens.
    cmd->add_option("CONN", opts->number, "Connection number")->required()->check(cli::connectionNumber());
    cli::control::addServerOption(*cmd, opts->server, "Server of the connection");
    cmd->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        const TStringList files = kavel::getConnOpenFiles(server.handle(), opts->number);
        // A failure is reported only when nothing came back and the code is neither 0 nor the
        // end-of-scan code; a partial list is printed even if an error code is set.
        if (files.empty() && kavel::lasterror != 0 && kavel::lasterror != kEndOfScan)
            cli::control::failWith("cannot list the open files of connection " + std::to_string(opts->number) +
                                       " on " + server.name(),
                                   kavel::lasterror);
        // file.object carries the lock type, printed right-aligned as a number.
        cli::Table table({{"file", "File"}, {"lockType", "Lock type", true}});
        for (const auto& file : files) table.addRow({file.text, file.object});
        table.print();
    });
}
