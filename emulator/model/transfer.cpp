/*
 * Moves a whole network between its description (desc::Network, read from and written to a text
 * file) and the database tables. importDescription fills the tables for the NDS trees, then each
 * server and its bindery, volumes, queues and state, then the workstation; exportDescription reads
 * the same tables back in a fixed order, so an export followed by an import rebuilds the same
 * content. createNetwork builds a fresh network directory under a hidden per-process name, copying
 * volume and queue folders and writing the database, and only then renames it into place.
 * openOrImport and exportNetwork build a missing network.db from the network.json beside it and,
 * for export, dump the network inside one read transaction.
 */
#include "model/drives.h"
#include "model/login.h"
#include "model/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "model/records.h"
#include "model/schema.h"
#include "model/store.h"
#include "model/deleted.h"
#include "model/files.h"
#include "model/nds_values.h"
#include "model/types.h"

namespace fs = std::filesystem;

namespace emu {

namespace {

// The optional archived time becomes the archivedSet flag plus a value, so an entry without one
// leaves m.archived at its default.
FileMeta metaOf(const desc::FileEntry& e) {
    FileMeta m;
    m.attributes = e.attributes;
    m.owner = e.owner;
    m.created = e.created;
    m.accessed = e.accessed;
    m.updated = e.updated;
    m.archivedSet = e.archived.has_value();
    if (e.archived) m.archived = *e.archived;
    m.updater = e.updater;
    m.archiver = e.archiver;
    m.rights = e.rights;
    return m;
}

// Inverse of metaOf: archived is only set when archivedSet is true, so an entry written without an
// archived time comes back without one.
desc::FileEntry entryOf(const std::string& path, const FileMeta& m) {
    desc::FileEntry e;
    e.path = path;
    e.attributes = m.attributes;
    e.owner = m.owner;
    e.created = m.created;
    e.accessed = m.accessed;
    e.updated = m.updated;
    if (m.archivedSet) e.archived = m.archived;
    e.updater = m.updater;
    e.archiver = m.archiver;
    e.rights = m.rights;
    return e;
}

// What the file-system areas keep of a volume, back into its description.
void exportVolumeFiles(Db& db, const std::string& server, desc::Volume& v) {
    {
        // The paths are gathered first and files::meta is called only after this statement has
        // stepped through every row, so its own lookups never run while a row is still pending.
        Statement q = db.query(Sql("SELECT path FROM file_entries WHERE server = ? AND volume = ? ORDER BY path"),
                               server, v.number);
        std::vector<std::string> paths;
        while (q.next()) paths.push_back(q.text(0));
        for (const std::string& path : paths)
            v.files.push_back(entryOf(path, files::meta(db, VolumePath{server, v.number, v.name, path}, false, 0)));
    }
    {
        // Ordered by object so that repeated exports list the restrictions identically.
        Statement q = db.query(Sql("SELECT object, limit_blocks FROM disk_restrictions WHERE server = ? AND volume = ? "
                                   "ORDER BY object"),
                               server, v.number);
        while (q.next()) v.restrictions.emplace_back(q.as<ObjectId>(0), q.as<std::uint32_t>(1));
    }
    {
        Statement q = db.query(Sql("SELECT id FROM deleted_files WHERE server = ? AND volume = ? ORDER BY id"), server,
                               v.number);
        // Ids are gathered before the per-id lookups for the same reason as the paths above.
        std::vector<std::int64_t> ids;
        while (q.next()) ids.push_back(q.integer(0));
        for (const std::int64_t id : ids) {
            const auto f = deleted::get(db, id);
            // An id that deleted::get cannot return is skipped rather than exported as an empty
            // entry.
            if (!f) continue;
            desc::DeletedEntry d;
            // The path is rebuilt from folder and leaf; importServer splits it back with parentOf
            // and leafOf.
            d.entry = entryOf(files::joinPath(f->dir, f->name), f->meta);
            d.nameSpace = f->nameSpace;
            d.deleted = f->deleted;
            d.deletor = f->deletor;
            d.data = deleted::data(db, id);
            v.deleted.push_back(std::move(d));
        }
    }
}

}  // namespace
namespace {

// Copies the node bytes of the station address into a vector for the node column of the
// workstation row.
std::vector<std::uint8_t> nodeBytes(const StationAddress& a) { return {a.node.begin(), a.node.end()}; }

// Pairs a statistics record name with its field layout and with a pointer to the desc::Server
// member holding that record's counters by name.
struct Layout {
    const char* record;
    std::span<const records::Field> fields;
    desc::Counters desc::Server::*counters;
};
// The four records named by servers::record; importServer and exportServer both walk this table,
// so each record's counters go in and come out under the same record name.
const Layout LAYOUTS[] = {{"server", records::SERVER_INFO, &desc::Server::serverStats},
                          {"cache", records::CACHE_INFO, &desc::Server::cacheStats},
                          {"fileSystem", records::FILE_SYSTEM_STATS, &desc::Server::fileSystemStats},
                          {"diskCache", records::DISK_CACHE_STATS, &desc::Server::diskCacheStats}};

// The servers row is inserted first, then every row that carries this server's name; the caller
// supplies the transaction.
void importServer(Db& db, const desc::Server& s) {
    db.run(Sql("INSERT INTO servers(name, major, minor, revision, tree, max_connections, peak_connections, sft_level, "
               "tts_level, serial_number, application_number, logins_enabled, clock_offset) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           s.name, s.major, s.minor, s.revision, s.tree, s.maxConnections, s.peakConnections, s.sftLevel, s.ttsLevel,
           s.serialNumber, s.applicationNumber, s.loginsEnabled, s.clockOffset);
    // One statistics row per counter present in the description; a counter missing from the map
    // gets no row at all.
    for (const Layout& l : LAYOUTS)
        for (const auto& [name, value] : s.*l.counters)
            db.run(Sql("INSERT INTO statistics(server, record, name, value) VALUES (?, ?, ?, ?)"), s.name, l.record,
                   name, value);
    for (const auto& [id, o] : s.bindery.objects()) {
        db.run(Sql("INSERT INTO objects(server, id, name, type, flags, security, password) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               s.name, o.id, o.name, o.type, o.flags, o.security, o.password);
        for (const auto& [pname, p] : o.properties) {
            // A set property keeps its members one row per slot, while any other property keeps
            // its bytes in the value column, which set properties leave empty.
            if (p.isSet()) {
                db.run(Sql("INSERT INTO properties(server, object, name, flags, security) VALUES (?, ?, ?, ?, ?)"),
                       s.name, o.id, pname, p.flags, p.security);
                // Slots are numbered from 0 in vector order, which the ORDER BY slot of
                // exportServer restores.
                for (std::size_t i = 0; i < p.slots.size(); ++i)
                    db.run(Sql("INSERT INTO set_slots(server, object, property, slot, member) VALUES (?, ?, ?, ?, ?)"),
                           s.name, o.id, pname, i, p.slots[i]);
            } else {
                db.run(Sql("INSERT INTO properties(server, object, name, flags, security, value) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
                       s.name, o.id, pname, p.flags, p.security, p.bytes);
            }
        }
    }
    for (const desc::Volume& v : s.volumes) {
        db.run(Sql("INSERT INTO volumes(server, number, name, block_size, total_blocks, free_blocks, dir_entries, "
                   "free_dir_entries, removable, mounted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               s.name, v.number, v.name, v.blockSize, v.totalBlocks, v.freeBlocks, v.dirEntries, v.freeDirEntries,
               v.removable, v.mounted);
        for (const desc::Trustee& t : v.trustees)
            db.run(Sql("INSERT INTO trustees(server, volume, path, object, rights) VALUES (?, ?, ?, ?, ?)"), s.name,
                   v.number, t.path, t.object, t.rights);
        // File metadata goes through files::setMeta rather than a direct insert, the same area
        // exportVolumeFiles reads it back from.
        for (const desc::FileEntry& e : v.files)
            files::setMeta(db, VolumePath{s.name, v.number, v.name, e.path}, metaOf(e));
        for (const auto& [object, blocks] : v.restrictions) files::setRestriction(db, s.name, v.number, object, blocks);
        // Each deleted entry is split into folder and leaf, e.g. "PUBLIC/A.TXT" into parent and
        // leaf, before deleted::add stores it with its data.
        for (const desc::DeletedEntry& d : v.deleted) {
            DeletedFile f;
            f.server = s.name;
            f.volume = v.number;
            f.dir = files::parentOf(d.entry.path);
            f.name = files::leafOf(d.entry.path);
            f.nameSpace = d.nameSpace;
            f.meta = metaOf(d.entry);
            f.deleted = d.deleted;
            f.deletor = d.deletor;
            deleted::add(db, f, d.data);
        }
    }
    for (const auto& [qid, q] : s.queues) {
        db.run(Sql("INSERT INTO queues(server, queue, next_job_number) VALUES (?, ?, ?)"), s.name, qid,
               q.nextJobNumber);
        // Position is the 1-based place of the job in the list: the first job gets 1, the third
        // gets 3.
        for (std::size_t i = 0; i < q.jobs.size(); ++i) {
            const desc::QueueJob& j = q.jobs[i];
            // An unset execute time stays an empty optional, so the column receives no time text.
            std::optional<std::string> executeAt;
            if (j.executeAt) executeAt = j.executeAt->text();
            db.run(Sql("INSERT INTO jobs(server, queue, number, position, client, station, target_server, execute_at, "
                       "entered, job_type, control, file_name, description, servicing_server, form_name, copies, "
                       "data_file) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   s.name, qid, j.number, i + 1, j.client, j.clientStation, j.targetServer, executeAt, j.entered.text(),
                   j.jobType, j.control, j.fileName, j.description, j.servicingServer, j.formName, j.copies,
                   j.dataFile);
        }
    }
    // Connections, console messages, open files, the down mark and intruder detection go through
    // their own areas' functions rather than direct inserts.
    for (const auto& [number, c] : s.connections) connections::add(db, s.name, c);
    for (const ConsoleMessage& m : s.console) servers::addConsoleMessage(db, s.name, m);
    for (const desc::Nlm& n : s.nlms)
        db.run(Sql("INSERT INTO nlms(server, id, file, name, major, minor, revision, released, notice) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               s.name, n.id, n.fileName, n.name, n.major, n.minor, n.revision, n.released.text(), n.notice);
    for (const auto& [name, value] : s.parameters)
        db.run(Sql("INSERT INTO parameters(server, name, value) VALUES (?, ?, ?)"), s.name, name, value);
    for (const OpenFile& f : s.openFiles) drives::addOpenFile(db, f);
    // Only a server that is down writes anything here; an up server leaves no mark.
    if (s.down) login::markDown(db, s.name);
    if (s.intruderDetection)
        login::setIntruderDetection(db, s.name, s.intruderDetection->first, s.intruderDetection->second);
}

// Inverse of importServer, reading each table for one server in a fixed order.
desc::Server exportServer(Db& db, const Server& server) {
    desc::Server s;
    // Copies the plain Server part; everything the description adds is filled from the other
    // tables below.
    static_cast<Server&>(s) = server;
    // Each record's rows fill the counter map of the member named by its layout.
    for (const Layout& l : LAYOUTS) {
        Statement q = db.query(Sql("SELECT name, value FROM statistics WHERE server = ? AND record = ?"), s.name,
                               l.record);
        while (q.next()) (s.*l.counters)[q.text(0)] = q.as<std::uint32_t>(1);
    }
    {
        // Objects ordered by id, each with a nested properties query run while this statement is
        // still open.
        Statement q = db.query(
            Sql("SELECT id, name, type, flags, security, password FROM objects WHERE server = ? ORDER BY id"), s.name);
        while (q.next()) {
            desc::BinderyObject o;
            o.id = q.as<ObjectId>(0);
            o.name = q.text(1);
            o.type = q.as<std::uint16_t>(2);
            o.flags = q.as<std::uint8_t>(3);
            o.security = q.as<std::uint8_t>(4);
            o.password = q.optionalText(5);
            Statement p = db.query(
                Sql("SELECT name, flags, security, value FROM properties WHERE server = ? AND object = ? ORDER BY name"),
                s.name, o.id);
            while (p.next()) {
                desc::Property prop;
                prop.name = p.text(0);
                prop.flags = p.as<std::uint8_t>(1);
                prop.security = p.as<std::uint8_t>(2);
                // Which column the content comes from follows prop.isSet(), as importServer chose
                // when writing the row.
                if (prop.isSet()) {
                    Statement m = db.query(Sql("SELECT member FROM set_slots WHERE server = ? AND object = ? AND "
                                               "property = ? ORDER BY slot"),
                                           s.name, o.id, prop.name);
                    while (m.next()) prop.slots.push_back(m.as<ObjectId>(0));
                } else {
                    prop.bytes = p.blob(3);
                }
                o.properties.emplace(prop.name, std::move(prop));
            }
            s.bindery.add(std::move(o));
        }
    }
    // Each volume copies its Volume part, then adds trustees and, through exportVolumeFiles,
    // files, restrictions and deleted entries.
    for (const Volume& v : volumes::all(db, s.name)) {
        desc::Volume dv;
        static_cast<Volume&>(dv) = v;
        dv.trustees = volumes::trustees(db, s.name, v.number);
        exportVolumeFiles(db, s.name, dv);
        s.volumes.push_back(std::move(dv));
    }
    for (const Queue& q : queues::all(db, s.name)) s.queues.emplace(q.queue, desc::Queue{q, queues::jobs(db, s.name, q.queue)});
    for (const Connection& c : connections::all(db, s.name)) s.connections.emplace(c.number, c);
    s.console = servers::console(db, s.name);
    {
        // Ordered by seq rather than id, so NLMs come back in stored order.
        Statement q = db.query(Sql("SELECT id, file, name, major, minor, revision, released, notice FROM nlms "
                                   "WHERE server = ? ORDER BY seq"),
                               s.name);
        // The released time is parsed back with DateTime::fields from the text importServer wrote.
        while (q.next())
            s.nlms.push_back({q.as<std::uint32_t>(0), q.text(1), q.text(2), q.as<std::uint32_t>(3),
                              q.as<std::uint32_t>(4), q.as<std::uint32_t>(5), DateTime::fields(q.text(6)), q.text(7)});
    }
    {
        // Parameters come back sorted by name.
        Statement q = db.query(Sql("SELECT name, value FROM parameters WHERE server = ? ORDER BY name"), s.name);
        while (q.next()) s.parameters[q.text(0)] = q.text(1);
    }
    s.openFiles = drives::allOpenFiles(db, s.name);
    s.down = login::isDown(db, s.name);
    s.intruderDetection = login::intruderDetection(db, s.name);
    return s;
}

// Copies a folder of volume or queue files, refusing links and anything that is not a plain file or folder:
// what the network directory holds must be its own.
void copyFiles(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        const fs::file_status st = e.symlink_status();
        // symlink_status does not follow a link, so a link is seen as a link here instead of as
        // the thing it points to.
        const fs::path target = to / e.path().filename();
        // Links are refused at every depth, since the recursion below applies the same test.
        if (fs::is_symlink(st))
            throw desc::LoadError(e.path().string() + ": a link; a network keeps only plain files and folders");
        if (fs::is_directory(st))
            copyFiles(e.path(), target);
        else if (fs::is_regular_file(st))
            fs::copy_file(e.path(), target);
        else
            throw desc::LoadError(e.path().string() + ": not a plain file or folder");
    }
}

// Creates dir/name as a new database file of mode 0600, with the schema and the description, and closes it.
void writeDatabase(const fs::path& file, const desc::Network& net) {
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, already has this name; the mode
    // 0600 is fixed here because Db is opened below without a create flag.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw OpenError(file.string() + ": cannot create: " + std::strerror(errno));
    ::close(fd);
    {
        // Opens without SQLITE_OPEN_CREATE, which works only because the file was just created
        // above.
        Db db(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
        // Nobody sees the file before it is complete and flushed, so it is written without a journal.
        db.exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
        // Schema and content go in one write transaction, so nothing is committed unless both
        // succeed.
        Transaction t(db, Transaction::Kind::Write);
        createSchema(db);
        importDescription(db, net);
        t.commit();
        // The journal mode is switched to WAL only after the commit, so later opens of this file
        // use the write-ahead log.
        db.exec("PRAGMA journal_mode = WAL");
    }
    // With synchronous off nothing was flushed, so the finished file is fsynced through a fresh
    // descriptor after the connection is closed.
    const int written = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (written < 0 || ::fsync(written) != 0) {
        // errno is saved before close can change it.
        const int err = errno;
        if (written >= 0) ::close(written);
        throw OpenError(file.string() + ": cannot write: " + std::strerror(err));
    }
    ::close(written);
}

// Flushes a folder, so that a file renamed or linked into it stays there after a crash.
void flushFolder(const fs::path& dir) {
    // A folder that cannot be opened is not flushed and no error is raised; the fsync result is
    // not checked either.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Builds a hidden per-process name beside the path: for /srv/net, "partial" and process 4242 it
// gives /srv/.net.partial-4242.
fs::path siblingName(const fs::path& path, const char* what) {
    std::string name = ".";
    name.append(path.filename().string()).append(".").append(what).append("-").append(std::to_string(::getpid()));
    return path.parent_path() / name;
}

}  // namespace

void importDescription(Db& db, const desc::Network& net) {
    for (const desc::NdsTree& t : net.trees) {
        db.run(Sql("INSERT INTO trees(name) VALUES (?)"), t.name);
        for (const auto& [key, o] : t.objects) {
            nds::addObject(db, t.name, key, o.dn, o.objectClass, o.id, o.password);
            for (const auto& [attribute, values] : o.attributes) {
                db.run(Sql("INSERT INTO nds_attributes(tree, dn_key, attribute) VALUES (?, ?, ?)"), t.name, key,
                       attribute);
                for (std::size_t i = 0; i < values.size(); ++i)
                    db.run(Sql("INSERT INTO nds_values(tree, dn_key, attribute, seq, value) VALUES (?, ?, ?, ?, ?)"),
                           t.name, key, attribute, i, values[i]);
            }
        }
    }
    for (const auto& [name, s] : net.servers) importServer(db, s);
    const desc::Workstation& ws = net.workstation;
    db.run(Sql("INSERT INTO workstation(id, network, node, socket, max_connections, error_mode, primary_handle, "
               "preferred_server) VALUES (1, ?, ?, ?, ?, ?, ?, ?)"),
           ws.address.network, nodeBytes(ws.address), ws.address.socket, ws.maxConnections, ws.errorMode, ws.primary,
           ws.preferredServer);
    workstation::setCodePage(db, ws.codePage);
    for (const auto& [handle, c] : ws.connections)
        db.run(Sql("INSERT INTO client_connections(handle, server, number, licensed) VALUES (?, ?, ?, ?)"), handle,
               c.server, c.number, c.licensed);
    for (const auto& [letter, d] : ws.drives)
        db.run(Sql("INSERT INTO drives(letter, handle, path) VALUES (?, ?, ?)"), std::string(1, letter), d.handle,
               d.path);
    drives::setFirstNetwork(db, ws.firstNetworkDrive);
    for (const auto& [letter, status] : ws.localDrives) drives::setLocalStatus(db, letter, status);
}

desc::Network exportDescription(Db& db) {
    desc::Network net;
    {
        Statement t = db.query(Sql("SELECT name FROM trees ORDER BY seq"));
        while (t.next()) {
            desc::NdsTree tree;
            tree.name = t.text(0);
            Statement o = db.query(Sql("SELECT dn_key, dn, class FROM nds_objects WHERE tree = ? ORDER BY dn_key"),
                                   tree.name);
            while (o.next()) {
                desc::NdsObject object{{o.text(1), o.text(2)}, {}, {}, {}};
                const nds::Entry entry{tree.name, {}, o.text(2), o.text(0)};
                object.id = nds::givenId(db, entry);
                object.password = nds::passwordHash(db, entry);
                Statement a = db.query(Sql("SELECT attribute FROM nds_attributes WHERE tree = ? AND dn_key = ? "
                                           "ORDER BY attribute"),
                                       tree.name, o.text(0));
                while (a.next()) {
                    std::vector<std::string>& values = object.attributes[a.text(0)];
                    Statement v = db.query(Sql("SELECT value FROM nds_values WHERE tree = ? AND dn_key = ? AND "
                                               "attribute = ? ORDER BY seq"),
                                           tree.name, o.text(0), a.text(0));
                    while (v.next()) values.push_back(v.text(0));
                }
                tree.objects.emplace(o.text(0), std::move(object));
            }
            net.trees.push_back(std::move(tree));
        }
    }
    {
        std::vector<Server> all;
        Statement q = db.query(Sql("SELECT " KAVEL_EMU_SERVER_COLUMNS " FROM servers s ORDER BY s.name"));
        while (q.next()) all.push_back(servers::fromRow(q, 0));
        for (const Server& server : all) net.servers.emplace(server.name, exportServer(db, server));
    }
    desc::Workstation& ws = net.workstation;
    static_cast<Workstation&>(ws) = workstation::get(db);
    for (const std::uint32_t handle : workstation::handles(db, 0xFFFFFFFF))
        ws.connections.emplace(handle, *workstation::connection(db, handle));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const auto d = workstation::drive(db, letter)) ws.drives.emplace(letter, *d);
    ws.firstNetworkDrive = drives::firstNetwork(db);
    for (char letter = 'A'; letter < ws.firstNetworkDrive; ++letter)
        if (const std::uint16_t status = drives::localStatus(db, letter)) ws.localDrives.emplace(letter, status);
    return net;
}

void createNetwork(const fs::path& descriptionFile, const fs::path& dir) {
    const desc::Network net = desc::Network::read(descriptionFile);
    // A bare file name such as "net.json" has an empty parent, so "." is used and volumes/ and
    // queues/ are read from the current folder.
    const fs::path source = descriptionFile.parent_path().empty() ? fs::path(".") : descriptionFile.parent_path();
    // The partial folder lies beside the target, in the same parent folder, so the final rename
    // stays within one folder.
    const fs::path partial = siblingName(fs::absolute(dir), "partial");
    std::error_code ec;
    // The error is ignored: usually there is nothing left over to remove.
    fs::remove_all(partial, ec);  // left over by an earlier run of this very process number
    // A new network may be asked for anywhere, as mkdir -p would make its folder.
    if (fs::create_directories(partial.parent_path(), ec); ec)
        throw OpenError(partial.parent_path().string() + ": cannot create: " + ec.message());
    // mkdir fails if something already has this name, so the build never reuses a folder it did
    // not just make.
    if (::mkdir(partial.c_str(), 0700) != 0)
        throw OpenError(partial.string() + ": cannot create: " + std::strerror(errno));
    try {
        // A missing volumes or queues folder is simply skipped, while a link in its place is
        // refused.
        for (const char* folder : {"volumes", "queues"}) {
            const fs::path from = source / folder;
            const fs::file_status st = fs::symlink_status(from);
            if (fs::is_symlink(st)) throw desc::LoadError(from.string() + ": a link; volume and queue files are kept in folders of their own");
            if (fs::is_directory(st)) copyFiles(from, partial / folder);
        }
        // rename replaces only an empty folder at dir; a non-empty one yields ENOTEMPTY or EEXIST,
        // reported as "exists and is not empty" with dir untouched.
        writeDatabase(partial / DATABASE_FILE, net);
        // An empty folder in the way is replaced; anything else there is kept and refused.
        if (::rename(partial.c_str(), dir.c_str()) != 0) {
            const int err = errno;
            throw OpenError(dir.string() + ": " +
                            (err == ENOTEMPTY || err == EEXIST ? std::string("exists and is not empty: nothing was changed")
                                                               : std::strerror(err)));
        }
        // Flushes the parent so that the renamed folder survives a crash.
        flushFolder(fs::absolute(dir).parent_path());
    } catch (...) {
        fs::remove_all(partial, ec);
        throw;
    }
}

// Builds network.db from the network.json already in dir, writing it first as a hidden
// .network.db.partial-<pid> beside it.
void importInPlace(const fs::path& dir) {
    const desc::Network net = desc::Network::read(dir / DESCRIPTION_FILE);
    const fs::path partial = siblingName(dir / DATABASE_FILE, "partial");
    ::unlink(partial.c_str());
    try {
        // The finished file is hard-linked in under the database name; an EEXIST from link is
        // accepted, and the partial name is unlinked either way.
        writeDatabase(partial, net);
        // link() fails rather than replace: a database another process made meanwhile wins.
        if (::link(partial.c_str(), (dir / DATABASE_FILE).c_str()) != 0 && errno != EEXIST)
            throw OpenError((dir / DATABASE_FILE).string() + ": cannot create: " + std::strerror(errno));
        flushFolder(dir);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
    ::unlink(partial.c_str());
}

// Only a missing database leads to an import; every other OpenError from Network::open passes
// straight through.
std::unique_ptr<Network> openOrImport(const fs::path& dir) {
    try {
        return Network::open(dir);
    } catch (const MissingDatabase& missing) {
        struct stat st {};
        // Without a description the original MissingDatabase is rethrown unchanged.
        if (::lstat((dir / DESCRIPTION_FILE).c_str(), &st) != 0) throw;
        // lstat does not follow links, so a linked network.json is refused here.
        if (!S_ISREG(st.st_mode)) throw OpenError((dir / DESCRIPTION_FILE).string() + ": not a regular file");
        try {
            importInPlace(dir);
        } catch (const std::exception& e) {
            throw OpenError(e.what());
        }
        // Opens again, now finding either the database just linked in or one another process made
        // meanwhile.
        return Network::open(dir);
    }
}

std::string exportNetwork(const fs::path& dir) {
    const std::unique_ptr<Network> net = openOrImport(dir);
    // One read transaction keeps every query of the export on the same snapshot.
    Transaction t(net->db(), Transaction::Kind::Read);
    desc::Network description = exportDescription(net->db());
    // A stream written through its file since it was last opened holds more than the database.
    for (const nds::Stream& stream : nds::streams(*net))
        for (desc::NdsTree& tree : description.trees)
            if (tree.name == stream.tree)
                if (const auto object = tree.objects.find(stream.dnKey); object != tree.objects.end()) {
                    auto& attributes = object->second.attributes;
                    // A stream's attribute is matched ignoring case, and an existing attribute
                    // keeps its own spelling: stream "Login Script" against stored "LOGIN SCRIPT"
                    // overwrites "LOGIN SCRIPT".
                    auto kept = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) {
                        return equalsIgnoreCase(a.first, stream.attribute);
                    });
                    const std::string name = kept == attributes.end() ? stream.attribute : kept->first;
                    // Empty stream content removes the attribute; otherwise its values become that
                    // content as the only value.
                    if (stream.content.empty()) attributes.erase(name);
                    else attributes[name] = {stream.content};
                }
    // Returns the description as the text that desc::Network::write produces.
    return description.write();
}

}  // namespace emu
