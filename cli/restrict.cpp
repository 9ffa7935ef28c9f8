/*
 * Shows, sets or removes a user's disk space limit on one volume, then reads the limit back. With
 * LIMIT the new value is written first, with --remove the limit is deleted, and with neither only
 * the current state is shown. Each failure consults the server's code, then kavel's, before a
 * plain-text message.
 */
#include "commands.h"
#include "common.h"
#include "netpaths.h"
#include "output.h"

namespace {

// The restriction as it reads back: bytes, or none.
void showRestriction(std::uint32_t conn, const std::string& volume, const std::string& user, cli::Session& session) {
    std::int32_t restriction = 0, inUse = 0;
    session.resetErrors();
    // On failure the server's error slot and then kavel's are consulted, in that order, before the
    // plain-text failure.
    if (!NWServer::getObjDiskRestrictions(conn, volume, user, restriction, inUse)) {
        session.checkServer("getObjDiskRestrictions " + user + " on " + volume);
        session.checkKavel("no object " + user);
        cli::failWithText("getObjDiskRestrictions", "no object " + user);
    }
    // A negative restriction is shown as an empty value, meaning none is set; the bytes in use are
    // always shown.
    cli::Record()
        .add("volume", "Volume", volume)
        .add("object", "Object", user)
        .add("restriction", "Restriction (bytes)", restriction < 0 ? cli::Json() : cli::Json(restriction))
        .add("inUse", "In use (bytes)", inUse)
        .print();
}

}  // namespace

void set_restrict_command(CLI::App& app) {
    struct Options {
        std::string volume;
        std::string user;
        std::string limit;
        std::string server;
        bool remove = false;
    };
    auto opts = std::make_shared<Options>();
    auto* cmd = cli::addCommand(app, "restrict", "Show, set or remove a user's disk space limit on a volume");
    cmd->add_option("VOLUME", opts->volume, "Volume name, as SYS")->required();
    cmd->add_option("USER", opts->user, "User name")->required();
    auto* limitOption = cmd->add_option("LIMIT", opts->limit, "New limit in bytes, or with K, M or G (whole 4 KB blocks)");
    auto* removeOption = cmd->add_flag("--remove", opts->remove, "Remove the limit");
    // LIMIT and --remove exclude each other, so each run makes at most one change.
    limitOption->excludes(removeOption);
    cli::addServerOption(*cmd, opts->server);
    cmd->callback([opts, limitOption] {
        const std::string volume = cli::volumeName(opts->volume);
        const std::string user = cli::binderyName(opts->user, "USER");
        std::optional<std::int32_t> limit;
        if (limitOption->count() > 0) {
            const auto bytes = cli::parseByteSize(opts->limit);
            // The value must fit a signed 32-bit limit: 2147483647 passes, while 3000000000 is
            // refused, as is any text that parseByteSize cannot read.
            if (!bytes || *bytes > 0x7FFFFFFF)
                throw cli::UsageError("unreadable limit '" + opts->limit + "'; give bytes up to 2G, as 400K or 100M");
            limit = static_cast<std::int32_t>(*bytes);
        }
        cli::Session session;
        const std::uint32_t conn = cli::serverConnection(opts->server);
        // Errors are cleared once before the change; showRestriction clears them again before
        // reading back.
        session.resetErrors();
        if (limit && !NWServer::setObjDiskRestrictions(conn, volume, user, *limit)) {
            session.checkServer("setObjDiskRestrictions " + user + " on " + volume);
            session.checkKavel("no user " + user);
            cli::failWithText("setObjDiskRestrictions", "no user " + user);
        }
        if (opts->remove && !NWServer::removeObjDiskRestrictions(conn, volume, user)) {
            session.checkServer("removeObjDiskRestrictions " + user + " on " + volume);
            session.checkKavel("no user " + user);
            cli::failWithText("removeObjDiskRestrictions", "no user " + user);
        }
        // The limit is always read back after any change, so the output shows what the server now
        // holds.
        showRestriction(conn, volume, user, session);
    });
}
