/*
 * Registers "endcap", which ends the capture of one LPT port and prints that port as no longer
 * captured. The port text is turned into a device number before the session opens. Any failure of
 * endCap is reported as the port not being captured, together with the library's error code.
 */
#include "commands.h"
#include "print_common.h"

void set_endcap_command(CLI::App& app) {
    struct Options {
        std::string port;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "endcap", "End the capture of a printer port; what it holds is printed");
    cmd->add_option("LPTn", opts->port, "Printer port, LPT1 to LPT9")->required();
    cmd->callback([opts] {
        const std::uint8_t device = cli::print::deviceNumber(opts->port);
        cli::Session session;
        cli::print::resetErrors(session);
        if (!NWprint::endCap(device))
            cli::print::failWithCode("LPT" + std::to_string(device) + " is not captured", NWprint::lasterror);
        cli::Record().add("port", "Port", "LPT" + std::to_string(device)).add("captured", "Captured", false).print();
    });
}
