/*
 * Implements "set": sends one server parameter by name, as an integer when VALUE reads as a
 * decimal and --text is absent, otherwise as text. It echoes the parameter, the value and the
 * server name afterwards.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

void set_set_command(CLI::App& app) {
    struct Options {
        std::string parameter;
        std::string value;
        bool text = false;
        std::string server;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "set", "Set a server parameter, as the console's SET command does");
    cmd->add_option("PARAM", opts->parameter, "Parameter name, as \"Maximum Packet Receive Buffers\"")->required();
    cmd->add_option("VALUE", opts->value, "New value: a number for a number parameter, else text")->required();
    cmd->add_flag("--text", opts->text, "Send VALUE as text even when it is made of digits");
    cli::control::addServerOption(*cmd, opts->server, "Server to set it on");
    cmd->callback([opts] {
        if (Trim(opts->parameter).empty()) throw cli::UsageError("PARAM must not be empty");
        // "500" is sent through serverSetIntegerValue as 500; "500 --text" and "ON" are sent
        // through serverSetStringValue as text.
        const auto parsed = opts->text ? std::nullopt : cli::control::decimal(opts->value);
        const bool isNumber = parsed.has_value();
        // The 0 fallback is never sent, because number is used only when isNumber holds.
        const std::uint32_t number = parsed.value_or(0);
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        // The errors are reset right before the set, so the lasterror passed to failMaybe comes
        // from this call.
        session.resetErrors();
        const bool done = isNumber ? NWServer::serverSetIntegerValue(server.handle(), opts->parameter, number)
                                   : NWServer::serverSetStringValue(server.handle(), opts->parameter, opts->value);
        if (!done) cli::control::failMaybe("cannot set " + opts->parameter, NWServer::lasterror);
        // Text is echoed through UpperCase, while the value actually sent is opts->value as typed.
        cli::Record()
            .add("parameter", "Parameter", opts->parameter)
            .add("value", "Value", isNumber ? cli::Json(number) : cli::Json(UpperCase(opts->value)))
            .add("server", "Server", server.name())
            .print();
    });
}
