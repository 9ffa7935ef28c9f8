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

#include "model/bindery.h"
#include "model/connections.h"
#include "model/drives.h"
#include "model/nds.h"
#include "model/queues.h"
#include "model/servers.h"
#include "model/types.h"
#include "model/volumes.h"
#include "model/workstation.h"

namespace emu::desc {

// ---- bindery

// A property whole: an item's bytes, or a set's slots. Its flags are the model's (emu::Property::SET, …).
struct Property {
    std::string name;
    std::uint8_t flags = 0;
    std::uint8_t security = 0;
    std::vector<std::uint8_t> bytes;  // an item's value; segment n is bytes [128(n-1), 128n), zero-padded
    std::vector<ObjectId> slots;      // a set's members, 0 = an empty slot; segment n holds slots [32(n-1), 32n)

    bool isSet() const { return (flags & emu::Property::SET) != 0; }
    std::size_t segmentCount() const;
    void setText(std::string_view text);        // item value: the text and its terminating zero
    std::string text() const;                   // item value up to its first zero byte
    bool contains(ObjectId member) const;
};

struct BinderyObject : emu::BinderyObject {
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

// What the description holds as the store does, it holds in the model's own form.
using emu::ClientConnection;
using emu::Connection;
using emu::ConsoleMessage;
using emu::DriveMapping;
using emu::QueueJob;
using emu::Trustee;

// What NetWare keeps of a file or directory of a volume (path below the root, "\"-separated, 8.3 names).
struct FileEntry {
    std::string path;
    std::uint32_t attributes = 0;
    ObjectId owner = 0, updater = 0, archiver = 0;
    DateTime created, accessed, updated;
    std::optional<DateTime> archived;
    std::uint16_t rights = 0x1FF;      // inherited rights mask
};

// A salvageable file: its entry as it was, who deleted it and when, and its bytes.
struct DeletedEntry {
    FileEntry entry;                   // entry.path: the directory and the name it was deleted under
    std::uint8_t nameSpace = 0;
    DateTime deleted;
    ObjectId deletor = 0;
    std::vector<std::uint8_t> data;
};

struct Volume : emu::Volume {
    std::vector<Trustee> trustees;
    std::vector<FileEntry> files;                  // what NetWare keeps of files and directories
    std::vector<std::pair<ObjectId, std::uint32_t>> restrictions;  // object, limit in blocks
    std::vector<DeletedEntry> deleted;             // the salvage area, in the order of deletion
};

struct Queue : emu::Queue {
    std::vector<QueueJob> jobs;        // in queue order: position = index + 1
};

struct Nlm {
    std::uint32_t id = 0;
    std::string fileName;
    std::string name;
    std::uint32_t major = 0, minor = 0, revision = 0;
    DateTime released;
    std::string notice;
};

// Counters behind the statistics records; names and offsets are in model/records.h.
using Counters = std::map<std::string, std::uint32_t, std::less<>>;

struct Server : emu::Server {
    Counters serverStats, cacheStats, fileSystemStats, diskCacheStats;
    std::vector<Volume> volumes;       // ordered by number
    Bindery bindery;
    std::map<ObjectId, Queue> queues;
    std::map<std::uint16_t, Connection> connections;  // the used connection numbers
    std::vector<ConsoleMessage> console;
    std::vector<Nlm> nlms;
    std::map<std::string, std::string> parameters;
    std::vector<OpenFile> openFiles;   // files the connections hold open, per connection in the order opened
    bool down = false;                 // brought down at its console, answering nobody
    // Intruder detection: wrong passwords in a row that lock an account, and for how many minutes; none for
    // the server's defaults.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> intruderDetection;

    Volume* volume(std::string_view name);
    Volume* volume(std::uint16_t number);
    Connection* connection(std::uint16_t number);
    std::uint16_t connectionsInUse() const;
};

// ---- NDS

struct NdsObject : emu::NdsObject {
    std::map<std::string, std::vector<std::string>> attributes;
    std::optional<std::uint32_t> id;       // the entry ID servers give it; else one made from its name
    std::optional<std::string> password;   // one-way form; none: only the empty password
};

struct NdsTree {
    std::string name;
    std::map<std::string, NdsObject> objects;  // by upper-case distinguished name

    NdsObject* find(std::string_view dn);
    NdsObject& add(NdsObject object);          // throws std::invalid_argument for a duplicate name
};

// ---- this workstation

struct Workstation : emu::Workstation {
    std::map<std::uint32_t, ClientConnection> connections;  // by handle
    std::map<char, DriveMapping> drives;  // by upper-case letter
    std::map<char, std::uint16_t> localDrives;  // the workstation's own letters and their status bits
    char firstNetworkDrive = 'F';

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
