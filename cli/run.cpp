// The whole tool as one call: the commands built, the command line parsed and run, the exit status answered.
// Exit status: 0 done, 1 an operation failed, 2 the command line was not usable.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "commands.h"
#include "common.h"
#include "output.h"
#include "text.h"

namespace {

// Help that reads as help: an option shows the word for its value (--server NAME), never the parser's type
// and check annotations; defaults are told in the option's own text, where they are the real ones.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string out;
        const bool positional = opt->get_lnames().empty() && opt->get_snames().empty();
        const bool flag = opt->get_items_expected_max() == 0 || opt->get_expected_max() == 0;
        if (!flag && !positional) {
            if (!opt->get_option_text().empty()) {
                out = " " + opt->get_option_text();
            } else {
                std::string word = opt->get_lnames().empty() ? opt->get_snames().front() : opt->get_lnames().front();
                for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                out = " " + word;
            }
        }
        if (!opt->get_default_str().empty()) out += " (default: " + opt->get_default_str() + ")";
        return out;
    }
};

const char* const kFooter =
    "Every command takes --json (one JSON document; errors as a JSON object on standard error), --no-header\n"
    "and --network DIR. Commands that read or change a server take -S/--server NAME.\n"
    "Exit status: 0 done, 1 the operation failed, 2 the command line was not usable.\n"
    "Yes/no commands (ismember, equiv, passcheck, rights checks) print yes or no and exit 0; with -q/--quiet\n"
    "they print nothing and answer by exit status: 0 yes, 1 no, 2 usage error, 3 the operation failed.\n"
    "See 'kavel help COMMAND' for a command's options.";

// `kavel help [COMMAND ...]`: the help of the tool or of the command named by the words.
void addHelpCommand(CLI::App& app) {
    auto words = std::make_shared<std::vector<std::string>>();
    auto* cmd = app.add_subcommand("help", "Show the help of kavel or of a command");
    cmd->add_option("COMMAND", *words, "The command, as kavel help server time");
    cmd->callback([&app, words] {
        const CLI::App* command = &app;
        std::string path = "kavel";
        for (const std::string& word : *words) {
            const CLI::App* next = nullptr;
            try {
                next = command->get_subcommand(word);
            } catch (const CLI::OptionNotFound&) {
            }
            if (next == nullptr || word == "help")
                throw cli::UsageError("no command '" + (path == "kavel" ? word : path.substr(6) + " " + word) +
                                          "'; see kavel help",
                                      word);
            command = next;
            path += " " + word;
        }
        // Straight from the formatter: help() would follow the parsed subcommand, which is this one.
        std::cout << command->get_formatter()->make_help(command, path, CLI::AppFormatMode::Normal);
    });
}

// The argument at fault in a parse error, when CLI11's text names one in quotes or after a colon.
std::string faultyArgument(const std::string& message) {
    if (const auto open = message.find('\''); open != std::string::npos)
        if (const auto close = message.find('\'', open + 1); close != std::string::npos)
            return message.substr(open + 1, close - open - 1);
    return {};
}

// CLI11 reports a mistyped command as a missing one; name the word it could not place instead.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* command = &app;
    std::string path;
    while (!command->get_subcommands().empty()) {
        command = command->get_subcommands().front();
        path += command->get_name() + " ";
    }
    const auto extras = command->remaining();
    if (!command->get_subcommands([](const CLI::App*) { return true; }).empty() && !extras.empty())
        return "unknown command '" + path + extras.front() + "'";
    return error.what();
}
}  // namespace

int cli::run(int argc, const char* const* argv) {
    globals() = Globals{};  // each run starts from the defaults, also when one process runs the tool again
    cli::closeOpenedServers();
    CLI::App app{"NetWare utilities over the Kavel library", "kavel"};
    // Set before any command is added: each command takes the formatter of the one it is added to.
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kFooter);
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", "kavel " + std::string(cli::kToolVersion) + "\n");
    app.set_help_flag("-h,--help", "Show this help and exit");
    cli::addGlobalOptions(app);
    addHelpCommand(app);

    set_whoami_command(app);
    set_servers_command(app);
    set_slist_command(app);
    set_userlist_command(app);
    set_nlist_command(app);
    set_members_command(app);
    set_groups_command(app);
    set_equiv_command(app);
    set_ismember_command(app);
    set_fullname_command(app);
    set_id_command(app);
    set_passcheck_command(app);
    set_send_command(app);
    set_messages_command(app);
    set_broadcasts_command(app);
    set_conn_command(app);
    set_server_command(app);
    set_preferred_command(app);
    set_version_command(app);
    set_pqlist_command(app);
    set_pqstat_command(app);
    set_job_command(app);
    set_queue_command(app);
    set_capture_command(app);
    set_endcap_command(app);
    set_nprint_command(app);
    set_map_command(app);
    set_ncopy_command(app);
    set_openfiles_command(app);
    set_fileusers_command(app);
    set_attach_command(app);
    set_login_command(app);
    set_logout_command(app);
    set_nlm_command(app);
    set_ncf_command(app);
    set_mount_command(app);
    set_dismount_command(app);
    set_set_command(app);
    set_logins_command(app);
    set_clear_command(app);
    set_down_command(app);
    set_semaphore_command(app);
    set_volumes_command(app);
    set_volume_command(app);
    set_ndir_command(app);
    set_file_command(app);
    set_flag_command(app);
    set_trustees_command(app);
    set_restrict_command(app);
    set_usage_command(app);
    set_salvage_command(app);
    set_user_command(app);
    set_group_command(app);
    set_object_command(app);
    set_prop_command(app);
    set_setpass_command(app);
    set_grant_command(app);
    set_revoke_command(app);
    set_rights_command(app);
    set_tlist_command(app);
    set_trustees_of_command(app);
    set_logincontrol_command(app);
    set_account_command(app);
    set_network_command(app);
    set_nds_command(app);

    // --json is known before parsing, so that even a command line CLI11 cannot read gets a JSON error.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
        if (std::string_view(argv[i]) == "--json") cli::globals().json = true;
    // A yes/no command asked with -q answers a failure with its own exit status.
    auto failed = [] { return cli::globals().question && cli::globals().quiet ? 3 : 1; };
    int status = 0;
    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) {
            // kavel alone: what it can do, and nothing done.
            std::cout << app.help();
        }
    } catch (const CLI::ParseError& e) {
        cli::closeOpenedServers();
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        const std::string message = usageMessage(app, e);
        cli::reportError(message + "; see kavel help", 0, faultyArgument(message));
        return 2;
    } catch (const cli::UsageError& e) {
        cli::closeOpenedServers();
        cli::reportError(e.what(), 0, e.argument());
        return 2;
    } catch (const cli::Failure& e) {
        cli::closeOpenedServers();
        cli::reportError(e.what(), e.code(), e.argument());
        return failed();
    } catch (const std::exception& e) {
        cli::closeOpenedServers();
        cli::reportError(e.what(), 0, {}, false);
        return failed();
    }
    cli::closeOpenedServers();
    // A result that did not reach its reader is a failure, whatever the network did.
    if (!cli::outputWritten()) {
        cli::reportError(std::string("cannot write the output: ") + std::strerror(errno ? errno : EIO), 0, {});
        return failed();
    }
    if (cli::globals().question && cli::globals().quiet && cli::globals().answeredNo) status = 1;
    return status;
}
