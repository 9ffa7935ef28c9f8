/*
 * Keeps print queues and their jobs for each server: a queues row holds the next job number to
 * hand out, and each job row carries a unique number and a position that orders the queue from 1
 * up to the job count. add, move and remove keep positions gapless, and submit ties a job row to
 * its data file under queues/<server>/<queue>/, undoing the row if the file cannot be written.
 * isOperator and isUser decide access through the queue's Q_OPERATORS and Q_USERS sets.
 */
#include "model/queues.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "model/access.h"
#include "model/bindery.h"

namespace emu::queues {

// Deleting the queue's bindery object cascades to its queues row and from there to all its jobs.
const Area AREA = {"queues", R"(
CREATE TABLE queues (
    server TEXT NOT NULL, queue INTEGER NOT NULL,
    next_job_number INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (server, queue),
    FOREIGN KEY (server, queue) REFERENCES objects(server, id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE TABLE jobs (
    server TEXT NOT NULL, queue INTEGER NOT NULL, number INTEGER NOT NULL,
    position INTEGER NOT NULL,
    client INTEGER NOT NULL, station INTEGER NOT NULL DEFAULT 0,
    target_server INTEGER NOT NULL DEFAULT 4294967295,
    execute_at TEXT, entered TEXT NOT NULL,
    job_type INTEGER NOT NULL DEFAULT 0, control INTEGER NOT NULL DEFAULT 0,
    file_name TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',
    servicing_server INTEGER NOT NULL DEFAULT 0, form_name TEXT NOT NULL DEFAULT '',
    copies INTEGER NOT NULL DEFAULT 1, data_file TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (server, queue, number),
    FOREIGN KEY (server, queue) REFERENCES queues(server, queue) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE INDEX jobs_by_position ON jobs(server, queue, position);
)"};

std::vector<Queue> all(Db& db, std::string_view server) {
    std::vector<Queue> out;
    Statement q = db.query(Sql("SELECT queue, next_job_number FROM queues WHERE server = ? ORDER BY queue"), server);
    while (q.next()) out.push_back({q.as<ObjectId>(0), q.as<std::uint32_t>(1)});
    return out;
}

namespace {

// The columns fromRow reads, in its order; a macro so that the statements stay literals, prepared once.
#define KAVEL_JOB_COLUMNS                                                                                     \
    "number, station, client, target_server, execute_at, entered, job_type, control, file_name, description, " \
    "servicing_server, form_name, copies, data_file, position"

// Column indexes follow KAVEL_JOB_COLUMNS; a NULL execute_at leaves executeAt empty.
QueueJob fromRow(Statement& q) {
    QueueJob j;
    j.number = q.as<std::uint32_t>(0);
    j.clientStation = q.as<std::uint16_t>(1);
    j.client = q.as<ObjectId>(2);
    j.targetServer = q.as<ObjectId>(3);
    if (!q.isNull(4)) j.executeAt = DateTime::fields(q.text(4));
    j.entered = DateTime::fields(q.text(5));
    j.jobType = q.as<std::uint16_t>(6);
    j.control = q.as<std::uint8_t>(7);
    j.fileName = q.text(8);
    j.description = q.text(9);
    j.servicingServer = q.as<ObjectId>(10);
    j.formName = q.text(11);
    j.copies = q.as<std::uint16_t>(12);
    j.dataFile = q.text(13);
    j.position = q.as<std::uint32_t>(14);
    return j;
}

// nullopt means the queue has no queues row, which exists relies on.
std::optional<std::uint32_t> nextJobNumber(Db& db, std::string_view server, ObjectId queue) {
    Statement q = db.query(Sql("SELECT next_job_number FROM queues WHERE server = ? AND queue = ?"), server, queue);
    if (!q.next()) return std::nullopt;
    return q.as<std::uint32_t>(0);
}

}  // namespace

std::vector<QueueJob> jobs(Db& db, std::string_view server, ObjectId queue) {
    std::vector<QueueJob> out;
    Statement q = db.query(Sql("SELECT " KAVEL_JOB_COLUMNS
                               " FROM jobs WHERE server = ? AND queue = ? ORDER BY position"),
                           server, queue);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

FileHandle openData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile,
                    int flags, mode_t mode) {
    return openBelow(net.dirFd(),
                     {"queues", std::string(server), std::string(queueName), std::string(dataFile)}, flags, mode);
}

bool exists(Db& db, std::string_view server, ObjectId queue) { return nextJobNumber(db, server, queue).has_value(); }

std::size_t jobCount(Db& db, std::string_view server, ObjectId queue) {
    return static_cast<std::size_t>(
        db.scalar(Sql("SELECT count(*) FROM jobs WHERE server = ? AND queue = ?"), 0, server, queue));
}

// first is a position, not an index: with five jobs, first 3 and max 2 return the jobs at
// positions 3 and 4, and first 0 behaves like 1.
std::vector<std::uint32_t> jobNumbers(Db& db, std::string_view server, ObjectId queue, std::size_t first,
                                      std::size_t max) {
    std::vector<std::uint32_t> out;
    Statement q = db.query(Sql("SELECT number FROM jobs WHERE server = ? AND queue = ? AND position >= ? "
                               "ORDER BY position LIMIT ?"),
                           server, queue, static_cast<std::int64_t>(first), static_cast<std::int64_t>(max));
    while (q.next()) out.push_back(q.as<std::uint32_t>(0));
    return out;
}

std::optional<QueueJob> job(Db& db, std::string_view server, ObjectId queue, std::uint32_t number) {
    Statement q = db.query(Sql("SELECT " KAVEL_JOB_COLUMNS
                               " FROM jobs WHERE server = ? AND queue = ? AND number = ?"),
                           server, queue, number);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

void add(Db& db, std::string_view server, ObjectId queue, QueueJob& job) {
    // A queue with no row starts at 1. With next_job_number 7 and jobs 7 and 8 present, the job
    // gets 9 and the stored next becomes 10; after 0xFFFFFFFE numbering wraps to 1, so 0 and
    // 0xFFFFFFFF are never produced from a valid start.
    const std::uint32_t number = nextJobNumber(db, server, queue).value_or(1);
    // Numbers already taken (a description may hold any) are passed over.
    std::uint32_t n = number;
    while (db.scalar(Sql("SELECT 1 FROM jobs WHERE server = ? AND queue = ? AND number = ?"), 0, server, queue, n))
        n = n == 0xFFFFFFFE ? 1 : n + 1;
    job.number = n;
    // The new job goes to the end: with four jobs it takes position 5. number and position are
    // written back into the caller's job.
    job.position = static_cast<std::uint32_t>(jobCount(db, server, queue) + 1);
    db.run(Sql("UPDATE queues SET next_job_number = ? WHERE server = ? AND queue = ?"),
           n == 0xFFFFFFFE ? 1 : n + 1, server, queue);
    db.run(Sql("INSERT INTO jobs(server, queue, number, position, client, station, target_server, execute_at, "
               "entered, job_type, control, file_name, description, servicing_server, form_name, copies, data_file) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           server, queue, job.number, job.position, job.client, job.clientStation, job.targetServer,
           job.executeAt ? std::optional<std::string>(job.executeAt->text()) : std::nullopt, job.entered.text(),
           job.jobType, job.control, job.fileName, job.description, job.servicingServer, job.formName, job.copies,
           job.dataFile);
}

// Neither number nor position changes here; move handles order.
void update(Db& db, std::string_view server, ObjectId queue, const QueueJob& job) {
    db.run(Sql("UPDATE jobs SET station = ?, client = ?, target_server = ?, execute_at = ?, entered = ?, "
               "job_type = ?, control = ?, file_name = ?, description = ?, servicing_server = ?, form_name = ?, "
               "copies = ?, data_file = ? WHERE server = ? AND queue = ? AND number = ?"),
           job.clientStation, job.client, job.targetServer,
           job.executeAt ? std::optional<std::string>(job.executeAt->text()) : std::nullopt, job.entered.text(),
           job.jobType, job.control, job.fileName, job.description, job.servicingServer, job.formName, job.copies,
           job.dataFile, server, queue, job.number);
}

void move(Db& db, std::string_view server, ObjectId queue, std::uint32_t number, std::size_t position) {
    const std::int64_t from =
        db.scalar(Sql("SELECT position FROM jobs WHERE server = ? AND queue = ? AND number = ?"), 0, server, queue,
                  number);
    // scalar's default 0 stands for a missing job, since real positions start at 1.
    if (from == 0) return;
    const auto count = static_cast<std::int64_t>(jobCount(db, server, queue));
    // Out-of-range targets are clamped: 0 becomes 1 and anything past the count becomes the last
    // position.
    const std::int64_t to = std::clamp<std::int64_t>(static_cast<std::int64_t>(position), 1, count);
    if (to == from) return;
    // Positions stay unique at every step: the job steps aside to 0 while the others shift.
    db.run(Sql("UPDATE jobs SET position = 0 WHERE server = ? AND queue = ? AND number = ?"), server, queue, number);
    // Moving from 4 to 2 shifts positions 2 and 3 to 3 and 4; moving from 2 to 4 shifts 3 and 4 to
    // 2 and 3, and the job then takes the freed slot.
    if (to < from)
        db.run(Sql("UPDATE jobs SET position = position + 1 WHERE server = ? AND queue = ? AND position >= ? AND "
                   "position < ?"),
               server, queue, to, from);
    else
        db.run(Sql("UPDATE jobs SET position = position - 1 WHERE server = ? AND queue = ? AND position > ? AND "
                   "position <= ?"),
               server, queue, from, to);
    db.run(Sql("UPDATE jobs SET position = ? WHERE server = ? AND queue = ? AND number = ?"), to, server, queue, number);
}

void remove(Db& db, std::string_view server, ObjectId queue, std::uint32_t number) {
    const std::int64_t at = db.scalar(Sql("SELECT position FROM jobs WHERE server = ? AND queue = ? AND number = ?"),
                                      0, server, queue, number);
    // An unknown job does nothing; otherwise later jobs close the gap, so removing position 2 of 4
    // turns 3 and 4 into 2 and 3. The data file is left for removeData.
    if (at == 0) return;
    db.run(Sql("DELETE FROM jobs WHERE server = ? AND queue = ? AND number = ?"), server, queue, number);
    db.run(Sql("UPDATE jobs SET position = position - 1 WHERE server = ? AND queue = ? AND position > ?"), server,
           queue, at);
}

std::string dataFileName(std::uint32_t number) {
    char name[16];
    // Eight uppercase hex digits plus ".JOB", 12 characters and a terminator: job 26 becomes
    // "0000001A.JOB".
    std::snprintf(name, sizeof name, "%08X.JOB", number);
    return name;
}

FileHandle createData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile) {
    // queues/<SERVER>/<QUEUE>/ may not exist yet for a queue that never had a job; each level is made and
    // opened without following a link.
    const std::string parts[] = {"queues", std::string(server), std::string(queueName)};
    FileHandle folder;
    int at = net.dirFd();
    for (const std::string& part : parts) {
        // Empty, dot, dot-dot or slashed names would step outside or collapse the tree, so any of
        // them fails the whole call.
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos) return FileHandle();
        if (::mkdirat(at, part.c_str(), 0700) != 0 && errno != EEXIST) return FileHandle();
        FileHandle next(::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return FileHandle();
        // The next level is opened relative to the current folder before that folder is replaced
        // and closed.
        folder = std::move(next);
        at = folder.get();
    }
    // The data file is truncated if it exists and created owner-only if not.
    return openBelow(net.dirFd(), {"queues", std::string(server), std::string(queueName), std::string(dataFile)},
                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

void removeData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile) {
    if (dataFile.empty()) return;
    FileHandle folder = openBelow(net.dirFd(), {"queues", std::string(server), std::string(queueName)}, O_RDONLY);
    if (!folder) return;
    const std::string name(dataFile);
    // An unlink failure is ignored, so a missing file is no error.
    if (name == "." || name == ".." || name.find('/') != std::string::npos) return;
    ::unlinkat(folder.get(), name.c_str(), 0);
}

namespace {
// Anonymous (0) is never a member; otherwise who belongs if it is equivalent to any object in the
// queue's named set.
bool inQueueSet(Db& db, std::string_view server, ObjectId who, ObjectId queue, std::string_view property) {
    if (who == 0) return false;
    for (const ObjectId member : bindery::members(db, server, queue, property))
        if (access::isEquivalentTo(db, server, who, member)) return true;
    return false;
}
}  // namespace

bool isOperator(Db& db, std::string_view server, ObjectId who, ObjectId queue) {
    return who != 0 && (access::isSupervisor(db, server, who) || inQueueSet(db, server, who, queue, "Q_OPERATORS"));
}

// Every operator counts as a user as well.
bool isUser(Db& db, std::string_view server, ObjectId who, ObjectId queue) {
    return isOperator(db, server, who, queue) || inQueueSet(db, server, who, queue, "Q_USERS");
}

bool submit(Network& net, std::string_view server, const BinderyObject& queue, QueueJob& job,
            const std::vector<std::uint8_t>& data) {
    // add must run first because the data file name comes from the number it assigns, which update
    // then stores.
    add(net.db(), server, queue.id, job);
    job.dataFile = dataFileName(job.number);
    update(net.db(), server, queue.id, job);
    FileHandle file = createData(net, server, queue.name, job.dataFile);
    std::size_t written = 0;
    // Partial writes continue from where they stopped; a write returning 0 or an error ends the
    // loop as a failure.
    while (file && written < data.size()) {
        const ssize_t n = ::write(file.get(), data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // On failure the job row and any partial file are removed, so no job points at missing or
    // short data.
    if (!file || written < data.size()) {
        remove(net.db(), server, queue.id, job.number);
        removeData(net, server, queue.name, job.dataFile);
        return false;
    }
    return true;
}

}  // namespace emu::queues
