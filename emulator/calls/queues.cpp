// The queue server: job lists, job entries, their positions and removal, and job files written by the
// workstation. Who may: a queue's users (Q_USERS) list and read and submit; a job's owner or a queue operator
// (Q_OPERATORS, or the supervisor) changes, moves and removes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <kavel/client/print_records.h>

#include "calls/api.h"
#include "calls/common.h"
#include "model/queues.h"

namespace emu::impl {

namespace {

// Queue files this process holds open, by handle: the job they belong to. The handle is the open file itself,
// so the workstation writes the job's data straight into it.
struct OpenQueueFile {
    std::string server;
    ObjectId queue = 0;
    std::uint32_t number = 0;
};
std::map<NWFILE_HANDLE, OpenQueueFile>& openQueueFiles() {
    static std::map<NWFILE_HANDLE, OpenQueueFile> files;
    return files;
}

// Six job time bytes as a reading; none for all 255 (as soon as possible) or bytes that make no date.
std::optional<DateTime> jobTime(const std::uint8_t* in) {
    if (std::all_of(in, in + nwrec::JOB_TIME_SIZE, [](std::uint8_t b) { return b == nwrec::JOB_TIME_ASAP; }))
        return std::nullopt;
    DateTime t{1900 + in[0], in[1], in[2], in[3], in[4], in[5]};
    if (!t.valid()) return std::nullopt;
    return t;
}

// The job entry record as the client reads it.
void putJobRecord(std::uint8_t* out, const QueueJob& j) {
    std::memset(out, 0, nwrec::JOB_RECORD_SIZE);
    nwbuf::writeAt<std::uint32_t>(out, nwrec::JOB_CLIENT_STATION, j.clientStation);
    nwbuf::writeAt<NWOBJ_ID>(out, nwrec::JOB_CLIENT_ID, wireId(j.client));
    nwbuf::writeAt<NWOBJ_ID>(out, nwrec::JOB_TARGET_SERVER, wireId(j.targetServer));
    if (j.executeAt)
        putTimeFields(out + nwrec::JOB_TARGET_TIME, *j.executeAt);
    else
        std::memset(out + nwrec::JOB_TARGET_TIME, nwrec::JOB_TIME_ASAP, nwrec::JOB_TIME_SIZE);
    putTimeFields(out + nwrec::JOB_ENTRY_TIME, j.entered);
    nwbuf::writeAt<std::uint32_t>(out, nwrec::JOB_NUMBER, j.number);
    nwbuf::writeAt<std::uint16_t>(out, nwrec::JOB_POSITION, static_cast<std::uint16_t>(j.position));
    nwbuf::writeAt<std::uint16_t>(out, nwrec::JOB_CONTROL, j.control);
    const std::size_t nameLength = std::min(j.fileName.size(), nwrec::JOB_FILE_NAME_SIZE - 1);
    out[nwrec::JOB_FILE_NAME] = static_cast<std::uint8_t>(nameLength);
    std::memcpy(out + nwrec::JOB_FILE_NAME + 1, j.fileName.data(), nameLength);
    nwbuf::writeAt<NWOBJ_ID>(out, nwrec::JOB_SERVICING_SERVER, wireId(j.servicingServer));
    nwbuf::put(reinterpret_cast<char*>(out + nwrec::JOB_DESCRIPTION), nwrec::JOB_DESCRIPTION_SIZE, j.description);
    out[nwrec::JOB_PRINT_COPIES] = static_cast<std::uint8_t>(j.copies >> 8);
    out[nwrec::JOB_PRINT_COPIES + 1] = static_cast<std::uint8_t>(j.copies);
    nwbuf::put(reinterpret_cast<char*>(out + nwrec::JOB_PRINT_FORM_NAME), nwrec::JOB_PRINT_FORM_NAME_SIZE,
               j.formName);
}

std::string recordText(const std::uint8_t* in, std::size_t offset, std::size_t size) {
    return nwbuf::get(in + offset, size);
}

// The caller of a queue call: the server behind the handle, who is logged in there, and the queue.
struct QueueCaller {
    Link link;
    BinderyObject queue;
};

// Finds the queue and checks the caller may use it at all; 0 and the caller on success.
NWCCODE queueCaller(NWCONN_HANDLE conn, NWOBJ_ID queueID, std::optional<QueueCaller>& out) {
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    const auto q = bindery::find(db(), l->server.name, machineId(queueID));
    if (!q || !queues::exists(db(), l->server.name, q->id)) return nwerr::NO_SUCH_QUEUE;
    if (!queues::isUser(db(), l->server.name, l->conn.object, q->id)) return nwerr::NO_QUEUE_RIGHTS;
    out = QueueCaller{*l, *q};
    return nwerr::SUCCESSFUL;
}

// A job of a queue the caller may use.
NWCCODE readableJob(NWCONN_HANDLE conn, NWOBJ_ID queueID, std::uint32_t number, std::optional<QueueCaller>& c,
                    std::optional<QueueJob>& j) {
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    j = queues::job(db(), c->link.server.name, c->queue.id, number);
    return j ? nwerr::SUCCESSFUL : nwerr::NO_SUCH_JOB;
}

// The job, when the caller may change it: its owner or an operator of the queue.
NWCCODE changeableJob(const QueueCaller& c, std::uint32_t number, std::optional<QueueJob>& out) {
    out = queues::job(db(), c.link.server.name, c.queue.id, number);
    if (!out) return nwerr::NO_SUCH_JOB;
    const ObjectId who = c.link.conn.object;
    if (out->client != who && !queues::isOperator(db(), c.link.server.name, who, c.queue.id))
        return nwerr::NO_JOB_RIGHTS;
    return nwerr::SUCCESSFUL;
}

}  // namespace

NWCCODE NWGetQueueJobList2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 queueStartPos, void* reply) {
    if (!reply) return nwerr::INVALID_PARAMETER;
    std::optional<QueueCaller> c;
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    const std::size_t total = queues::jobCount(db(), c->link.server.name, c->queue.id);
    const std::vector<std::uint32_t> numbers = queues::jobNumbers(db(), c->link.server.name, c->queue.id,
                                                                  std::max<nuint32>(queueStartPos, 1),
                                                                  nwrec::JOB_LIST_PER_REPLY);
    auto* out = static_cast<std::uint8_t*>(reply);
    std::memset(out, 0, nwrec::JOB_LIST_REPLY_SIZE);
    nwbuf::writeAt<std::uint32_t>(out, nwrec::JOB_LIST_TOTAL, static_cast<std::uint32_t>(total));
    nwbuf::writeAt<std::uint32_t>(out, nwrec::JOB_LIST_COUNT, static_cast<std::uint32_t>(numbers.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        nwbuf::writeAt<std::uint32_t>(out, nwrec::JOB_LIST_NUMBERS + i * 4, numbers[i]);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWReadQueueJobEntry2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, void* job) {
    if (!job) return nwerr::INVALID_PARAMETER;
    std::optional<QueueCaller> c;
    std::optional<QueueJob> j;
    if (const NWCCODE code = readableJob(conn, queueID, jobNumber, c, j)) return code;
    putJobRecord(static_cast<std::uint8_t*>(job), *j);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWChangeQueueJobEntry2(NWCONN_HANDLE conn, NWOBJ_ID queueID, const void* job) {
    if (!job) return nwerr::INVALID_PARAMETER;
    const auto* in = static_cast<const std::uint8_t*>(job);
    std::optional<QueueCaller> c;
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    std::optional<QueueJob> j;
    if (const NWCCODE code = changeableJob(*c, nwbuf::readAt<std::uint32_t>(in, nwrec::JOB_NUMBER), j)) return code;
    if (noting()) note("job=" + std::to_string(j->number));

    j->targetServer = machineId(nwbuf::readAt<NWOBJ_ID>(in, nwrec::JOB_TARGET_SERVER));
    j->executeAt = jobTime(in + nwrec::JOB_TARGET_TIME);
    // The server alone knows whether the job's file is still being written, and only an operator holds a job
    // for the operator.
    std::uint8_t control = static_cast<std::uint8_t>(nwbuf::readAt<std::uint16_t>(in, nwrec::JOB_CONTROL));
    control = static_cast<std::uint8_t>((control & ~nwrec::JOB_ENTRY_OPEN) | (j->control & nwrec::JOB_ENTRY_OPEN));
    if (!queues::isOperator(db(), c->link.server.name, c->link.conn.object, c->queue.id))
        control = static_cast<std::uint8_t>((control & ~nwrec::JOB_OPERATOR_HOLD) |
                                            (j->control & nwrec::JOB_OPERATOR_HOLD));
    j->control = control;
    j->description = recordText(in, nwrec::JOB_DESCRIPTION, nwrec::JOB_DESCRIPTION_SIZE);
    queues::update(db(), c->link.server.name, c->queue.id, *j);
    const std::uint16_t position = nwbuf::readAt<std::uint16_t>(in, nwrec::JOB_POSITION);
    if (position != 0 && position != j->position) queues::move(db(), c->link.server.name, c->queue.id, j->number, position);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWChangeQueueJobPosition2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, nuint32 newPosition) {
    std::optional<QueueCaller> c;
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    std::optional<QueueJob> j;
    if (const NWCCODE code = changeableJob(*c, jobNumber, j)) return code;
    queues::move(db(), c->link.server.name, c->queue.id, jobNumber, std::max<nuint32>(newPosition, 1));
    return nwerr::SUCCESSFUL;
}

NWCCODE NWRemoveJobFromQueue2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber) {
    std::optional<QueueCaller> c;
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    std::optional<QueueJob> j;
    if (const NWCCODE code = changeableJob(*c, jobNumber, j)) return code;
    queues::remove(db(), c->link.server.name, c->queue.id, jobNumber);
    queues::removeData(detail::network(), c->link.server.name, c->queue.name, j->dataFile);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWGetQueueJobFileSize2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, nuint32* fileSize) {
    if (!fileSize) return nwerr::INVALID_PARAMETER;
    std::optional<QueueCaller> c;
    std::optional<QueueJob> j;
    if (const NWCCODE code = readableJob(conn, queueID, jobNumber, c, j)) return code;
    *fileSize = 0;
    if (j->dataFile.empty()) return nwerr::SUCCESSFUL;
    const FileHandle data = queues::openData(detail::network(), c->link.server.name, c->queue.name, j->dataFile,
                                             O_RDONLY);
    struct stat st {};
    if (data && ::fstat(data.get(), &st) == 0)
        *fileSize = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<nuint32>(st.st_size);
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCreateQueueFile2(NWCONN_HANDLE conn, NWOBJ_ID queueID, void* job, NWFILE_HANDLE* fileHandle) {
    if (!job || !fileHandle) return nwerr::INVALID_PARAMETER;
    auto* record = static_cast<std::uint8_t*>(job);
    std::optional<QueueCaller> c;
    if (const NWCCODE code = queueCaller(conn, queueID, c)) return code;
    const std::string& server = c->link.server.name;

    QueueJob j;
    j.client = c->link.conn.object;
    j.clientStation = c->link.conn.number;
    j.targetServer = machineId(nwbuf::readAt<NWOBJ_ID>(record, nwrec::JOB_TARGET_SERVER));
    j.executeAt = jobTime(record + nwrec::JOB_TARGET_TIME);
    // The workstation's entry time is taken when it makes a date; otherwise the server's clock.
    const auto entered = jobTime(record + nwrec::JOB_ENTRY_TIME);
    j.entered = entered ? *entered : c->link.server.now();
    j.control = static_cast<std::uint8_t>(nwbuf::readAt<std::uint16_t>(record, nwrec::JOB_CONTROL) |
                                          nwrec::JOB_ENTRY_OPEN);
    const std::size_t nameLength = std::min<std::size_t>(record[nwrec::JOB_FILE_NAME], nwrec::JOB_FILE_NAME_SIZE - 1);
    j.fileName = nwbuf::get(record + nwrec::JOB_FILE_NAME + 1, nameLength);
    j.description = recordText(record, nwrec::JOB_DESCRIPTION, nwrec::JOB_DESCRIPTION_SIZE);
    const std::uint16_t copies =
        static_cast<std::uint16_t>(record[nwrec::JOB_PRINT_COPIES] << 8 | record[nwrec::JOB_PRINT_COPIES + 1]);
    j.copies = copies == 0 ? 1 : copies;
    j.formName = recordText(record, nwrec::JOB_PRINT_FORM_NAME, nwrec::JOB_PRINT_FORM_NAME_SIZE);
    queues::add(db(), server, c->queue.id, j);
    j.dataFile = queues::dataFileName(j.number);
    queues::update(db(), server, c->queue.id, j);

    FileHandle data = queues::createData(detail::network(), server, c->queue.name, j.dataFile);
    if (!data) {
        queues::remove(db(), server, c->queue.id, j.number);
        return nwerr::FAILURE;
    }
    if (noting()) note("job=" + std::to_string(j.number));
    putJobRecord(record, j);
    *fileHandle = data.release();
    openQueueFiles()[*fileHandle] = {server, c->queue.id, j.number};
    return nwerr::SUCCESSFUL;
}

NWCCODE NWCloseFileAndStartQueueJob2(NWCONN_HANDLE conn, NWOBJ_ID queueID, nuint32 jobNumber, NWFILE_HANDLE fileHandle) {
    auto& files = openQueueFiles();
    const auto open = files.find(fileHandle);
    const auto l = link(conn);
    if (!l) return nwerr::INVALID_CONNECTION;
    // Only a file this client opened for that very job is closed: any other number is no handle of ours.
    if (open == files.end() || open->second.server != l->server.name || open->second.queue != machineId(queueID) ||
        open->second.number != jobNumber)
        return nwerr::INVALID_FILE_HANDLE;
    ::close(fileHandle);
    files.erase(open);
    auto j = queues::job(db(), l->server.name, machineId(queueID), jobNumber);
    if (!j) return nwerr::NO_SUCH_JOB;  // removed while it was being written
    j->control = static_cast<std::uint8_t>(j->control & ~nwrec::JOB_ENTRY_OPEN);
    queues::update(db(), l->server.name, machineId(queueID), *j);
    return nwerr::SUCCESSFUL;
}

}  // namespace emu::impl
