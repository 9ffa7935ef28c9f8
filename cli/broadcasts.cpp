/*
 * Adds the broadcasts command, which shows how the workstation takes server broadcasts and, when a
 * mode is given, sets it first. The mode name is matched without regard to case against kModes,
 * whose index is the mode code. After any change the mode is read back, so the printed value is
 * what the client reports.
 */
#include <array>

#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::LowerCase;

namespace {
// Indexed by TNWBroadcastMode.
constexpr std::array<std::string_view, 4> kModes = {"on", "server-only", "off", "stored"};

std::string modeName(std::uint16_t mode) {
    // A code past the table is printed as its number, so 7 gives 'mode 7'.
    return mode < kModes.size() ? std::string(kModes[mode]) : "mode " + std::to_string(mode);
}
}  // namespace

void set_broadcasts_command(CLI::App& app) {
    auto* cmd = cli::addCommand(app, "broadcasts",
                                "Show or set how this workstation takes "
                                "broadcast messages from a server");
    auto given = cli::addOptional(*cmd, "MODE", "on, off, server-only or stored (omit to show the mode)");
    auto server = std::make_shared<std::string>();
    cli::addServerOption(*cmd, *server);
    cmd->callback([given, server] {
        std::optional<std::uint16_t> wanted;
        if (*given) {
            for (std::size_t i = 0; i < kModes.size(); ++i)
                if (LowerCase(**given) == kModes[i]) wanted = static_cast<std::uint16_t>(i);
            if (!wanted)
                throw cli::UsageError("unknown broadcast mode '" + **given + "'; use on, off, server-only or stored",
                                      "MODE");
        }
        cli::Session session;
        // setBroadcastMode passes its handle on as given, so name the connection ourselves.
        const std::uint32_t conn = cli::serverHandle(*server);
        session.resetErrors();
        if (wanted && !kavel::setBroadcastMode(conn, *wanted)) {
            // The code is kept before getServerName is called for the message, so that call cannot
            // replace it.
            const std::int32_t code = kavel::lasterror;
            cli::failWith("the broadcast mode on " + kavel::getServerName(conn) + " was not changed", code);
        }
        // A failed read shows only in kavel::lasterror, so that is tested rather than the returned
        // mode.
        const std::uint16_t mode = kavel::getBroadcastMode(conn);
        if (kavel::lasterror != 0) {
            const std::int32_t code = kavel::lasterror;
            cli::failWith("cannot read the broadcast mode on " + kavel::getServerName(conn), code);
        }
        cli::Record().add("mode", "Broadcasts", modeName(mode)).print();
    });
}
