// A network description as read from and written to network.json, the human form of a network: every server
// with its bindery, volumes, queues and connection tables, the NDS trees, and this workstation's view of them.
// Only import and export use it; the client functions work on the database (model/store.h).
#pragma once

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

#include <kavel/client/objtypes.h>

#include "model/types.h"

namespace emu::desc {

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
};

struct BinderyObject {
    ObjectId id = 0;
    std::string name;
    std::uint16_t type = 0;
    std::uint8_t flags = 0;      // 0 static, 1 dynamic
    std::uint8_t security = 0;   // low nibble read, high nibble write
    std::optional<std::string> password;  // the salted one-way form (model/passwords.h); none: only "" verifies
    std::map<std::string, Property> properties;

    Property* property(std::string_view name);
    const Property* property(std::string_view name) const;
};

// The objects of one server, indexed by ID, by name and type, and by type, for resolving the description's
// references. Names and types are not to be changed once added.
class Bindery {
public:
    BinderyObject* find(ObjectId id);
    const BinderyObject* find(ObjectId id) const;
    // By exact name and type; nwobj::WILD takes the lowest ID of that name.
    BinderyObject* find(std::string_view name, std::uint16_t type);
    const BinderyObject* find(std::string_view name, std::uint16_t type) const;
    // The object of lowest ID above `after` whose name matches pattern (* and ?) and whose type is type
    // (nwobj::WILD: any); null at the end.
    const BinderyObject* next(std::optional<ObjectId> after, std::string_view pattern, std::uint16_t type) const;

    // Throws std::invalid_argument for ID 0 or a duplicate ID or (name, type).
    BinderyObject& add(BinderyObject object);

    const std::map<ObjectId, BinderyObject>& objects() const { return byId_; }
    std::size_t size() const { return byId_.size(); }

private:
    std::map<ObjectId, BinderyObject> byId_;
    std::map<std::pair<std::string, std::uint16_t>, ObjectId, std::less<>> byName_;
    std::map<std::uint16_t, std::set<ObjectId>> byType_;
};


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

    Volume* volume(std::string_view name);
    Volume* volume(std::uint16_t number);
    Connection* connection(std::uint16_t number);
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
};

// ---- the network

// A description that cannot be imported: the text names the file, the field and the reason.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest description import reads: larger ones are refused before they are read.
inline constexpr std::uintmax_t MAX_DESCRIPTION_SIZE = 64u << 20;

class Network {
public:
    // Reads a description file; throws LoadError naming the file, the field and what is wrong.
    static Network read(const std::filesystem::path& file);
    // The description as text, in the form read() takes back unchanged.
    std::string write() const;

    Server* server(std::string_view name);  // name ignoring case
    const Server* server(std::string_view name) const;
    NdsTree* tree(std::string_view name);   // name ignoring case

    Workstation workstation;
    std::map<std::string, Server> servers;  // by name
    std::vector<NdsTree> trees;
};

}  // namespace emu::desc
