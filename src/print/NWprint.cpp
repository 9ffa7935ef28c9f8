// Unit NWprint: the jobs of a queue and its user, operator and server lists.
#include <kavel/print/NWprint.h>

#include <cstring>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/print_records.h>
#include <kavel/tools/Nwtools.h>

#include "NWprint_private.h"

namespace NWprint {

using namespace kavel::rtl;

// The code the unit's last recorded call left; it is written through errors, and
// TNWPrint::getLastError shows it.
std::int32_t lasterror = 0;

namespace detail {

// constinit makes errors ready before any dynamic initialisation runs, so a call made while
// another unit starts up already finds it bound to lasterror.
constinit kavel::result::ErrorSink errors{lasterror, kavel::getPrimaryServerID};

// Every job operation calls this first and returns on 0 without recording anything in this unit,
// so the reason stays in kavel's lasterror.
std::uint32_t queueID(std::uint32_t conn, const std::string& queueName) {
    return kavel::getObjNumber(conn, queueName, PRINT_QUEUE);
}

// The caller must give room for six bytes. Milliseconds are dropped, and a year outside 1900 to
// 2155 wraps modulo 256: 2160 goes out as 4.
void putJobTime(unsigned char* out, TDateTime value) {
    std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    // One byte counted from 1900: 2001 goes out as 101.
    out[0] = static_cast<unsigned char>((year - 1900) & 0xFF);
    out[1] = static_cast<unsigned char>(month);
    out[2] = static_cast<unsigned char>(day);
    out[3] = static_cast<unsigned char>(hour);
    out[4] = static_cast<unsigned char>(minute);
    out[5] = static_cast<unsigned char>(second);
}

// Year byte 101, month 1, day 2 and 10:30:00 give 2 January 2001 10:30. Any invalid field, such as
// month 0 or hour 24, makes the whole value now, not just that part.
TDateTime jobTime(const unsigned char* in) {
    TDateTime date = 0, time = 0;
    if (TryEncodeDate(1900 + in[0], in[1], in[2], date) && TryEncodeTime(in[3], in[4], in[5], 0, time))
        return date + time;
    return Now();
}

}  // namespace detail

using namespace detail;

namespace {

using JobRecord = unsigned char[nwrec::JOB_RECORD_SIZE];

// Copies the job numbers of one list reply to jobs from entry first on. The count the reply gives is held to
// what one reply can carry, so a wrong count cannot take the copy past either buffer.
void takeJobNumbers(const unsigned char* reply, TNWJobNumbers& jobs, std::size_t first) {
    std::size_t count = nwbuf::readAt<std::uint32_t>(reply, nwrec::JOB_LIST_COUNT);
    if (count > nwrec::JOB_LIST_PER_REPLY) count = nwrec::JOB_LIST_PER_REPLY;
    // The second bound stops at JOB_NUMBERS_MAX, so a second reply written from entry
    // JOB_LIST_PER_REPLY fills only the entries that are left.
    for (std::size_t i = 0; i < count && first + i < nwrec::JOB_NUMBERS_MAX; ++i)
        jobs[first + i] = nwbuf::readAt<std::uint32_t>(reply, nwrec::JOB_LIST_NUMBERS + i * 4);
}

// The job record's 16-bit control field; statusText, getQueueJobInfo and setQueueJobInfo all work
// on this one field.
std::uint16_t controlFlags(const JobRecord& job) { return nwbuf::readAt<std::uint16_t>(job, nwrec::JOB_CONTROL); }

// How a job list line shows a job: being printed wins over any hold, a user's hold over an operator's.
const char* statusText(const JobRecord& job) {
    const std::uint16_t flags = controlFlags(job);
    // A nonzero servicing-server ID means some server has taken the job.
    if (nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_SERVICING_SERVER) > 0) return "Active";
    if (flags & nwrec::JOB_USER_HOLD) return "Paused";
    if (flags & nwrec::JOB_OPERATOR_HOLD) return "Operator";
    return "Waiting";
}

std::string jobFileName(const JobRecord& job) {
    // The field's first byte is the name's length and the characters follow it; the length is held
    // to the room after that byte, so a length byte of 255 yields only what the field can hold.
    std::size_t length = job[nwrec::JOB_FILE_NAME];
    if (length > nwrec::JOB_FILE_NAME_SIZE - 1) length = nwrec::JOB_FILE_NAME_SIZE - 1;
    return std::string(reinterpret_cast<const char*>(job + nwrec::JOB_FILE_NAME + 1), length);
}

std::string jobDescription(const JobRecord& job) {
    return nwbuf::get(job + nwrec::JOB_DESCRIPTION, nwrec::JOB_DESCRIPTION_SIZE);
}

// The names in a set property of a queue, segment by segment up to the first one the client refuses.
TStringList queueMembers(std::uint32_t conn, const std::string& queueName, const char* property) {
    TStringList list;
    // A client without this call gives an empty list, the same as a queue without members, and
    // lasterror is left as it was.
    auto* readValue = cells::NWReadPropertyValue.get();
    if (!readValue) return list;
    conn = errors.conn(conn);
    // Both names are trimmed and upper-cased, so " my queue " and "MY QUEUE" ask for the same
    // queue.
    const nwbuf::Text<nwrec::OBJECT_NAME_SIZE> queue(UpperCase(Nwtools::allTrim(queueName)));
    const nwbuf::Text<nwrec::OBJECT_NAME_SIZE> name(UpperCase(Nwtools::allTrim(property)));
    // The more flag the client returns is never consulted: the loop ends only at the first refused
    // segment or after segment 255, the last an 8-bit number can name.
    for (unsigned segment = 1; segment <= 255; ++segment) {
        nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
        nuint8 more = 0, flags = 0;
        if (!errors.quiet(readValue(conn, queue, PRINT_QUEUE, name, static_cast<nuint8>(segment), value, &more,
                                     &flags)))
            break;
        for (std::size_t slot = 0; slot < nwrec::SET_SLOTS; ++slot) {
            // A set holds its IDs most significant byte first; the client takes them swapped back.
            const unsigned char* b = value + slot * 4;
            // Bytes 00 01 02 03 make 0x00010203 before longSwap is applied.
            const std::uint32_t stored = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                                         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
            const std::string member = kavel::getObjName(conn, kavel::longSwap(stored));
            // An ID that yields no name is skipped rather than listed as an empty line.
            if (!member.empty()) list.add(member);
        }
    }
    return list;
}

}  // namespace

std::string TNWPrint::getLastError() const { return errors.text(); }

void TNWPrint::resetLastError() { errors.reset(); }

// When the client lacks the call or the queue is unknown, jobs is left untouched; the reset to
// all-ones happens only after the queue is found.
bool getQueueJobNumbers(std::uint32_t conn, const std::string& queueName, TNWJobNumbers& jobs) {
    auto* jobList = cells::NWGetQueueJobList2.get();
    if (!jobList) return false;
    conn = errors.conn(conn);
    const std::uint32_t queue = queueID(conn, queueName);
    if (queue == 0) return false;
    // Every entry becomes 0xFFFFFFFF, the marker that getQueueJobList skips.
    std::memset(jobs, 0xFF, sizeof jobs);

    unsigned char reply[nwrec::JOB_LIST_REPLY_SIZE] = {};
    // The first reply is asked for from position 1; its failure fails the operation, with jobs
    // already reset.
    if (!errors.record(jobList(conn, queue, 1, reply))) return false;
    takeJobNumbers(reply, jobs, 0);

    // One reply holds 125 numbers; a second, from position 126, brings the next 125. What it cannot bring
    // is left out, and its failure costs only those jobs.
    if (nwbuf::readAt<std::uint32_t>(reply, nwrec::JOB_LIST_TOTAL) > nwrec::JOB_LIST_PER_REPLY) {
        unsigned char more[nwrec::JOB_LIST_REPLY_SIZE] = {};
        if (errors.quiet(jobList(conn, queue, nwrec::JOB_LIST_PER_REPLY + 1, more)))
            takeJobNumbers(more, jobs, nwrec::JOB_LIST_PER_REPLY);
    }
    // True even when the second reply failed: the jobs of the first reply stand.
    return true;
}

bool getQueueJobList(std::uint32_t conn, const std::string& queueName, TStringList& list) {
    // Cleared first, so every failure leaves an empty list.
    list.clear();
    TNWJobNumbers jobs;
    if (!getQueueJobNumbers(conn, queueName, jobs)) return false;
    conn = errors.conn(conn);
    // getQueueJobNumbers resolved the queue but does not hand it back, so it is looked up again
    // here.
    const std::uint32_t queue = queueID(conn, queueName);
    auto* readEntry = cells::NWReadQueueJobEntry2.get();
    // With no way to read entries, the jobs found are not listed, yet the result is true.
    if (!readEntry) return true;
    for (const std::uint32_t number : jobs) {
        // Unfilled entries name no job; asking for them would only fail.
        if (number == 0xFFFFFFFF) continue;
        JobRecord job = {};
        if (!errors.quiet(readEntry(conn, queue, number, job))) continue;
        const std::string owner = kavel::getObjName(conn, nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_CLIENT_ID));
        const std::uint32_t station = nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_CLIENT_STATION);
        // Owner JOE at station 5, not taken and not held, with description Report gives
        // "JOE[5]\tWaiting\tReport"; the job number is attached as the line's object.
        list.addObject(owner + "[" + std::to_string(station) + "]\t" + statusText(job) + "\t" + jobDescription(job),
                       number);
    }
    return true;
}

bool getQueueJobInfo(TNWQueueJobInfo& info) {
    auto* readEntry = cells::NWReadQueueJobEntry2.get();
    if (!readEntry) return false;
    const std::uint32_t queue = queueID(info.Conn, info.QueueName);
    if (queue == 0) return false;
    JobRecord job = {};
    // info is written only after a successful read; on failure it keeps every value it had.
    if (!errors.record(readEntry(info.Conn, queue, info.JobNumber, job))) return false;

    info.ClientID = nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_CLIENT_ID);
    info.OwnerName = kavel::getObjName(info.Conn, info.ClientID);
    info.ServerName = kavel::getServerName(info.Conn);
    const std::uint32_t servicing = nwbuf::readAt<std::uint32_t>(job, nwrec::JOB_SERVICING_SERVER);
    // No servicing server is no name, not a failed lookup.
    info.QueueServerName = servicing != 0 ? kavel::getObjName(info.Conn, servicing) : std::string();
    info.JobFileName = jobFileName(job);
    info.JobDescription = jobDescription(job);
    info.JobPosition = nwbuf::readAt<std::uint16_t>(job, nwrec::JOB_POSITION);
    info.EntryDateTime = jobTime(job + nwrec::JOB_ENTRY_TIME);
    info.ExecDateTime =
        job[nwrec::JOB_TARGET_TIME] == nwrec::JOB_TIME_ASAP ? Now() : jobTime(job + nwrec::JOB_TARGET_TIME);
    const std::uint16_t flags = controlFlags(job);
    // Each of the five flags is taken from its own bit of the control field.
    info.AutoStart = flags & nwrec::JOB_AUTO_START;
    info.Restart = flags & nwrec::JOB_RESTART;
    info.EntryOpen = flags & nwrec::JOB_ENTRY_OPEN;
    info.UserHold = flags & nwrec::JOB_USER_HOLD;
    info.OperatorHold = flags & nwrec::JOB_OPERATOR_HOLD;
    return true;
}

bool setQueueJobInfo(const TNWQueueJobInfo& info) {
    auto* readEntry = cells::NWReadQueueJobEntry2.get();
    auto* changeEntry = cells::NWChangeQueueJobEntry2.get();
    if (!readEntry || !changeEntry) return false;
    const std::uint32_t queue = queueID(info.Conn, info.QueueName);
    if (queue == 0) return false;
    JobRecord job = {};
    // The entry is read first, so the fields this function does not set go back to the server as
    // the server reported them.
    if (!errors.quiet(readEntry(info.Conn, queue, info.JobNumber, job))) return false;

    // Values below 1.0, the first day of the TDateTime scale and anything earlier, mean as soon as
    // possible, and all six time bytes are set to the marker.
    if (info.ExecDateTime >= 1.0)
        putJobTime(job + nwrec::JOB_TARGET_TIME, info.ExecDateTime);
    else
        std::memset(job + nwrec::JOB_TARGET_TIME, nwrec::JOB_TIME_ASAP, nwrec::JOB_TIME_SIZE);

    // Built from zero, so any control bit other than these five is cleared when the job is
    // changed.
    std::uint16_t flags = 0;
    if (info.AutoStart) flags |= nwrec::JOB_AUTO_START;
    if (info.Restart) flags |= nwrec::JOB_RESTART;
    if (info.EntryOpen) flags |= nwrec::JOB_ENTRY_OPEN;
    if (info.UserHold) flags |= nwrec::JOB_USER_HOLD;
    if (info.OperatorHold) flags |= nwrec::JOB_OPERATOR_HOLD;
    nwbuf::writeAt<std::uint16_t>(job, nwrec::JOB_CONTROL, flags);

    // The target server is looked up as the queue type, so it changes only for a name that is one; an empty
    // name is no object at all and is not looked up.
    if (!info.QueueServerName.empty()) {
        const std::uint32_t target = kavel::getObjNumber(info.Conn, info.QueueServerName, PRINT_QUEUE);
        if (target >= 1) nwbuf::writeAt<std::uint32_t>(job, nwrec::JOB_TARGET_SERVER, target);
    }

    nwbuf::writeAt<std::uint16_t>(job, nwrec::JOB_POSITION, info.JobPosition);
    // The field is cleared first, so a shorter new description leaves no tail of the old one.
    std::memset(job + nwrec::JOB_DESCRIPTION, 0, nwrec::JOB_DESCRIPTION_SIZE);
    nwbuf::put(reinterpret_cast<char*>(job + nwrec::JOB_DESCRIPTION), nwrec::JOB_DESCRIPTION_SIZE,
               info.JobDescription);
    return errors.record(changeEntry(info.Conn, queue, job));
}

bool setQueueJobPosition(TNWQueueJobInfo& info, std::uint16_t newPosition) {
    auto* move = cells::NWChangeQueueJobPosition2.get();
    if (!move) return false;
    const std::uint32_t queue = queueID(info.Conn, info.QueueName);
    if (queue == 0) return false;
    if (!errors.record(move(info.Conn, queue, info.JobNumber, newPosition))) return false;
    // info follows the server only after the move succeeded.
    info.JobPosition = newPosition;
    return true;
}

bool deleteQueueJob(const TNWQueueJobInfo& info) {
    auto* remove = cells::NWRemoveJobFromQueue2.get();
    if (!remove) return false;
    const std::uint32_t queue = queueID(info.Conn, info.QueueName);
    if (queue == 0) return false;
    return errors.record(remove(info.Conn, queue, info.JobNumber));
}

bool getQueueJobSize(const TNWQueueJobInfo& info, std::uint32_t& size) {
    auto* fileSize = cells::NWGetQueueJobFileSize2.get();
    if (!fileSize) return false;
    const std::uint32_t queue = queueID(info.Conn, info.QueueName);
    if (queue == 0) return false;
    nuint32 bytes = 0;
    if (!errors.record(fileSize(info.Conn, queue, info.JobNumber, &bytes))) return false;
    // size is written only on success and keeps its value otherwise.
    size = bytes;
    return true;
}

TStringList getQueueUsers(std::uint32_t conn, const std::string& queueName) {
    return queueMembers(conn, queueName, "Q_USERS");
}

TStringList getQueueOperators(std::uint32_t conn, const std::string& queueName) {
    return queueMembers(conn, queueName, "Q_OPERATORS");
}

TStringList getQueueServers(std::uint32_t conn, const std::string& queueName) {
    return queueMembers(conn, queueName, "Q_SERVERS");
}

bool isQueueOperator(std::uint32_t conn, const std::string& queueName, const std::string& userName) {
    conn = errors.conn(conn);
    // conn is resolved first, so the operator list and the membership tests below use the same
    // connection.
    const TStringList operators = getQueueOperators(conn, queueName);
    const std::string user = UpperCase(Nwtools::allTrim(userName));
    // The client's membership tests answer for the user logged in on conn; another user is tested by name.
    if (user.empty() || user == kavel::whoAmI(conn)) {
        for (const auto& line : operators)
            if (kavel::isInList(conn, line.text)) return true;
        return false;
    }
    for (const auto& line : operators) {
        // The trimmed, upper-cased name is compared with the names exactly as the server returned
        // them.
        if (line.text == user) return true;
        // Only entries of the user-group type are tested for membership; other entries count only
        // by an exact name match.
        if (kavel::getObjType(conn, line.text) == nwtypes::OT_USER_GROUP && kavel::isMember(conn, user, line.text)) return true;
    }
    return false;
}

}  // namespace NWprint
