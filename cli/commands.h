// The commands of the tool; each registers its options and the callback that runs it.
#pragma once

#include <CLI/CLI.hpp>

// Each setter takes the app its command is added to and registers one subcommand there.
// set_clear_command in cli/clear.cpp shows the pattern: parsed options sit in a shared_ptr
// captured by the callback, because CLI11 runs that callback only after the whole command line is
// parsed.
void set_whoami_command(CLI::App& app);
void set_servers_command(CLI::App& app);
void set_slist_command(CLI::App& app);
void set_userlist_command(CLI::App& app);
void set_nlist_command(CLI::App& app);
void set_members_command(CLI::App& app);
void set_groups_command(CLI::App& app);
void set_equiv_command(CLI::App& app);
void set_ismember_command(CLI::App& app);
void set_fullname_command(CLI::App& app);
void set_id_command(CLI::App& app);
void set_passcheck_command(CLI::App& app);
void set_send_command(CLI::App& app);
void set_messages_command(CLI::App& app);
void set_broadcasts_command(CLI::App& app);
void set_conn_command(CLI::App& app);
void set_server_command(CLI::App& app);
void set_preferred_command(CLI::App& app);
void set_version_command(CLI::App& app);
// Drives, copies, open files and control of a server.
void set_map_command(CLI::App& app);
// Like the other setters, this only registers the command; nothing reaches the network until its
// callback runs.
void set_ncopy_command(CLI::App& app);
void set_openfiles_command(CLI::App& app);
void set_fileusers_command(CLI::App& app);
void set_attach_command(CLI::App& app);
void set_login_command(CLI::App& app);
void set_logout_command(CLI::App& app);
void set_nlm_command(CLI::App& app);
void set_ncf_command(CLI::App& app);
void set_mount_command(CLI::App& app);
void set_dismount_command(CLI::App& app);
void set_set_command(CLI::App& app);
void set_logins_command(CLI::App& app);
// Defined in cli/clear.cpp: without -y it asks on the terminal first, and with -n it prints the
// record and clears nothing.
void set_clear_command(CLI::App& app);
void set_down_command(CLI::App& app);
void set_semaphore_command(CLI::App& app);
// Takes the server command's app rather than the root, so the command it adds is a subcommand of
// server and not of the tool.
void set_server_up_command(CLI::App& server);  // registered by the server command
void set_pqlist_command(CLI::App& app);
void set_pqstat_command(CLI::App& app);
void set_job_command(CLI::App& app);
void set_queue_command(CLI::App& app);
void set_capture_command(CLI::App& app);
void set_endcap_command(CLI::App& app);
void set_nprint_command(CLI::App& app);
void set_volumes_command(CLI::App& app);
void set_volume_command(CLI::App& app);
void set_ndir_command(CLI::App& app);
void set_file_command(CLI::App& app);
void set_flag_command(CLI::App& app);
void set_trustees_command(CLI::App& app);
void set_restrict_command(CLI::App& app);
void set_usage_command(CLI::App& app);
void set_salvage_command(CLI::App& app);
void set_user_command(CLI::App& app);
void set_group_command(CLI::App& app);
void set_object_command(CLI::App& app);
void set_prop_command(CLI::App& app);
void set_setpass_command(CLI::App& app);
void set_grant_command(CLI::App& app);
void set_revoke_command(CLI::App& app);
void set_rights_command(CLI::App& app);
void set_tlist_command(CLI::App& app);
void set_trustees_of_command(CLI::App& app);
void set_logincontrol_command(CLI::App& app);
void set_account_command(CLI::App& app);
void set_network_command(CLI::App& app);
// The parameter is named app like the rest, so any of these can be given the root application or
// another subcommand.
void set_nds_command(CLI::App& app);
