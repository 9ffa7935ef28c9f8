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

}  // namespace queues
}  // namespace emu
