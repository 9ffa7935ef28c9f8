/*
 * Registers the nlm command and its four subcommands, which list, describe, load and unload
 * NetWare Loadable Modules on one server. Each callback follows the same order: check its
 * argument, open a cli::Session, connect to the named server, clear the error codes, make the
 * NWServer call, and pass an empty or failed result with NWServer::lasterror to failMaybe before
 * printing a Record or Table. All four subcommands fill the same Options object, which works
 * because the parent command requires exactly one of them to run.
 */
#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

// FormatDateTime pattern for an NLM's release date in info; the time of day is left out.
const std::string kDateFormat = "yyyy-mm-dd";

// Filled by whichever subcommand runs: name is a bare NLM file name for info and unload, a volume
// path for load.
struct Options {
    std::string server;
    std::string name;
};

// Name and version come from a second call per NLM, so the list makes one extra request for each
// module.
void set_list_command(CLI::App& nlm, const std::shared_ptr<Options>& opts) {
    auto* cmd = cli::addCommand(nlm, "list", "The NLMs loaded on the server");
    cli::control::addServerOption(*cmd, opts->server, "Server to ask");
    cmd->callback([opts] {
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        // Cleared after connecting so that a code left by the connection is not read as the
        // list's.
        session.resetErrors();
        const TStringList nlms = NWServer::getNLMList(server.handle());
        // An empty list is the only sign of trouble getNLMList gives; it goes to failMaybe with
        // whatever code the call left.
        if (nlms.empty()) cli::control::failMaybe("no NLM list from " + server.name(), NWServer::lasterror);
        cli::Table table({{"id", "ID", true}, {"file", "File"}, {"name", "Name"}, {"version", "Version"}});
        for (const auto& item : nlms) {
            NWServer::TNWNLMInfo info;
            // item.object is the NLM's ID and item.text its file name; when the details cannot be
            // read, the row still appears with null name and version (empty cells in plain output,
            // null in JSON).
            const bool known = NWServer::getNLMInfo(server.handle(), item.object, info);
            table.addRow({item.object, item.text, known ? cli::Json(info.NLMName) : cli::Json(),
                          known ? cli::Json(info.Version) : cli::Json()});
        }
        table.print();
    });
}

void set_info_command(CLI::App& nlm, const std::shared_ptr<Options>& opts) {
    auto* cmd = cli::addCommand(nlm, "info", "What the server knows of a loaded NLM");
    cmd->add_option("NAME", opts->name, "File name of the NLM, as MONITOR.NLM")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server to ask");
    cmd->callback([opts] {
        // Checked before any session opens, so a blank NAME is a usage error without touching the
        // network; the untrimmed name is what goes to the server.
        if (Trim(opts->name).empty()) throw cli::UsageError("NAME must not be empty");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        const std::uint32_t id = NWServer::getNLMID(server.handle(), opts->name);
        // getNLMID answers 0 for a name it does not find, so 0 means not loaded.
        if (id == 0) throw cli::Failure(UpperCase(opts->name) + " is not loaded on " + server.name());
        NWServer::TNWNLMInfo info;
        if (!NWServer::getNLMInfo(server.handle(), id, info))
            cli::control::failMaybe("no information on " + UpperCase(opts->name), NWServer::lasterror);
        // A ReleaseDate of 0 stands for no date and becomes null rather than a formatted date.
        cli::Record()
            .add("id", "ID", info.NLMID)
            .add("file", "File", info.FileName)
            .add("name", "Name", info.NLMName)
            .add("version", "Version", info.Version)
            .add("released", "Released",
                 info.ReleaseDate != 0 ? cli::Json(FormatDateTime(kDateFormat, info.ReleaseDate)) : cli::Json())
            .add("notice", "Notice", info.NoticeText)
            .add("flags", "Flags", info.Flags)
            .add("type", "Type", info.NLMType)
            .add("parent", "Parent", info.ParentID)
            .add("allocAvailBytes", "Allocated bytes free", info.AllocAvailBytes)
            .add("allocFreeCount", "Allocated blocks free", info.AllocFreeCount)
            .add("messageLanguage", "Message language", info.MessageLanguage)
            .add("referencedPublics", "Referenced publics", info.ReferencedPublics)
            .print();
    });
}

void set_load_command(CLI::App& nlm, const std::shared_ptr<Options>& opts) {
    auto* cmd = cli::addCommand(nlm, "load", "Load an NLM from a file on the server's volumes");
    cmd->add_option("PATH", opts->name, "The NLM's file, as SYS:SYSTEM\\MONITOR.NLM")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server to load it on");
    cmd->callback([opts] {
        if (Trim(opts->name).empty()) throw cli::UsageError("PATH must not be empty");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        // The path goes to the server as typed; only the ID lookup afterwards uses the bare file
        // name.
        if (!NWServer::nlmLoad(server.handle(), opts->name))
            cli::control::failMaybe("cannot load " + opts->name + " on " + server.name(), NWServer::lasterror);
        // The loaded module is looked up again by the upper-cased name ExtractFileName returns, so
        // the printed ID is whatever the server lists under that name.
        const std::string file = UpperCase(ExtractFileName(opts->name));
        cli::Record()
            .add("file", "Loaded", file)
            .add("id", "ID", NWServer::getNLMID(server.handle(), file))
            .add("server", "Server", server.name())
            .print();
    });
}

void set_unload_command(CLI::App& nlm, const std::shared_ptr<Options>& opts) {
    auto* cmd = cli::addCommand(nlm, "unload", "Unload a loaded NLM");
    cmd->add_option("NAME", opts->name, "File name of the NLM; a directory before it is ignored")->required();
    cli::control::addServerOption(*cmd, opts->server, "Server to unload it on");
    cmd->callback([opts] {
        // The name part is taken before connecting, so an argument that is only a directory, or
        // blank, is a usage error; messages use this upper-cased name while nlmUnload gets the
        // argument as typed.
        const std::string file = UpperCase(ExtractFileName(opts->name));
        if (Trim(file).empty()) throw cli::UsageError("NAME must name a file");
        cli::Session session;
        cli::control::ServerConnection server(session, opts->server);
        session.resetErrors();
        if (!NWServer::nlmUnload(server.handle(), opts->name))
            cli::control::failMaybe("cannot unload " + file + " on " + server.name(), NWServer::lasterror);
        cli::Record().add("file", "Unloaded", file).add("server", "Server", server.name()).print();
    });
}

}  // namespace

void set_nlm_command(CLI::App& app) {
    auto opts = std::make_shared<Options>();
    auto* nlm = cli::addCommand(app, "nlm", "NetWare Loadable Modules: list, info, load, unload");
    nlm->require_subcommand(1);
    set_list_command(*nlm, opts);
    set_info_command(*nlm, opts);
    set_load_command(*nlm, opts);
    set_unload_command(*nlm, opts);
}
