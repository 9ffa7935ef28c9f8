/*
 * Shows and changes a user's LOGIN_CONTROL restrictions. "show" reads the record and prints it.
 * "set" reads it, changes only the fields whose options were given, writes the whole record back
 * and prints it. read() parses the user, connects, finds the object type and fetches the record,
 * in that order. Dates and the yes/no option are checked before read() opens anything on the
 * network.
 */
#include <kavel/bindery/NwProp.h>

#include <iostream>
#include <optional>

#include "bindery_support.h"
#include "commands.h"
#include "common.h"
#include "output.h"

using namespace kavel::rtl;

namespace {

namespace b = cli::bindery;

// The server keeps years as one byte counted from 1900, 0 meaning no date.
constexpr int kFirstYear = 1901;
// 1900 + 255 = 2155, the last year one byte can hold.
constexpr int kLastYear = 1900 + 255;

// Zero means no date, so it shows as absent. The date-only format is the default, and the last
// login passes a format with the time.
cli::Json dateOrNull(TDateTime value, const char* format = "yyyy-mm-dd") {
    return value > 0 ? cli::Json(FormatDateTime(format, value)) : cli::Json();
}

// An ISO date, or "never" for none (0).
TDateTime parseDate(const std::string& text, const char* what) {
    // Lowercased and trimmed first, so " Never " or "NONE" are accepted.
    const std::string t = LowerCase(Trim(text));
    if (t == "never" || t == "none") return 0;
    int y = 0, m = 0, d = 0;
    char extra = 0;
    TDateTime value = 0;
    // The trailing %c makes any extra character a fourth conversion, so only exactly three numbers
    // pass. A day a month does not have fails TryEncodeDate. A year with more than four digits
    // stops after four, misses the '-', and is refused.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3 || !TryEncodeDate(y, m, d, value))
        throw cli::UsageError(std::string("unreadable ") + what + " '" + text + "'; use YYYY-MM-DD or never");
    // Checked after the date is known to be valid. 1900 is refused because its year byte would be
    // 0, which means no date.
    if (y < kFirstYear || y > kLastYear)
        throw cli::UsageError(std::string(what) + " must lie in the years " + std::to_string(kFirstYear) + " to " +
                              std::to_string(kLastYear));
    return value;
}

// A limit of 0 for connections or the password interval means none and prints as absent. "User may
// change password" is true when the single-password flag is clear.
void print(const std::string& user, const std::string& server, const NwProp::TNWLoginControl& c) {
    cli::Record()
        .add("name", "User", user)
        .add("server", "Server", server)
        .add("accountDisabled", "Account disabled", c.AccountDisabled)
        .add("accountExpires", "Account expires", dateOrNull(c.AccountExpires))
        .add("maxConnections", "Connections allowed", c.MaxConnections != 0 ? cli::Json(c.MaxConnections) : cli::Json())
        .add("minPasswordLength", "Minimum password length", c.MinPasswordLength)
        .add("passwordInterval", "Days between changes", c.PasswordInterval != 0 ? cli::Json(c.PasswordInterval) : cli::Json())
        .add("passwordExpires", "Password expires", dateOrNull(c.PasswordExpires))
        .add("graceLogins", "Grace logins left", c.GraceLogins)
        .add("graceReset", "Grace logins given", c.GraceReset)
        .add("uniquePasswords", "Unique passwords", (c.RestrictionFlags & nwrec::LC_RESTRICT_UNIQUE_PASSWORD) != 0)
        .add("userChangesPassword", "User may change password",
             (c.RestrictionFlags & nwrec::LC_RESTRICT_SINGLE_PASSWORD) == 0)
        .add("lastLogin", "Last login", dateOrNull(c.LastLogin, "yyyy-mm-dd hh:nn:ss"))
        .add("badLogins", "Bad logins", c.BadLoginCount)
        .print();
}

// std::optional lets "set" tell an option left out from one given as 0. "show" uses only user and
// server.
struct Options {
    std::string user, server;
    bool disable = false, enable = false, dryRun = false;
    std::optional<std::string> expires, passwordExpires, uniquePasswords;
    std::optional<int> minPassword, maxConnections, graceLogins, passwordInterval;
};

// Everything "set" needs to write the record back: the connection target, the checked name and the
// type it was found under.
struct Read {
    b::Target target;
    std::string user;
    std::uint16_t type = 0;
    NwProp::TNWLoginControl control;
};

Read read(cli::Session& session, const Options& o) {
    Read r;
    r.user = cli::binderyName(o.user, "USER");
    r.target = b::connect(session, o.server);
    r.type = b::requireType(r.target, r.user);
    // Codes are reset right before the read, so failProp reports what getLoginControl left.
    b::resetCodes();
    if (!NwProp::getLoginControl(r.target.conn, r.user, r.type, r.control))
        b::failProp("cannot read the login restrictions of " + r.user + " on " + r.target.server);
    return r;
}

}  // namespace

void set_logincontrol_command(CLI::App& app) {
    auto* lc = cli::addCommand(app, "logincontrol", "Account and password restrictions of a user (LOGIN_CONTROL)");
    lc->require_subcommand(1);

    auto s = std::make_shared<Options>();
    auto* show = cli::addCommand(*lc, "show", "Show the restrictions");
    show->add_option("USER", s->user, "User name")->required();
    b::addServerOption(*show, s->server);
    show->callback([s] {
        cli::Session session;
        const Read r = read(session, *s);
        print(r.user, r.target.server, r.control);
    });

    auto o = std::make_shared<Options>();
    auto* set = cli::addCommand(*lc, "set", "Change restrictions; the others stay, time restrictions are lifted");
    set->add_option("USER", o->user, "User name")->required();
    b::addServerOption(*set, o->server);
    auto* disable = set->add_flag("--disable", o->disable, "Disable the account");
    // excludes makes giving --enable together with --disable a usage error.
    set->add_flag("--enable", o->enable, "Enable the account")->excludes(disable);
    set->add_option("--expires", o->expires, "Account expiry date, YYYY-MM-DD, or never");
    set->add_option("--password-expires", o->passwordExpires, "Password expiry date, YYYY-MM-DD, or never");
    // These ranges match the casts below. 0 to 127 and 0 to 255 fit std::uint8_t, and 0 to 65535
    // fits std::uint16_t.
    set->add_option("--min-password", o->minPassword, "Minimum password length, 0 for none")->check(CLI::Range(0, 127));
    set->add_option("--max-connections", o->maxConnections, "Connections at once, 0 for no limit")
        ->check(CLI::Range(0, 65535));
    set->add_option("--grace-logins", o->graceLogins, "Grace logins after the password expires")
        ->check(CLI::Range(0, 255));
    set->add_option("--password-interval", o->passwordInterval, "Days between forced changes, 0 for none")
        ->check(CLI::Range(0, 65535));
    set->add_option("--unique-passwords", o->uniquePasswords, "yes or no: refuse passwords used before");
    set->add_flag("-n,--dry-run", o->dryRun, "Show the result and change nothing");
    set->callback([o] {
        // Input is checked before anything reaches the network.
        const auto expires = o->expires ? std::optional(parseDate(*o->expires, "--expires")) : std::nullopt;
        const auto pwExpires =
            o->passwordExpires ? std::optional(parseDate(*o->passwordExpires, "--password-expires")) : std::nullopt;
        std::optional<bool> unique;
        if (o->uniquePasswords) {
            const std::string v = LowerCase(Trim(*o->uniquePasswords));
            if (v != "yes" && v != "no") throw cli::UsageError("--unique-passwords takes yes or no");
            unique = v == "yes";
        }
        cli::Session session;
        Read r = read(session, *o);
        NwProp::TNWLoginControl& c = r.control;
        if (o->disable) c.AccountDisabled = true;
        if (o->enable) c.AccountDisabled = false;
        if (expires) c.AccountExpires = *expires;
        if (pwExpires) c.PasswordExpires = *pwExpires;
        if (o->minPassword) c.MinPasswordLength = static_cast<std::uint8_t>(*o->minPassword);
        if (o->maxConnections) c.MaxConnections = static_cast<std::uint16_t>(*o->maxConnections);
        // Grace logins sets both the logins left and the number given at each reset to the same
        // value.
        if (o->graceLogins) c.GraceLogins = c.GraceReset = static_cast<std::uint8_t>(*o->graceLogins);
        if (o->passwordInterval) c.PasswordInterval = static_cast<std::uint16_t>(*o->passwordInterval);
        if (unique) {
            if (*unique)
                c.RestrictionFlags |= nwrec::LC_RESTRICT_UNIQUE_PASSWORD;
            else
                c.RestrictionFlags &= static_cast<std::uint8_t>(~nwrec::LC_RESTRICT_UNIQUE_PASSWORD);
        }
        if (!o->dryRun) {
            b::resetCodes();
            if (!NwProp::setLoginControl(r.target.conn, r.user, r.type, c))
                b::failProp("cannot change the login restrictions of " + r.user + " on " + r.target.server);
        }
        // Prints the record as composed here, not a fresh read from the server.
        print(r.user, r.target.server, c);
    });
}
