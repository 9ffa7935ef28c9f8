#include "model/queues.h"

namespace emu::queues {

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

std::vector<QueueJob> jobs(Db& db, std::string_view server, ObjectId queue) {
    std::vector<QueueJob> out;
    Statement q = db.query(Sql("SELECT number, station, client, target_server, execute_at, entered, job_type, "
                               "control, file_name, description, servicing_server, form_name, copies, data_file "
                               "FROM jobs WHERE server = ? AND queue = ? ORDER BY position"),
                           server, queue);
    while (q.next()) {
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
        out.push_back(std::move(j));
    }
    return out;
}

FileHandle openData(Network& net, std::string_view server, std::string_view queueName, std::string_view dataFile,
                    int flags, mode_t mode) {
    return openBelow(net.dirFd(),
                     {"queues", std::string(server), std::string(queueName), std::string(dataFile)}, flags, mode);
}

}  // namespace emu::queues
