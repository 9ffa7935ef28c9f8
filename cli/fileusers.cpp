/*
 * Registers "fileusers", which lists the connections that have a given file open. The library
 * returns lines of text, each with a connection number. Text output prints the lines as they are.
 * JSON output keeps only entries with a nonzero number and takes the user name from the text after
 * the first ']'.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_fileusers_command(CLI::App& app) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "fileusers", "Connections that have a file open");
    cmd->add_option("PATH", opts->path, "The file: VOLUME:DIR\\FILE, SERVER/VOLUME:DIR\\FILE or F:\\DIR\\FILE")
        ->required();
    cli::control::addServerOption(*cmd, opts->server, "Server of a VOLUME:DIR path");
    cmd->callback([opts] {
        // A blank or whitespace-only path is refused before any session opens.
        if (Trim(opts->path).empty()) throw cli::UsageError("PATH must not be empty");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        const TStringList users = kavel::getOpenFileUsers(server.handle(), opts->path);
        if (users.empty()) {
            // The path did not parse, or the server refused the scan; the client says which.
            kavel::TNWPathParts parts;
            // When the scan left no error code, getPathInfo runs only to set the code from parsing
            // the path, so failMaybe has a cause to report.
            if (kavel::lasterror == 0) kavel::getPathInfo(opts->path, parts);
            cli::control::failMaybe("cannot list the users of " + opts->path, kavel::lasterror);
        }
        if (!cli::globals().json) {
            for (const auto& user : users) std::cout << user.text << '\n';
            return;
        }
        cli::Json list = cli::Json::array();
        for (const auto& user : users) {
            if (user.object == 0) continue;  // "[0]  None" and "[0]  Unknown" name no connection
            // For text "[12]  SUPERVISOR" the user is "SUPERVISOR"; with no ']' the user is an
            // empty string, and the connection number always comes from user.object.
            const std::size_t close = user.text.find(']');
            list.push_back({{"connection", user.object},
                            {"user", close == std::string::npos ? "" : Trim(user.text.substr(close + 1))}});
        }
        std::cout << list.dump(2) << '\n';
    });
}
