// The emulated network: servers with their binderies, volumes, queues and connection tables, the NDS trees,
// and this workstation's view of them. The client functions read and change this model; it is loaded from a
// network directory (network.json plus the volumes' files) and saved back after every change.
//
// Conventions: object IDs are in machine order here (the client hands them out high-low); bindery types are
// type numbers (1 = user), not the client's swapped codes; object, property and server names are upper case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emu {

using ObjectId = std::uint32_t;

// Bindery type numbers of the kinds the networks use.
namespace objtype {
inline constexpr std::uint16_t USER = 1;
inline constexpr std::uint16_t GROUP = 2;
inline constexpr std::uint16_t PRINT_QUEUE = 3;
inline constexpr std::uint16_t FILE_SERVER = 4;
inline constexpr std::uint16_t JOB_SERVER = 5;
inline constexpr std::uint16_t GATEWAY = 6;
inline constexpr std::uint16_t PRINT_SERVER = 7;
inline constexpr std::uint16_t ARCHIVE_QUEUE = 8;
inline constexpr std::uint16_t ARCHIVE_SERVER = 9;
inline constexpr std::uint16_t JOB_QUEUE = 10;
inline constexpr std::uint16_t ADMINISTRATION = 11;
inline constexpr std::uint16_t NAS_SNA_GATEWAY = 0x21;
inline constexpr std::uint16_t REMOTE_BRIDGE_SERVER = 0x26;
inline constexpr std::uint16_t TCPIP_GATEWAY = 0x27;
inline constexpr std::uint16_t WILD = 0xFFFF;  // any type, in scans and lookups
}  // namespace objtype

// A wall-clock reading without a time zone: servers keep local time.
struct DateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    std::int64_t toSeconds() const;             // seconds since 1970-01-01 00:00 of this calendar
    static DateTime fromSeconds(std::int64_t s);
    static DateTime hostNow();                  // the host's local time
    int weekday() const;                        // 0 = Sunday
    bool valid() const;
    std::string text() const;                   // "YYYY-MM-DD HH:MM:SS"
    static std::optional<DateTime> parse(std::string_view text);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The last day of a month, leap years included.
int daysInMonth(int year, int month);

// ---- bindery

struct Property {
    static constexpr std::uint8_t DYNAMIC = 0x01;
    static constexpr std::uint8_t SET = 0x02;
    static constexpr std::size_t SEGMENT_SIZE = 128;
    static constexpr std::size_t SLOTS_PER_SEGMENT = 32;

    std::string name;
    std::uint8_t flags = 0;
    std::uint8_t security = 0;
    std::vector<std::uint8_t> bytes;  // an item's value; segment n is bytes [128(n-1), 128n), zero-padded
    std::vector<ObjectId> slots;      // a set's members, 0 = an empty slot; segment n holds slots [32(n-1), 32n)

    bool isSet() const { return (flags & SET) != 0; }
    std::size_t segmentCount() const;
    void setText(std::string_view text);        // item value: the text and its terminating zero
    std::string text() const;                   // item value up to its first zero byte
    bool contains(ObjectId member) const;
    bool addMember(ObjectId member);            // into the first empty slot; false when already there
    bool removeMember(ObjectId member);         // the slot becomes empty; false when not there
    std::vector<ObjectId> members() const;      // the non-empty slots in order
};

struct BinderyObject {
    ObjectId id = 0;
    std::string name;
    std::uint16_t type = 0;
    std::uint8_t flags = 0;      // 0 static, 1 dynamic
    std::uint8_t security = 0;   // low nibble read, high nibble write
    std::optional<std::string> password;  // none: only an empty password verifies
    std::map<std::string, Property> properties;

    Property* property(std::string_view name);
    const Property* property(std::string_view name) const;
};

// The objects of one server, indexed so that a lookup or a scan step costs O(log n).
// Change names and types only through rename; everything else of an object may be changed in place.
class Bindery {
public:
    BinderyObject* find(ObjectId id);
    const BinderyObject* find(ObjectId id) const;
    // By exact name and type; objtype::WILD takes the lowest ID of that name.
    BinderyObject* find(std::string_view name, std::uint16_t type);
    const BinderyObject* find(std::string_view name, std::uint16_t type) const;
    // The object of lowest ID above `after` whose name matches pattern (* and ?) and whose type is type
    // (objtype::WILD: any); null at the end.
    const BinderyObject* next(std::optional<ObjectId> after, std::string_view pattern, std::uint16_t type) const;

    // Throws std::invalid_argument for ID 0 or a duplicate ID or (name, type).
    BinderyObject& add(BinderyObject object);
    bool remove(ObjectId id);
    bool rename(ObjectId id, const std::string& newName);
    ObjectId unusedId() const;  // an ID no object has, for a new dynamic object

    const std::map<ObjectId, BinderyObject>& objects() const { return byId_; }
    std::size_t size() const { return byId_.size(); }

private:
    std::map<ObjectId, BinderyObject> byId_;
    std::map<std::pair<std::string, std::uint16_t>, ObjectId, std::less<>> byName_;
    std::map<std::uint16_t, std::set<ObjectId>> byType_;
};

// Matches * (any run) and ? (one character) exactly, case included.
bool matchPattern(std::string_view pattern, std::string_view name);

// ---- volumes, queues, connections

struct Trustee {
    std::string path;       // directory or file below the volume root, "\"-separated, "" for the root
    ObjectId object = 0;
    std::uint16_t rights = 0;  // R 0x01 W 0x02 O 0x04 C 0x08 E 0x10 A 0x20 F 0x40 M 0x80 S 0x100
};

struct Volume {
    std::uint16_t number = 0;
    std::string name;
    std::uint32_t blockSize = 4096;
    std::uint32_t totalBlocks = 0;
    std::uint32_t freeBlocks = 0;
    std::uint32_t dirEntries = 0;
    std::uint32_t freeDirEntries = 0;
    bool removable = false;
    bool mounted = true;
    std::vector<Trustee> trustees;
};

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

struct Queue {
    ObjectId queue = 0;                // the print queue's bindery object
    std::vector<QueueJob> jobs;        // in queue order: position = index + 1
    std::uint32_t nextJobNumber = 1;
};

struct StationAddress {
    std::uint32_t network = 0;
    std::array<std::uint8_t, 6> node{};
    std::uint16_t socket = 0x4003;
};

// Broadcast reception of a connection.
enum class BroadcastMode : std::uint8_t { On = 0, ServerOnly = 1, Off = 2, Stored = 3 };

struct Connection {
    std::uint16_t number = 0;
    ObjectId object = 0;               // 0: attached, not logged in
    DateTime loginTime;                // of the login, or of the attach while not logged in
    StationAddress station;
    BroadcastMode broadcastMode = BroadcastMode::On;
    std::optional<std::string> message;  // the one waiting broadcast message
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint32_t requests = 0;
    std::uint16_t openFiles = 0;
    std::uint16_t locks = 0;
    std::int32_t projected = 0;        // user record value at 32 (see emulator/README.md)
};

struct ConsoleMessage {
    DateTime time;
    std::uint16_t fromConnection = 0;
    std::string from;                  // the object logged in there when it was sent, "" when none
    std::string text;
};

struct Nlm {
    std::uint32_t id = 0;
    std::string fileName;
    std::string name;
    std::uint32_t major = 0, minor = 0, revision = 0;
    DateTime released;
    std::string notice;
};

// Counters behind the statistics records; names and offsets are in emulator/calls/records.h.
using Counters = std::map<std::string, std::uint32_t, std::less<>>;

struct Server {
    std::string name;
    std::uint8_t major = 3, minor = 12, revision = 0;
    std::string tree;                  // NDS tree, "" for a bindery-only server
    std::uint16_t maxConnections = 20;
    std::uint16_t peakConnections = 0;
    std::uint8_t sftLevel = 2, ttsLevel = 1;
    std::uint32_t serialNumber = 0;
    std::uint16_t applicationNumber = 0;
    bool loginsEnabled = true;
    std::int64_t clockOffset = 0;      // seconds the server's clock is ahead of the host's local time
    Counters serverStats, cacheStats, fileSystemStats, diskCacheStats;
    std::vector<Volume> volumes;       // ordered by number
    Bindery bindery;
    std::map<ObjectId, Queue> queues;
    std::map<std::uint16_t, Connection> connections;  // the used connection numbers
    std::vector<ConsoleMessage> console;
    std::vector<Nlm> nlms;
    std::map<std::string, std::string> parameters;

    DateTime now() const;              // the server's clock
    void setClock(const DateTime& t);  // from now on now() reads t plus the time passed
    Volume* volume(std::string_view name);
    Volume* volume(std::uint16_t number);
    Connection* connection(std::uint16_t number);
    std::uint16_t unusedConnectionNumber() const;  // 0 when the table is full
    std::vector<std::uint16_t> connectionsOf(ObjectId object) const;  // ascending
    std::uint16_t connectionsInUse() const;
};

// ---- NDS

struct NdsObject {
    std::string dn;                    // distinguished name, typeful: CN=ADMIN.O=KAVEL
    std::string objectClass;
    std::map<std::string, std::vector<std::string>> attributes;
};

struct NdsTree {
    std::string name;
    std::map<std::string, NdsObject> objects;  // by upper-case distinguished name

    NdsObject* find(std::string_view dn);
    NdsObject& add(NdsObject object);          // throws std::invalid_argument for a duplicate name
};

// ---- this workstation

struct ClientConnection {
    std::uint32_t handle = 0;          // also the connection reference
    std::string server;
    std::uint16_t number = 0;          // connection number at that server
    bool licensed = true;
};

struct DriveMapping {
    std::uint32_t handle = 0;
    std::string path;                  // VOLUME:DIR\SUB
};

struct Workstation {
    StationAddress address;
    std::uint8_t errorMode = 0;
    std::uint16_t maxConnections = 50;
    std::map<std::uint32_t, ClientConnection> connections;  // by handle
    std::uint32_t primary = 0;
    std::string preferredServer;
    std::map<char, DriveMapping> drives;  // by upper-case letter

    ClientConnection* connection(std::uint32_t handle);
    ClientConnection* connectionTo(std::string_view server);  // lowest handle to that server
    std::uint32_t unusedHandle() const;
};

// ---- the network

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Network {
public:
    // Reads <dir>/network.json; throws LoadError naming what is wrong.
    static Network load(const std::filesystem::path& dir);
    // Writes network.json.tmp, flushes it to disk and renames it over network.json; throws std::runtime_error.
    void save() const;

    Server* server(std::string_view name);  // name ignoring case
    const Server* server(std::string_view name) const;
    NdsTree* tree(std::string_view name);   // name ignoring case
    std::vector<Server*> serversOfTree(std::string_view tree);  // in name order

    // The server and server-side connection behind a handle of this workstation; null when unknown.
    Server* serverOf(std::uint32_t handle);
    Connection* connectionOf(std::uint32_t handle);
    // Attaches to server: a new connection number there and a new handle here, not logged in.
    // Null when either side has no free connection.
    ClientConnection* attach(Server& server);

    // The host directory holding a volume's files, and a queue's job files.
    std::filesystem::path volumePath(const Server& server, const Volume& volume) const;
    std::filesystem::path queuePath(const Server& server, const BinderyObject& queue) const;

    std::filesystem::path dir;
    Workstation workstation;
    std::map<std::string, Server> servers;  // by name
    std::vector<NdsTree> trees;
};

// The name upper-cased (ASCII).
std::string upper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace emu
