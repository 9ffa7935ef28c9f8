/*
 * Registers "map" with "del" and "next" subcommands. With no arguments it lists the drive letters
 * from mapShow, either as plain lines or, when JSON output is selected, parsed into objects. With
 * DRIVE and PATH it maps the letter and prints the mapping as read back. The main callback also
 * runs when a subcommand was given, so it returns at once in that case.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

// mapShow's lines are "L:  what"; the kinds of letter by the system's own texts.
cli::Json kindOf(const std::string& what) {
    if (what == "[Free Net Device]") return "free";
    if (what == "[CD-ROM Drive]") return "cdrom";
    if (what == "[Local Device]") return "local";
    if (what == "[Unknown]") return "unknown";
    // Any text not matched above counts as a network drive.
    return "network";
}

void showDrives() {
    cli::Session session;
    const TStringList lines = kavel::mapShow();
    if (lines.empty()) cli::control::failMaybe("no drive could be read", kavel::lasterror);
    if (!cli::globals().json) {
        for (const auto& line : lines) std::cout << line.text << '\n';
        return;
    }
    cli::Json drives = cli::Json::array();
    for (const auto& line : lines) {
        // The letter is the first character, and the text starts after "L:" and two spaces. For
        // example, "F:  [Free Net Device]" gives 'F' and the kind "free".
        const char letter = line.text.front();
        const std::string what = line.text.size() > 4 ? line.text.substr(4) : std::string();
        cli::Json drive = {{"drive", std::string(1, letter)}, {"kind", kindOf(what)}};
        kavel::TNWDriveInfo info;
        // Server and path are looked up only for network drives. They are null for other kinds and
        // when getMapInfo fails.
        if (drive["kind"] == "network" && kavel::getMapInfo(letter, info)) {
            drive["server"] = info.serverName;
            drive["path"] = info.fullPath;
        } else {
            drive["server"] = nullptr;
            drive["path"] = nullptr;
        }
        drives.push_back(std::move(drive));
    }
    std::cout << drives.dump(2) << '\n';
}

void printMapping(char letter) {
    kavel::TNWDriveInfo info;
    if (!kavel::getMapInfo(letter, info))
        cli::control::failMaybe(std::string(1, letter) + ": is not a network drive", kavel::lasterror);
    cli::Record()
        .add("drive", "Drive", std::string(1, letter) + ":")
        .add("server", "Server", info.serverName)
        .add("path", "Path", info.fullPath)
        .print();
}

}  // namespace

void set_map_command(CLI::App& app) {
    struct Options {
        std::string drive;
        std::string path;
        std::string deleted;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "map",
                                "Show the drive letters, map one (map F: SYS:PUBLIC), remove one (map del F:) or "
                                "find the next free one (map next)");
    // Zero or one subcommand. Without one, the callback below decides between listing and mapping.
    cmd->require_subcommand(0, 1);
    auto* driveOption = cmd->add_option("DRIVE", opts->drive, "Drive letter to map, as F:");
    auto* pathOption = cmd->add_option("PATH", opts->path, "NetWare path: SERVER/VOLUME:DIR, VOLUME:DIR or G:\\DIR");

    auto* del = cli::addCommand(*cmd, "del", "Remove a drive's mapping");
    del->add_option("DRIVE", opts->deleted, "Drive letter, as F:")->required();
    del->callback([opts] {
        const char letter = cli::control::driveLetter(opts->deleted);
        cli::Session session;
        session.resetErrors();
        if (!kavel::mapDelete(std::string(1, letter)))
            cli::control::failMaybe("cannot remove the mapping of " + std::string(1, letter) + ":", kavel::lasterror);
        cli::Record().add("drive", "Removed", std::string(1, letter) + ":").print();
    });

    auto* next = cli::addCommand(*cmd, "next", "The first free drive letter from the first network drive on");
    next->callback([] {
        cli::Session session;
        session.resetErrors();
        const char letter = kavel::getNextNetDrive();
        // A result of 0 means no letter is free.
        if (letter == 0) cli::control::failMaybe("no free network drive letter", kavel::lasterror);
        cli::Record().add("drive", "Next free drive", std::string(1, letter) + ":").print();
    });

    cmd->callback([cmd, opts, driveOption, pathOption] {
        if (!cmd->get_subcommands().empty()) return;
        // With no DRIVE, the command only lists.
        if (driveOption->count() == 0) return showDrives();
        if (pathOption->count() == 0) throw cli::UsageError("give the path to map " + opts->drive + " to");
        const char letter = cli::control::driveLetter(opts->drive);
        if (Trim(opts->path).empty()) throw cli::UsageError("PATH must not be empty");
        cli::Session session;
        session.resetErrors();
        if (!kavel::map(letter, opts->path)) {
            // map reports only that it failed; the client says why when asked to take the path apart.
            kavel::TNWPathParts parts;
            // Reset again so lasterror holds what getPathInfo reports about the path; the parts
            // themselves are not used.
            session.resetErrors();
            kavel::getPathInfo(opts->path, parts);
            cli::control::failMaybe("cannot map " + std::string(1, letter) + ": to " + opts->path, kavel::lasterror);
        }
        // The mapping is read back through getMapInfo, which fails if the letter is not a network
        // drive afterwards.
        printMapping(letter);
    });
}
