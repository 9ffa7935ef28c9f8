/*
 * Holds helpers the print commands share, mostly thin wrappers over the client library. They
 * resolve the server, and clear both error slots before a call so that a later failure reports
 * that call's code. They also check that a queue exists, and turn typed port and job numbers into
 * checked values.
 */
#include "print_common.h"

#include <kavel/client/nwerrors.h>
#include <kavel/client/result.h>

using kavel::rtl::FormatDateTime;
using kavel::rtl::UpperCase;

namespace cli::print {

CLI::Option* addServerOption(CLI::App& cmd, std::string& server) {
    return cli::addServerOption(cmd, server, "Server of the queue");
}

// The session is taken but not used; the handle comes from serverHandle alone.
std::uint32_t serverConnection(Session&, const std::string& server) { return serverHandle(server); }

std::string serverNameOf(std::uint32_t conn) { return kavel::getServerName(conn); }

void failWithCode(const std::string& text, std::int32_t code) { failWith(text, code); }

void resetErrors(Session& session) {
    session.resetErrors();
    // A temporary TNWPrint is made only to clear NWprint's last error.
    NWprint::TNWPrint().resetLastError();
}

void requireQueue(Session& session, std::uint32_t conn, const std::string& queue) {
    session.resetErrors();
    // An object number of 0 is taken to mean the server has no print queue of that name.
    if (kavel::getObjNumber(conn, queue, nwtypes::OT_PRINT_QUEUE) == 0)
        failWithCode("no print queue " + queue + " on " + serverNameOf(conn), kavel::lasterror);
}

std::uint8_t deviceNumber(std::string_view text) {
    std::string digits = UpperCase(text);
    // For example, "lpt3" becomes "LPT3", then "3", and gives device 3. "LPT10", "0" and a bare
    // "LPT" fail the one-digit check.
    if (digits.starts_with("LPT")) digits.erase(0, 3);
    if (digits.size() != 1 || digits[0] < '1' || digits[0] > '9')
        throw UsageError("not a printer port: '" + std::string(text) + "' (LPT1 to LPT9)");
    return static_cast<std::uint8_t>(digits[0] - '0');
}

std::uint32_t jobNumber(std::string_view text) {
    // Allowing at most ten digits keeps stoull within range, and signs, spaces and empty text fail
    // here. "4294967295" passes this test but is rejected below as 0xFFFFFFFF.
    const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    const std::uint64_t value = digits ? std::stoull(std::string(text)) : 0;
    if (!digits || value < 1 || value >= 0xFFFFFFFFu)
        throw UsageError("not a job number: '" + std::string(text) + "'");
    return static_cast<std::uint32_t>(value);
}

NWprint::TNWQueueJobInfo readJob(std::uint32_t conn, const std::string& queue, std::uint32_t number) {
    NWprint::TNWQueueJobInfo info;
    info.Conn = conn;
    info.QueueName = queue;
    info.JobNumber = number;
    // The code is cleared first, so the code reported on failure belongs to this read.
    NWprint::lasterror = 0;
    if (!NWprint::getQueueJobInfo(info))
        failWithCode("no job " + std::to_string(number) + " in " + queue, NWprint::lasterror);
    return info;
}

std::string dateTimeText(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", value); }

}  // namespace cli::print
