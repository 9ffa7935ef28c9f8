#include "common.h"

#include <array>
#include <cstdlib>
#include <filesystem>

#include <kavel/client/result.h>
#include <kavel/client/objtypes.h>
#include <kavel/core/nwtypes.h>
#include <kavel/client/nwclient.h>
#include <kavel/client/nwerrors.h>

#include "text.h"

using kavel::rtl::IntToHex;
using kavel::rtl::LowerCase;
using kavel::rtl::StrToIntDef;
using kavel::rtl::Trim;
using kavel::rtl::UpperCase;

namespace cli {
namespace {

// The list kinds that are bindery scans: each is named as the kind of object it lists, and scans the code
// the shared enumerations give it.
struct ListKind {
    TNWObjListType list;
    std::uint16_t named;  // type number of the kind that names it
};
const std::array<ListKind, 11> kListKinds = {{
    {nwlUser, nwobj::USER},
    {nwlGroup, nwobj::GROUP},
    {nwlPrintQ, nwobj::PRINT_QUEUE},
    {nwlFileServer, nwobj::FILE_SERVER},
    {nwlPrintServer, nwobj::PRINT_SERVER},
    {nwlArchiveServer, nwobj::ARCHIVE_SERVER},
    {nwlJobQueue, nwobj::JOB_QUEUE},
    {nwlAdministration, nwobj::ADMINISTRATION},
    {nwlNASSNAServer, nwobj::NAS_SNA_GATEWAY},
    {nwlRemoteBridge, nwobj::REMOTE_BRIDGE_SERVER},
    {nwlTCPIPGateway, nwobj::TCPIP_GATEWAY},
}};

template <typename Names>
std::string joined(const Names& names) {
    std::string out;
    for (std::string_view name : names) {
        if (name.empty()) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

Globals& globals() {
    static Globals g;
    return g;
}

void addGlobalOptions(CLI::App& app) {
    app.add_flag("--json", globals().json, "Print one JSON document instead of columns");
    app.add_option("--network", globals().network, "Network directory to use (default: $KAVEL_NETWORK)")
        ->check(CLI::ExistingDirectory)
        ->check(CLI::Validator(
            [](std::string& dir) -> std::string {
                // A network is a directory with its database (or a description still to import); anything else
                // would only fail later.
                const std::filesystem::path path(dir);
                if (!std::filesystem::is_regular_file(path / "network.db") &&
                    !std::filesystem::is_regular_file(path / "network.json"))
                    return "not a network directory (no network.db): " + dir;
                return {};
            },
            "", "network directory"));
}

CLI::App* addCommand(CLI::App& parent, const std::string& name, const std::string& description) {
    CLI::App* command = parent.add_subcommand(name, description);
    addGlobalOptions(*command);
    return command;
}

std::string describeFailure(std::string_view operation, std::int32_t code) {
    std::string out = std::string(operation) + ": " + kavel::lastErrorText(code);
    const std::string_view meaning = nwerr::text(static_cast<std::uint32_t>(code));
    if (!meaning.empty()) out += " " + std::string(meaning);
    return out;
}

void fail(std::string_view operation, std::int32_t code) { throw Failure(describeFailure(operation, code)); }

void failWithText(std::string_view operation, std::string_view what) {
    throw Failure(std::string(operation) + ": " + std::string(what));
}

bool pointAtNetwork() {
    if (!globals().network.empty()) setenv("KAVEL_NETWORK", globals().network.c_str(), 1);
    return true;
}

Session::Session(bool requireNetwork) : pointed_(pointAtNetwork()) {
    // The loading in TKavel's constructor leaves its own code (FFFF: a client library is missing).
    const std::int32_t loadCode = kavel::lasterror;
    available_ = kavel::nwInit();
    if (requireNetwork && !available_) {
        const std::int32_t code = loadCode != 0 ? loadCode : kavel::lasterror;
        // A primary connection the client could not find leaves the mark of a missing entry point, though the
        // entry points are there: the client has said why on standard error.
        if (code != 0 && code != -1) fail("nwInit: network not available", code);
        failWithText("nwInit", "network not available");
    }
}

void Session::resetErrors() {
    kavel_.resetLastError();
    server_.resetLastError();
}

void Session::checkKavel(std::string_view operation) const {
    if (kavel::lasterror != 0) fail(operation, kavel::lasterror);
}

void Session::checkServer(std::string_view operation) const {
    if (NWServer::lasterror != 0) fail(operation, NWServer::lasterror);
}

std::uint32_t Session::requireObject(const std::string& name, std::uint16_t type) {
    resetErrors();
    const std::uint32_t id = kavel::getObjNumber(0, name, type);
    if (id == 0) {
        checkKavel("getObjNumber");
        failWithText("getObjNumber", "no " + typeName(type) + " named " + name);
    }
    return id;
}

std::uint16_t Session::requireType(const std::string& name) {
    resetErrors();
    const std::uint16_t type = kavel::getObjType(0, name);
    if (type == 0) {
        checkKavel("getObjType");
        failWithText("getObjType", "no object named " + name);
    }
    return type;
}

CLI::App* addSessionCommand(CLI::App& parent, const std::string& name, const std::string& description,
                            std::function<void(Session&)> run) {
    CLI::App* command = addCommand(parent, name, description);
    command->callback([run = std::move(run)] {
        Session session;
        run(session);
    });
    return command;
}

CLI::App* addNameCommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& argument, const std::string& help,
                         std::function<void(Session&, const std::string&)> run) {
    auto given = std::make_shared<std::string>();
    CLI::App* command = addCommand(parent, name, description);
    command->add_option(argument, *given, help)->required();
    command->callback([given, argument, run = std::move(run)] {
        const std::string checked = binderyName(*given, argument);
        Session session;
        run(session, checked);
    });
    return command;
}

std::shared_ptr<std::optional<std::string>> addOptional(CLI::App& command, const std::string& name,
                                                        const std::string& help) {
    auto value = std::make_shared<std::optional<std::string>>();
    command.add_option_function<std::string>(name, [value](const std::string& given) { *value = given; }, help);
    return value;
}

std::string binderyName(std::string_view text, std::string_view what) {
    // The length that counts is the one the network keeps: a letter outside ASCII may take one byte there
    // and two here.
    const std::string name = text::toNetwork(text::upper(Trim(text), what), what);
    if (name.empty()) throw UsageError(std::string(what) + " must not be empty");
    if (name.size() >= nwrec::OBJECT_NAME_SIZE)
        throw UsageError(std::string(what) + " is longer than " + std::to_string(nwrec::OBJECT_NAME_SIZE - 1) +
                         " bytes: " + text::printable(name));
    return name;
}

std::optional<std::uint16_t> listKindCode(std::string_view name) {
    const std::string wanted = LowerCase(name);
    for (const auto& kind : kListKinds)
        if (nwobj::nameOf(kind.named) == wanted) return nwtypes::listTypeCode(kind.list);
    return std::nullopt;
}

std::optional<std::uint16_t> objectTypeCode(std::string_view name) {
    const std::string wanted = LowerCase(name);
    if (const auto number = nwobj::numberNamed(wanted)) return nwobj::codeOf(*number);
    // Any other bindery type can be given by its code, as 0x2400.
    if (wanted.size() > 2 && wanted.size() <= 6 && wanted.starts_with("0x")) {
        const std::int32_t code = StrToIntDef("$" + wanted.substr(2), -1);
        if (code > 0 && code <= 0xFFFF) return static_cast<std::uint16_t>(code);
    }
    return std::nullopt;
}

std::string listKindNames() {
    std::array<std::string_view, kListKinds.size()> names;
    for (std::size_t i = 0; i < kListKinds.size(); ++i) names[i] = nwobj::nameOf(kListKinds[i].named);
    return joined(names);
}

std::string objectTypeNames() {
    std::array<std::string_view, std::size(nwobj::BINDERY_TYPES)> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = nwobj::BINDERY_TYPES[i].name;
    return joined(names);
}

std::string typeName(std::uint16_t code) {
    if (code == 0) return "none";
    if (const std::string_view name = nwobj::nameOf(nwobj::numberOf(code)); !name.empty()) return std::string(name);
    return "0x" + IntToHex(code, 4);
}

std::string objectIdText(std::uint32_t clientOrderId) { return IntToHex(kavel::longSwap(clientOrderId), 8); }

CLI::Validator connectionNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::int32_t value = StrToIntDef(text, -1);
            const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || value < 1 || value > 0xFFFF)
                return "not a connection number: '" + text + "' (a number from 1 to 65535)";
            return {};
        },
        "1..65535", "connection number");
}

}  // namespace cli
