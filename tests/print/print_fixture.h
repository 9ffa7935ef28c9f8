// Every print test starts from its own copy of the small network, the unit's lasterror cleared. The queue
// is LASER_Q of FS3, where the primary connection is ALICE's: job 1 is BOB's, job 2 ALICE's (on hold).
// What no client call can arrange or show (many jobs, a job's stored columns, a port's held data) goes
// through the emulator's SQL.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/client/binding.h>
#include <kavel/client/nwerrors.h>
#include <kavel/client/print_records.h>
#include <kavel/print/NWprint.h>
#include <kavel/tools/Nwtools.h>
#include <kavelemu/control.h>

#include "support/network_test.h"
#include "support/small_network.h"

namespace print_test {

using namespace kavel::rtl;

using small_network::code;
using small_network::FS3;
using small_network::FS4A;

inline constexpr std::uint32_t LASER_Q = 0x03000001;

// Rows of a table of cases show their name in test output.
template <typename Row>
    requires requires(const Row& row) { std::string_view(row.name); }
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

// A text as an SQL literal.
inline std::string sqlText(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// The helpers are public so that the rows of a table of cases can use them too.
class PrintTest : public test_support::NetworkTest {
public:
    void SetUp() override {
        NetworkTest::SetUp();
        NWprint::lasterror = 0;
        std::string pattern = (std::filesystem::temp_directory_path() / "kavel-print-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // A folder of this workstation's own for local files, outside the network.
    const std::filesystem::path& scratch() const { return scratch_; }

    // A job of LASER_Q on FS3, as the operations take it.
    static NWprint::TNWQueueJobInfo job(std::uint32_t number) {
        NWprint::TNWQueueJobInfo info;
        info.Conn = FS3;
        info.QueueName = "LASER_Q";
        info.JobNumber = number;
        return info;
    }

    static std::string jobWhere(std::uint32_t number) {
        return " FROM jobs WHERE server = 'FS3' AND queue = " + std::to_string(LASER_Q) +
               " AND number = " + std::to_string(number);
    }
    // Sets a stored column of a job to an SQL value.
    static void setJob(std::uint32_t number, const std::string& column, const std::string& value) {
        emu::execute("UPDATE jobs SET " + column + " = " + value + jobWhere(number).substr(10));
    }
    // An SQL expression over a job's stored columns.
    static std::string queryJob(std::uint32_t number, const std::string& expression) {
        const auto rows = emu::query("SELECT " + expression + jobWhere(number));
        return rows.empty() ? std::string("(no job)") : rows[0][0];
    }

    // count more jobs of ALICE at the end of LASER_Q, numbered on from the highest.
    static void addJobs(int count) {
        const std::string q = std::to_string(LASER_Q);
        emu::execute("WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < " +
                     std::to_string(count) + "), base(n, p) AS (SELECT max(number), count(*) FROM jobs WHERE server = "
                     "'FS3' AND queue = " + q + ") "
                     "INSERT INTO jobs(server, queue, number, position, client, station, entered, control, "
                     "description) SELECT 'FS3', " + q + ", n + i, p + i, " + std::to_string(0x01000001) +
                     ", 2, '2001-01-01 00:00:00', 8, 'Job ' || (n + i) FROM seq, base");
        emu::execute("UPDATE queues SET next_job_number = (SELECT max(number) + 1 FROM jobs WHERE server = 'FS3' "
                     "AND queue = " + q + ") WHERE server = 'FS3' AND queue = " + q);
    }

    static std::vector<std::uint32_t> jobNumbersInQueueOrder() {
        std::vector<std::uint32_t> numbers;
        for (const auto& row : emu::query("SELECT number FROM jobs WHERE server = 'FS3' AND queue = " +
                                          std::to_string(LASER_Q) + " ORDER BY position"))
            numbers.push_back(static_cast<std::uint32_t>(std::stoul(row[0])));
        return numbers;
    }

    // The job entry record exactly as the client hands it out.
    static std::vector<std::uint8_t> rawJobRecord(std::uint32_t number) {
        static KAVEL_CELL(NWReadQueueJobEntry2);
        std::vector<std::uint8_t> record(nwrec::JOB_RECORD_SIZE);
        const std::uint32_t queue = kavel::getObjNumber(FS3, "LASER_Q", nwtypes::OT_PRINT_QUEUE);
        auto* read = NWReadQueueJobEntry2.get();
        EXPECT_NE(read, nullptr);
        if (read) {
            EXPECT_EQ(read(FS3, queue, number, record.data()), 0u) << "job " << number;
        }
        return record;
    }

    static std::filesystem::path jobFile(std::uint32_t number) {
        const std::string dataFile = queryJob(number, "data_file");
        return std::filesystem::path(emu::networkDirectory()) / "queues" / "FS3" / "LASER_Q" / dataFile;
    }
    static bool jobFileExists(std::uint32_t number) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X.JOB", number);
        return std::filesystem::exists(std::filesystem::path(emu::networkDirectory()) / "queues" / "FS3" /
                                       "LASER_Q" / name);
    }
    static std::string jobData(std::uint32_t number) {
        std::ifstream in(jobFile(number), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Makes a set property of an object of FS3 hold exactly these members.
    static void setProperty(const std::string& object, const std::string& property,
                            const std::vector<std::string>& members) {
        const std::string owner = "(SELECT id FROM objects WHERE server = 'FS3' AND name = " + sqlText(object) +
                                  " ORDER BY id LIMIT 1)";
        emu::execute("DELETE FROM set_slots WHERE server = 'FS3' AND object = " + owner +
                     " AND property = " + sqlText(property));
        for (std::size_t i = 0; i < members.size(); ++i)
            emu::execute("INSERT INTO set_slots(server, object, property, slot, member) VALUES ('FS3', " + owner +
                         ", " + sqlText(property) + ", " + std::to_string(i) +
                         ", (SELECT id FROM objects WHERE server = 'FS3' AND name = " + sqlText(members[i]) +
                         " ORDER BY id LIMIT 1))");
    }

    // A second print queue on FS3 that everyone may use.
    static void addQueue(const std::string& name, std::uint32_t id) {
        emu::execute("INSERT INTO objects(server, id, name, type) VALUES ('FS3', " + std::to_string(id) + ", " +
                     sqlText(name) + ", 3)");
        emu::execute("INSERT INTO properties(server, object, name, flags) VALUES ('FS3', " + std::to_string(id) +
                     ", 'Q_USERS', 2)");
        emu::execute("INSERT INTO set_slots(server, object, property, slot, member) VALUES ('FS3', " +
                     std::to_string(id) + ", 'Q_USERS', 0, " + std::to_string(0x02000001) + ")");
        emu::execute("INSERT INTO queues(server, queue) VALUES ('FS3', " + std::to_string(id) + ")");
    }

    static std::string queryCapture(int device, const std::string& expression) {
        const auto rows =
            emu::query("SELECT " + expression + " FROM printer_ports WHERE device = " + std::to_string(device));
        return rows.empty() ? std::string("(no port)") : rows[0][0];
    }
    // What a program printed to the captured port and the port still holds.
    static void setCaptureData(int device, const std::string& data) {
        emu::execute("UPDATE printer_ports SET data = CAST(" + sqlText(data) + " AS BLOB) WHERE device = " +
                     std::to_string(device));
    }

    static std::vector<std::string> names(const TStringList& list) {
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item.text);
        return out;
    }

private:
    std::filesystem::path scratch_;
};

}  // namespace print_test
