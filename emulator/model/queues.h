// The print queues of the servers and their jobs in queue order; a job's data is a real file under
// queues/<SERVER>/<QUEUE>/ of the network directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"
#include "model/bindery.h"
#include "model/store.h"
#include "model/types.h"
#include "model/volumes.h"

namespace emu {

struct QueueJob {
    std::uint32_t number = 0;
    std::uint16_t clientStation = 0;   // connection number that submitted the job
    ObjectId client = 0;
    ObjectId targetServer = 0xFFFFFFFF;  // any server
    std::optional<DateTime> executeAt;   // none: as soon as possible
    DateTime entered;
    std::uint16_t jobType = 0;
    std::uint8_t control = 0;  // 0x08 auto start, 0x10 restart, 0x20 entry open, 0x40 user hold, 0x80 operator hold
    std::string fileName;
    std::string description;
    ObjectId servicingServer = 0;      // non-zero while a server prints it
    std::string formName;
    std::uint16_t copies = 1;
    std::string dataFile;              // file under queues/<SERVER>/<QUEUE>/ holding the job's data
    std::uint32_t position = 0;        // 1 at the head; set when read one by one and when added
};

// A print queue's job list.
struct Queue {
    ObjectId queue = 0;                // the print queue's bindery object
    std::uint32_t nextJobNumber = 1;
};

namespace queues {

extern const Area AREA;

// The job lists of a server, by queue.
std::vector<Queue> all(Db& db, std::string_view server);
// The jobs in queue order: position 1 first.
std::vector<QueueJob> jobs(Db& db, std::string_view server, ObjectId queue);

// A job's data file; the queue is named as its bindery object is.
FileHandle openData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile,
                    int flags, mode_t mode = 0600);

// ---- jobs one by one (the queue server's side of the client's queue calls)

// Whether the server keeps a job list for the queue.
bool exists(Db& db, std::string_view server, ObjectId queue);
std::size_t jobCount(Db& db, std::string_view server, ObjectId queue);
// Up to max job numbers from position first (1 for the head) on, in queue order.
std::vector<std::uint32_t> jobNumbers(Db& db, std::string_view server, ObjectId queue, std::size_t first,
                                      std::size_t max);
std::optional<QueueJob> job(Db& db, std::string_view server, ObjectId queue, std::uint32_t number);
// A new job at the end of the queue under the queue's next number; job.number and job.position are set.
void add(Db& db, std::string_view server, ObjectId queue, QueueJob& job);
// Everything but the number and the position.
void update(Db& db, std::string_view server, ObjectId queue, const QueueJob& job);
// To position (held to 1 … the number of jobs); the jobs between close up.
void move(Db& db, std::string_view server, ObjectId queue, std::uint32_t number, std::size_t position);
// Out of the queue; the jobs behind it move up.
void remove(Db& db, std::string_view server, ObjectId queue, std::uint32_t number);

// The data file name of a job number: 0000001A.JOB.
std::string dataFileName(std::uint32_t number);
// Creates (or empties) a job's data file, making the queue's folder when needed.
FileHandle createData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile);
// Removes a job's data file; a file already gone is no failure.
void removeData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile);

// Who may use a queue: its users (Q_USERS) and operators; who runs it: its operators (Q_OPERATORS) and the
// supervisor. Membership counts through security equivalence, so a group in the set admits its members.
bool isUser(Db& db, std::string_view server, ObjectId who, ObjectId queue);
bool isOperator(Db& db, std::string_view server, ObjectId who, ObjectId queue);

// Submits data as a new job of the queue, ready to print: the capture's way of handing over what it holds.
// False when the data file cannot be written (the job is then not kept).
bool submit(Network& net, std::string_view server, const BinderyObject& queue, QueueJob& job,
            const std::vector<std::uint8_t>& data);

}  // namespace queues
}  // namespace emu
