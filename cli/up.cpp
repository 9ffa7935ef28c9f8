/*
 * Registers "server up", which restarts a downed server on the emulated network by calling a
 * client entry that only the emulated client provides. If the entry cannot be found, the command
 * fails and points to the server console. Otherwise a nonzero code from the call becomes a
 * failure, and success prints a record naming the server.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

#include <kavel/client/binding.h>
#include <kavel/client/nwbuffer.h>

using namespace kavel::rtl;

void set_server_up_command(CLI::App& server) {
    struct Options {
        std::string name;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(server, "up",
                                "Start a server that was brought down (the emulated network only: a real server is "
                                "started at its console)");
    cmd->add_option("NAME", opts->name, "Server name")->required();
    cmd->callback([opts] {
        const std::string name = cli::binderyName(opts->name, "NAME");
        cli::Session session(false);
        // Only the emulated client has this entry; the tool asks for it by name like any client function.
        static KAVEL_CELL(KavelServerUp);
        auto* up = KavelServerUp.get();
        if (!up) throw cli::Failure("server up works on the emulated network only; start " + name + " at its console");
        // The name goes to the entry as a fixed-size object-name text buffer.
        const NWCCODE code = up(nwbuf::Text<nwrec::OBJECT_NAME_SIZE>(name));
        if (code != 0) cli::control::failWith("cannot start " + name, static_cast<std::int32_t>(code));
        cli::Record().add("server", "Server", name).add("up", "Up", true).print();
    });
}
