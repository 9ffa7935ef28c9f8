// The whole tool as one call: the commands built, the command line parsed and run, the exit status answered.
// Exit status: 0 done, 1 an operation failed, 2 the command line was not usable.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

#include "commands.h"
#include "common.h"
#include "output.h"
#include "text.h"

namespace {
// CLI11 reports a mistyped command as a missing one; name the word it could not place instead.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* command = &app;
    std::string path;
    while (!command->get_subcommands().empty()) {
        command = command->get_subcommands().front();
        path += command->get_name() + " ";
    }
    const auto extras = command->remaining();
    if (command->get_require_subcommand_min() > 0 && !extras.empty())
        return "unknown command '" + path + extras.front() + "'";
    return error.what();
}
}  // namespace

int cli::run(int argc, const char* const* argv) {
    globals() = Globals{};  // each run starts from the defaults, also when one process runs the tool again
    CLI::App app{"NetWare utilities over the Kavel library", "kavel"};
    app.require_subcommand(1);
    cli::addGlobalOptions(app);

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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << "kavel: " << usageMessage(app, e) << '\n';
        return 2;
    } catch (const cli::UsageError& e) {
        std::cerr << "kavel: " << cli::text::escapeControls(e.what()) << '\n';
        return 2;
    } catch (const cli::Failure& e) {
        std::cerr << "kavel: " << cli::text::printable(e.what()) << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kavel: " << cli::text::escapeControls(e.what()) << '\n';
        return 1;
    }
    // A result that did not reach its reader is a failure, whatever the network did.
    if (!cli::outputWritten()) {
        std::cerr << "kavel: cannot write the output: " << std::strerror(errno ? errno : EIO) << '\n';
        return 1;
    }
    return 0;
}
