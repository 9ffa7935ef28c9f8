#include <array>

#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::LowerCase;

namespace {
// Indexed by TNWBroadcastMode.
constexpr std::array<std::string_view, 4> kModes = {"on", "server-only", "off", "stored"};

std::string modeName(std::uint16_t mode) {
    return mode < kModes.size() ? std::string(kModes[mode]) : "mode " + std::to_string(mode);
}
}  // namespace

void set_broadcasts_command(CLI::App& app) {
    auto* cmd = cli::addCommand(app, "broadcasts", "Show or set how the primary connection takes broadcast messages");
    auto given = cli::addOptional(*cmd, "MODE", "on, off, server-only or stored (omit to show the mode)");
    cmd->callback([given] {
        std::optional<std::uint16_t> wanted;
        if (*given) {
            for (std::size_t i = 0; i < kModes.size(); ++i)
                if (LowerCase(**given) == kModes[i]) wanted = static_cast<std::uint16_t>(i);
            if (!wanted)
                throw cli::UsageError("unknown broadcast mode '" + **given + "'; use on, off, server-only or stored");
        }
        cli::Session session;
        // setBroadcastMode passes its handle on as given, so name the primary connection ourselves.
        const std::uint32_t conn = kavel::getPrimaryServerID();
        session.resetErrors();
        if (wanted && !kavel::setBroadcastMode(conn, *wanted)) {
            session.checkKavel("setBroadcastMode");
            cli::failWithText("setBroadcastMode", "the mode was not changed");
        }
        const std::uint16_t mode = kavel::getBroadcastMode(conn);
        session.checkKavel("getBroadcastMode");
        cli::Record().add("mode", "Broadcasts", modeName(mode)).print();
    });
}
