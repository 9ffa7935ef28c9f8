/*
 * Registers the "server" command group with its info, time, login-status, cache and up
 * subcommands, and requires exactly one of them. Each callback opens a cli::Session, gets a
 * connection handle for the named server or the default one, asks the client one question and
 * prints a single cli::Record. Failures are read from a lasterror slot, so session.resetErrors
 * runs just before the call whose result is judged, and the code is passed to cli::failWith. The
 * time subcommand first parses an ISO date into a TDateTime, optionally sets the server's clock
 * with it, and then always reads the clock back.
 */
#include <cstdio>

#include "commands.h"
#include "common.h"
#include "control_common.h"
#include "output.h"

using kavel::rtl::FormatDateTime;
using kavel::rtl::IntToHex;
using kavel::rtl::TDateTime;
using kavel::rtl::Trim;
using kavel::rtl::TryEncodeDate;
using kavel::rtl::TryEncodeTime;

namespace {

// NetWare keeps the year as a byte counted from 1900, and its dates begin in 1980.
constexpr int kFirstYear = 1980;
// Largest byte value above 1900: 1900 + 255 = 2155.
constexpr int kLastYear = 1900 + 255;

// parseDateTime reads this same shape, with seconds optional, so a printed time can be passed back
// to --set.
const std::string kDateTimeFormat = "yyyy-mm-dd hh:nn:ss";

// NAME and --server may both be given only when they agree once both have passed through
// cli::binderyName. When neither is given, the name is empty and ServerConnection receives it
// unchanged.
void set_info_command(CLI::App& server) {
    auto* cmd = cli::addCommand(server, "info", "Version, connections, volumes, fault tolerance and serial number");
    auto given = cli::addOptional(*cmd, "NAME", "Server name, as -S (default: the primary server)");
    auto option = std::make_shared<std::string>();
    cli::addServerOption(*cmd, *option);
    // The option storage sits in shared_ptrs captured by the callback because the callback runs
    // after parsing, when this function has already returned.
    cmd->callback([given, option] {
        if (given->has_value() && !option->empty() &&
            cli::binderyName(**given, "NAME") != cli::binderyName(*option, "--server"))
            throw cli::UsageError("NAME and --server name different servers", "--server");
        // NAME takes precedence; when both are given they have already been checked to be equal.
        const std::string name = given->has_value() ? cli::binderyName(**given, "NAME") : *option;
        cli::Session session;
        // A server not attached before is attached for the question and detached again afterwards.
        cli::control::ServerConnection server(session, name);
        const std::uint32_t conn = server.handle();
        NWServer::TNWServerInfo info;
        if (!NWServer::getServerStats(conn, info))
            cli::failWith("cannot read the facts of " + server.name(), NWServer::lasterror);
        // A serial number that cannot be read is shown as missing rather than as 0.
        const std::uint32_t serial = NWServer::getServerSerial(info.ServerName);
        // A serial of 0 is printed as an empty Json value; any other serial is printed as IntToHex
        // text with 8 digits.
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

// The date and the time are read separately and summed into one TDateTime before formatting.
void printServerTime(cli::Session& session, std::uint32_t conn) {
    // Both read the workstation's clock when the server does not answer; only the error slot tells.
    session.resetErrors();
    const TDateTime date = kavel::getServerDate(conn);
    const TDateTime time = kavel::getServerTime(conn);
    if (kavel::lasterror != 0) {
        // The code is copied before getServerName runs, because that call goes through the same
        // client and could replace the slot.
        const std::int32_t code = kavel::lasterror;
        cli::failWith("cannot read the clock of " + kavel::getServerName(conn), code);
    }
    cli::Record()
        .add("server", "Server", kavel::getServerName(conn))
        .add("time", "Server time", FormatDateTime(kDateTimeFormat, date + time))
        .print();
}

// ISO dates as every output shows them: "2026-12-13 14:05", seconds and a "T" between date and time allowed.
TDateTime parseDateTime(const std::string& given) {
    const std::string hint = "; use \"yyyy-mm-dd hh:nn[:ss]\"";
    std::string text = Trim(given);
    // Replacing a 'T' at index 10 makes "2026-12-13T14:05" read the same as "2026-12-13 14:05".
    if (text.size() > 10 && (text[10] == 'T' || text[10] == 't')) text[10] = ' ';
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    // The trailing %c catches anything after the seconds: "…14:05:30" yields read == 6, while
    // "…14:05:30x" yields 7 and is rejected.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                                 &second, &end);
    // %d also accepts short numbers, so the separators are pinned to fixed positions. "2026-1-5
    // 14:05" passes sscanf but has '5' at index 7 and fails here. Only lengths 16 (no seconds) and
    // 19 are accepted.
    const bool shape = text.size() >= 16 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
                       (text.size() == 16 || (text.size() == 19 && text[16] == ':'));
    TDateTime date = 0, time = 0;
    // TryEncodeDate and TryEncodeTime reject values such as month 13, February 30 or minute 60.
    if (!shape || read < 5 || read > 6 || !TryEncodeDate(year, month, day, date) ||
        !TryEncodeTime(hour, minute, second, 0, time))
        throw cli::UsageError("unreadable date and time '" + given + "'" + hint, "--set");
    // This check runs after encoding, so a year that encodes but is outside 1980 to 2155 gets its
    // own message naming the year.
    if (year < kFirstYear || year > kLastYear)
        throw cli::UsageError("a server's clock takes years " + std::to_string(kFirstYear) + " to " +
                                  std::to_string(kLastYear) + ", not " + std::to_string(year),
                              "--set");
    return date + time;
}

void set_time_command(CLI::App& server) {
    auto* cmd = cli::addCommand(server, "time", "Show or set a server's clock");
    auto given = cli::addOptional(*cmd, "--set", "New date and time, as \"yyyy-mm-dd hh:nn[:ss]\"");
    cmd->get_option("--set")->option_text("DATE");
    auto sync = std::make_shared<bool>(false);
    auto* syncOption = cmd->add_flag("--sync", *sync, "Set the server's clock from this workstation's");
    // --sync and --set together are refused by CLI11 before the callback runs.
    syncOption->excludes(cmd->get_option("--set"));
    auto option = std::make_shared<std::string>();
    cli::addServerOption(*cmd, *option);
    cmd->callback([given, sync, option] {
        std::optional<TDateTime> value;
        // The date is parsed before any session is opened, so bad input fails without touching the
        // network.
        if (*given) value = parseDateTime(**given);
        cli::Session session;
        const std::uint32_t conn = cli::serverHandle(*option);
        // The workstation's clock is read after the client has loaded, as close to the setting as can be.
        if (*sync) value = kavel::rtl::Now();
        // With neither --set nor --sync, value stays empty and the command only shows the clock.
        if (value) {
            session.resetErrors();
            if (!NWServer::setServerDateTime(conn, *value)) {
                const std::int32_t code = NWServer::lasterror;
                cli::failWith("the clock of " + kavel::getServerName(conn) + " was not set", code);
            }
        }
        // The clock is always read back, so after a set the output shows what the server now holds
        // rather than the value sent.
        printServerTime(session, conn);
    });
}

void set_login_status_command(CLI::App& server) {
    cli::addServerCommand(server, "login-status", "Whether a server lets users log in",
                          [](cli::Session& session, std::uint32_t conn) {
                              // serverLoginOK returns false both when logins are disabled and when
                              // it fails. Only a nonzero lasterror after the reset marks a
                              // failure.
                              session.resetErrors();
                              const bool enabled = NWServer::serverLoginOK(conn);
                              if (!enabled && NWServer::lasterror != 0) {
                                  const std::int32_t code = NWServer::lasterror;
                                  cli::failWith("cannot tell whether " + kavel::getServerName(conn) +
                                                    " lets users log in",
                                                code);
                              }
                              cli::Record()
                                  .add("server", "Server", kavel::getServerName(conn))
                                  .add("loginsEnabled", "Logins enabled", enabled)
                                  .print();
                          });
}

// The cache counters by name, in the order of the server's record.
struct CacheCounter {
    // Byte offset in the server's cache record, matched against the entries of
    // nwrec::CACHE_INFO_OFFSETS.
    std::size_t offset;
    const char* key;
    const char* label;
};
// The order of this table is the order of the output rows.
constexpr CacheCounter kCacheCounters[] = {
    {0, "upTime", "Up time (ticks)"},
    {28, "cacheBuffers", "Cache buffers"},
    {84, "readRequests", "Read requests"},
    {96, "writeRequests", "Write requests"},
    {160, "hits", "Cache hits"},
    {168, "misses", "Cache misses"},
    {196, "physicalReads", "Physical reads"},
    {200, "physicalWrites", "Physical writes"},
    {216, "dirtyBuffers", "Dirty buffers"},
    {220, "bufferSize", "Buffer size"},
    {224, "maxDirtyTime", "Max dirty time (ticks)"},
    {228, "lruSittingTime", "LRU sitting time (ticks)"},
};
// Only the two counts are checked to be equal. A counter whose offset appears nowhere in
// CACHE_INFO_OFFSETS is silently left out of the output.
static_assert(std::size(kCacheCounters) == std::size(nwrec::CACHE_INFO_OFFSETS));

void showCache(cli::Session& session, std::uint32_t conn) {
    session.resetErrors();
    NWServer::TNWCacheInfo info;
    if (!NWServer::getCacheInfo(conn, info)) {
        const std::int32_t code = NWServer::lasterror;
        cli::failWith("cannot read the cache counters of " + kavel::getServerName(conn), code);
    }
    cli::Record record;
    record.add("server", "Server", kavel::getServerName(conn));
    // info.values[i] is taken to belong to CACHE_INFO_OFFSETS[i]; each counter looks up its offset
    // among those entries, so rows follow kCacheCounters and not the record's order.
    for (const CacheCounter& counter : kCacheCounters)
        for (std::size_t i = 0; i < std::size(info.values); ++i)
            if (nwrec::CACHE_INFO_OFFSETS[i] == counter.offset) record.add(counter.key, counter.label, info.values[i]);
    record.print();
}

void set_cache_command(CLI::App& server) {
    cli::addServerCommand(server, "cache", "A server's cache counters", showCache);
}

}  // namespace

void set_server_command(CLI::App& app) {
    auto* server = cli::addCommand(app, "server", "Facts and clock of a server; server up starts one brought down");
    // require_subcommand(1) makes a bare "server" a usage error.
    server->require_subcommand(1);
    set_info_command(*server);
    set_time_command(*server);
    set_login_status_command(*server);
    set_cache_command(*server);
    set_server_up_command(*server);
}
