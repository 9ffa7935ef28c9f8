/*
 * Implements salvage, whose three subcommands work on the deleted but salvageable files of a
 * directory. list shows each file's size, deletion time, deletor and owner. recover brings one
 * file back, under a new name if given. purge removes all of them after confirmation. Paths go
 * through cli::netwarePath with the optional server, and list and purge refuse wildcards through
 * directoryPath. Each callback opens a cli::Session and resets its errors before the library
 * calls. readList checks that the directory exists, and purge counts the list before and after to
 * report how many files went.
 */
#include <unistd.h>

#include <iostream>

#include <kavel/bindery/NwProp.h>

#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

using kavel::rtl::LowerCase;
using kavel::rtl::Trim;
using kavel::rtl::UpperCase;

namespace {

// A directory of salvageable files, as the list and purge take it: no pattern, nothing after it.
std::string directoryPath(const std::string& text, const std::string& server) {
    const std::string path = cli::netwarePath(text, server);
    // The whole text is rejected, with the user's own spelling quoted, rather than the resolved
    // path.
    if (cli::hasWildcard(path)) throw cli::UsageError("give a directory, not a pattern: '" + text + "'");
    return path;
}

// Asks on the terminal; without one (a script, a pipe) the answer is No.
bool confirmed(const std::string& question) {
    // Without a terminal the prompt is not even printed, so a piped or scripted purge needs --yes.
    if (isatty(STDIN_FILENO) == 0) return false;
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    // End of input or a read error counts as No.
    if (!std::getline(std::cin, answer)) return false;
    // Trimmed and lowercased, so " Yes " is accepted, while an empty line, meaning just Enter, is
    // No.
    answer = LowerCase(Trim(answer));
    return answer == "y" || answer == "yes";
}

void listFiles(const std::string& dir, const NWServer::TNWDeletedFileList& files) {
    cli::Table table({{"name", "Name"},
                      {"size", "Size", true},
                      {"deleted", "Deleted"},
                      {"deletor", "Deleted by"},
                      {"owner", "Owner"}});
    for (int i = 0; i < files.count(); ++i) {
        const std::string& name = files[i];
        // The lookup takes the first salvageable file whose name holds this one; only the very name will do.
        NWServer::TNWDeletedFileInfo info;
        // A failed lookup, or one that found a different file, gives a row with only the name; the
        // other four columns stay null instead of showing another file's details.
        if (!NWServer::getDeletedFileInfo(cli::joinPath(dir, name), info) || info.Name != name) {
            table.addRow({name, nullptr, nullptr, nullptr, nullptr});
            continue;
        }
        // Empty deletor or owner names become JSON null rather than empty strings.
        table.addRow({name, info.Size, cli::dateTimeValue(info.DeleteTime),
                      info.DeletorName.empty() ? cli::Json() : cli::Json(info.DeletorName),
                      info.OwnerName.empty() ? cli::Json() : cli::Json(info.OwnerName)});
    }
    table.print();
}

NWServer::TNWDeletedFileList readList(const std::string& dir) {
    // A missing directory ends the command with its own message before any listing is asked for.
    if (!cli::pathExists(dir)) cli::failWithText("salvage", "no such volume or directory " + dir);
    return NWServer::getDeletedFileList(0, dir);
}

void set_list_command(CLI::App& salvage) {
    struct Options {
        std::string path;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(salvage, "list", "The salvageable files of a directory");
    cmd->add_option("PATH", opts->path, "Directory, as SYS:DATA")->required();
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string dir = directoryPath(opts->path, opts->server);
        cli::Session session;
        // list takes no connection handle; the lookups below are given paths alone.
        session.resetErrors();
        listFiles(dir, readList(dir));
    });
}

void set_recover_command(CLI::App& salvage) {
    struct Options {
        std::string path;
        std::string newName;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(salvage, "recover", "Bring a deleted file back, under a new name if given");
    cmd->add_option("PATH", opts->path, "Directory and name, as SYS:DATA\\REPORT.TXT (the first file holding it)")
        ->required();
    cmd->add_option("NEWNAME", opts->newName, "Name to recover it under (default: its own)");
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string path = cli::netwarePath(opts->path, opts->server);
        const std::string name = cli::namePart(path);
        // Rejects a path with no name part or one ending at the volume colon, such as SYS:.
        if (name.empty() || path.back() == ':') throw cli::UsageError("give a directory and a name, as SYS:DATA\\X.TXT");
        // Trimmed and uppercased; left empty, the file keeps its own name. Separators and
        // wildcards are refused because the new name stays in the same directory.
        const std::string newName = UpperCase(Trim(opts->newName));
        if (newName.find_first_of("\\/:*?") != std::string::npos)
            throw cli::UsageError("NEWNAME is a name in the same directory, not '" + opts->newName + "'");
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        // Which file the server will take, for the report: the same first match the recovery takes.
        NWServer::TNWDeletedFileInfo info;
        // Looked up before the salvage, since afterwards the file is no longer among the deleted
        // ones; info.Name feeds the messages and the report.
        const bool known = NWServer::getDeletedFileInfo(path, info);
        // Failures are told apart in order: nothing matched, no Create right in the directory, or
        // any other refusal, such as a taken name.
        if (!NWServer::salvage(conn, path, newName)) {
            if (!known) cli::failWithText("salvage", "nothing salvageable in " + cli::dirPart(path) + " holds " + name);
            // The library answers by its result alone; the rights in the folder tell one refusal apart.
            NwProp::TNWTrusteeRights rights;
            // Only a successful rights query that lacks Create is reported as such; a failed query
            // falls through to the general message.
            if (NwProp::getEffectiveRights(conn, cli::dirPart(path), rights) && !rights.Create)
                cli::failWithText("salvage", info.Name + " could not be recovered: no Create right in " +
                                                 cli::dirPart(path));
            cli::failWithText("salvage", info.Name + " could not be recovered" +
                                             (newName.empty() ? std::string() : " as " + newName) +
                                             " (the name may be taken)");
        }
        cli::Record()
            .add("recovered", "Recovered", known ? cli::Json(info.Name) : cli::Json())
            .add("as", "As", cli::joinPath(cli::dirPart(path), newName.empty() ? info.Name : newName))
            .print();
    });
}

void set_purge_command(CLI::App& salvage) {
    struct Options {
        std::string path;
        std::string server;
        bool yes = false;
        bool dryRun = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(salvage, "purge", "Remove the salvageable files of a directory for good");
    cmd->add_option("PATH", opts->path, "Directory, as SYS:DATA")->required();
    cmd->add_flag("--yes,-y", opts->yes, "Purge without asking");
    cmd->add_flag("--dry-run,-n", opts->dryRun, "Only list what would be purged");
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts] {
        const std::string dir = directoryPath(opts->path, opts->server);
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        session.resetErrors();
        // Counted before the dry-run check; a dry run reads the list again and prints it, purging
        // nothing.
        const int count = readList(dir).count();
        if (opts->dryRun) return listFiles(dir, readList(dir));
        // An empty directory reports 0 purged and 0 left without asking.
        if (count == 0) {
            cli::Record().add("purged", "Purged", 0).add("left", "Left", 0).print();
            return;
        }
        // A refusal, or no terminal, ends the command as a failure with nothing purged.
        if (!opts->yes && !confirmed("Purge " + std::to_string(count) + " salvageable files of " + dir + " for good?"))
            cli::failWithText("salvage purge", "not confirmed; nothing purged (use --yes to purge without asking)");
        // A false result reports the library's lasterror code with the directory as the argument
        // at fault.
        if (!NWServer::purgeAllFiles(conn, dir))
            cli::failWith("nothing in " + dir + " was purged", NWServer::lasterror, dir);
        // Purged is the difference of two listings: 10 before and 3 left prints Purged 7, Left 3,
        // then fails below.
        const int left = readList(dir).count();
        cli::Record().add("purged", "Purged", count - left).add("left", "Left", left).print();
        // A purge that stopped part-way is a failure the user must see, though some files are gone.
        if (left > 0) cli::failWithText("purgeAllFiles", std::to_string(left) + " files could not be purged");
    });
}

}  // namespace

void set_salvage_command(CLI::App& app) {
    auto* salvage = cli::addCommand(app, "salvage", "Salvageable deleted files: list, recover, purge");
    // salvage on its own, without list, recover or purge, is a usage error.
    salvage->require_subcommand(1);
    set_list_command(*salvage);
    set_recover_command(*salvage);
    set_purge_command(*salvage);
}
