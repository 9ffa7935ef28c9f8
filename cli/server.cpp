#include "commands.h"
#include "common.h"
#include "output.h"

using kavel::rtl::DecodeDate;
using kavel::rtl::EConvertError;
using kavel::rtl::FormatDateTime;
using kavel::rtl::IntToHex;
using kavel::rtl::StrToDateTime;
using kavel::rtl::TDateTime;

namespace {

// NetWare keeps the year as a byte counted from 1900, and its dates begin in 1980.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 1900 + 255;

const std::string kDateTimeFormat = "yyyy-mm-dd hh:nn:ss";

void set_info_command(CLI::App& server) {
    auto* cmd = cli::addCommand(server, "info", "Version, connections, volumes, fault tolerance and serial number");
    auto given = cli::addOptional(*cmd, "NAME", "Server name (default: the primary server)");
    cmd->callback([given] {
        const bool named = given->has_value();
        const std::string name = named ? cli::binderyName(**given, "NAME") : std::string();
        cli::Session session;
        session.resetErrors();
        std::uint32_t conn = 0;
        if (named) {
            conn = NWServer::getServerHandle(name);
            if (conn == 0) {
                session.checkServer("getServerHandle");
                cli::failWithText("getServerHandle", "no connection to " + name);
            }
        }
        NWServer::TNWServerInfo info;
        if (!NWServer::getServerStats(conn, info))
            cli::failWithText("getServerStats", "the server's information could not be read");
        // A serial number that cannot be read is shown as missing rather than as 0.
        const std::uint32_t serial = NWServer::getServerSerial(info.ServerName);
        cli::Record()
            .add("server", "Server", info.ServerName)
            .add("version", "Version", info.Version)
            .add("maxConnections", "Connections", info.MaxConnections)
            .add("connectionsInUse", "In use", info.ConnectionsInUse)
            .add("peakConnections", "Peak", info.PeakConnections)
            .add("volumes", "Volumes", info.VolumeCount)
            .add("sftLevel", "SFT level", info.SFTLevel)
            .add("ttsLevel", "TTS level", info.TTSLevel)
            .add("serialNumber", "Serial number", serial != 0 ? cli::Json(IntToHex(serial, 8)) : cli::Json())
            .print();
    });
}

void printServerTime(cli::Session& session) {
    // Both read the workstation's clock when the server does not answer; only the error slot tells.
    session.resetErrors();
    const TDateTime date = kavel::getServerDate(0);
    session.checkKavel("getServerDate");
    const TDateTime time = kavel::getServerTime(0);
    session.checkKavel("getServerTime");
    cli::Record().add("time", "Server time", FormatDateTime(kDateTimeFormat, date + time)).print();
}

TDateTime parseDateTime(const std::string& text) {
    TDateTime value = 0;
    try {
        value = StrToDateTime(text);
    } catch (const EConvertError&) {
        throw cli::UsageError("unreadable date and time '" + text + "'; use \"m/d/yyyy h:nn[:ss]\"");
    }
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    if (year < kFirstYear || year > kLastYear)
        throw cli::UsageError("a server's clock takes years " + std::to_string(kFirstYear) + " to " +
                              std::to_string(kLastYear) + ", not " + std::to_string(year));
    return value;
}

void set_time_command(CLI::App& server) {
    auto* cmd = cli::addCommand(server, "time", "Show or set the server's clock");
    auto given = cli::addOptional(*cmd, "--set", "New date and time, as \"m/d/yyyy h:nn[:ss]\"");
    cmd->callback([given] {
        std::optional<TDateTime> value;
        if (*given) value = parseDateTime(**given);
        cli::Session session;
        if (value) {
            session.resetErrors();
            if (!NWServer::setServerDateTime(0, *value)) {
                session.checkServer("setServerDateTime");
                cli::failWithText("setServerDateTime", "the server's clock was not set");
            }
        }
        printServerTime(session);
    });
}

void set_login_status_command(CLI::App& server) {
    cli::addSessionCommand(server, "login-status", "Whether the server lets users log in", [](cli::Session& session) {
        session.resetErrors();
        const bool enabled = NWServer::serverLoginOK(0);
        if (!enabled) session.checkServer("serverLoginOK");
        cli::Record().add("loginsEnabled", "Logins enabled", enabled).print();
    });
}

void showCache(cli::Session& session) {
    session.resetErrors();
    NWServer::TNWCacheInfo info;
    if (!NWServer::getCacheInfo(0, info)) {
        session.checkServer("getCacheInfo");
        cli::failWithText("getCacheInfo", "the server's cache counters could not be read");
    }
    cli::Table table({{"offset", "Offset", true}, {"value", "Value", true}});
    for (std::size_t i = 0; i < std::size(info.values); ++i)
        table.addRow({nwrec::CACHE_INFO_OFFSETS[i], info.values[i]});
    table.print();
}

void set_cache_command(CLI::App& server) {
    cli::addSessionCommand(server, "cache", "The server's cache counters, as the server gives them", showCache);
}

}  // namespace

void set_server_command(CLI::App& app) {
    auto* server = cli::addCommand(app, "server", "Facts and clock of a server");
    server->require_subcommand(1);
    set_info_command(*server);
    set_time_command(*server);
    set_login_status_command(*server);
    set_cache_command(*server);
}
