// Unit NwProp against the same client calls made directly: the property list and the member names of a full
// group, and the effective rights of a user in a hundred groups twenty directories down. Every pair is named
// <Operation>/library and <Operation>/raw with the same argument, so that the reporter prints their ratio.
#include <benchmark/benchmark.h>


#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <kavel/bindery/NwProp.h>
#include <kavel/calls/kavel.h>
#include <kavel/client/bindery_records.h>
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>
#include <kavel/core/nwtypes.h>
#include <kavelemu/control.h>

#include "support.h"

namespace {

// FS3, the small network's primary connection, logged in as ALICE.
constexpr NWCONN_HANDLE FS3 = 1;
// The group whose GROUP_MEMBERS set useNetwork fills with every added user; both set-name
// benchmarks read it back.
constexpr const char* GROUP = "BENCH_GROUP";
// Added users get consecutive IDs from here, so user i is FIRST_USER_ID + i and is named BENCH%06d
// of i; slot i of the group holds the same ID.
constexpr std::uint32_t FIRST_USER_ID = 0x20000000;
constexpr std::uint32_t GROUP_ID = 0x30000000;
// Rights group i gets ID FIRST_RIGHTS_GROUP_ID + i and the name RIGHTS%03d of i.
constexpr std::uint32_t FIRST_RIGHTS_GROUP_ID = 0x31000000;
// The object whose GROUPS_I'M_IN set the SQL fills with every rights group.
constexpr std::uint32_t ALICE_ID = 0x01000001;
// The most members a set holds: 255 segments of 32 slots, the segment number being one byte.
constexpr std::size_t FULL_SET = 255 * 32;
// Spread over the levels by i % DEPTH, so 100 groups over 20 levels make five trustees per level.
constexpr int RIGHTS_GROUPS = 100;
constexpr int DEPTH = 20;

// Builds the volume path of the deepest level, with no backslash before the first part: with a
// DEPTH of 3 it would be "SYS:D1\D2\D3".
std::string deepPath() {
    std::string path = "SYS:";
    for (int i = 1; i <= DEPTH; ++i) path += (i > 1 ? "\\D" : "D") + std::to_string(i);
    return path;
}

// A fresh import of the small network with a group of FULL_SET new users, and ALICE in RIGHTS_GROUPS groups that
// are trustees along a path DEPTH directories deep on SYS, with an inherited rights mask at every other level.
void useNetwork() {
    // Built once per process and shared by all six benchmarks; ready is set only at the end, so a
    // throw before it leaves the next call to rebuild from a fresh copy.
    static std::unique_ptr<kavel::TKavel> client;
    static bool ready = false;
    if (ready) return;
    // The copy's folder holds the volume files; the directories are made on disk as well as in the
    // trustee and file tables, so the deep path exists both ways.
    const std::string dir = emu::openNetworkCopy(KAVEL_BENCH_NETWORK);
    emu::setTracing(false);
    std::filesystem::path folder = std::filesystem::path(dir) / "volumes" / "FS3" / "SYS";
    for (int i = 1; i <= DEPTH; ++i) folder /= "D" + std::to_string(i);
    std::filesystem::create_directories(folder);

    const std::string n = std::to_string(FULL_SET), first = std::to_string(FIRST_USER_ID),
                      group = std::to_string(GROUP_ID), groups = std::to_string(RIGHTS_GROUPS),
                      firstGroup = std::to_string(FIRST_RIGHTS_GROUP_ID);
    // The quoted relative paths of every level, used as a SQL json_array whose 0-based key k names
    // level k + 1: key 0 is D1, key 19 the whole path.
    std::string levels = "'D1'";
    std::string path = "D1";
    for (int i = 2; i <= DEPTH; ++i) {
        path += "\\D" + std::to_string(i);
        levels += ", '" + path + "'";
    }
    // Rights group i becomes a trustee of level i % DEPTH with the single right 1 << (i % 8):
    // group 23 gets key 3, D1\D2\D3\D4, with 128. Only odd keys get a file entry, whose mask
    // clears bit k % 8 from 255: key 1, D1\D2, gets 253.
    emu::execute(
        "BEGIN; "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " - 1) "
        "INSERT INTO objects(server, id, name, type) SELECT 'FS3', " + first + " + i, printf('BENCH%06d', i), 1 FROM n; "
        "INSERT INTO objects(server, id, name, type) VALUES ('FS3', " + group + ", '" + GROUP + "', 2); "
        "INSERT INTO properties(server, object, name, flags, security, value) VALUES "
        "  ('FS3', " + group + ", 'GROUP_MEMBERS', 2, 49, NULL), ('FS3', " + group + ", 'IDENTIFICATION', 0, 49, "
        "  X'42656E636820677270'); "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " - 1) "
        "INSERT INTO set_slots(server, object, property, slot, member) SELECT 'FS3', " + group +
        ", 'GROUP_MEMBERS', i, " + first + " + i FROM n; "
        // The rights groups, ALICE in each, each a trustee of one level of the deep path.
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + groups + " - 1) "
        "INSERT INTO objects(server, id, name, type) SELECT 'FS3', " + firstGroup + " + i, printf('RIGHTS%03d', i), 2 "
        "FROM n; "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + groups + " - 1) "
        "INSERT INTO set_slots(server, object, property, slot, member) SELECT 'FS3', " + std::to_string(ALICE_ID) +
        ", 'GROUPS_I''M_IN', 1000 + i, " + firstGroup + " + i FROM n; "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + groups + " - 1), "
        "  l(p, k) AS (SELECT value, key FROM json_each(json_array(" + levels + "))) "
        "INSERT INTO trustees(server, volume, path, object, rights) SELECT 'FS3', 0, l.p, " + firstGroup +
        " + n.i, 1 << (n.i % 8) FROM n JOIN l ON l.k = n.i % " + std::to_string(DEPTH) + "; "
        "WITH l(p, k) AS (SELECT value, key FROM json_each(json_array(" + levels + "))) "
        "INSERT INTO file_entries(server, volume, path, attributes, owner, created, accessed, updated, rights) "
        "SELECT 'FS3', 0, p, 16, 0, '2026-01-01 00:00:00', '2026-01-01 00:00:00', '2026-01-01 00:00:00', "
        "255 - (1 << (k % 8)) FROM l WHERE k % 2 = 1; "
        "COMMIT");
    // Created only after the copy and its additions are committed; a failed nwInit throws with the
    // client's last error, and ready stays false.
    if (!client) {
        client = std::make_unique<kavel::TKavel>();
        if (!kavel::nwInit()) throw std::runtime_error("the client did not start: " + client->getLastError());
    }
    ready = true;
}

// ---- the raw client

struct RawClient {
    // Resolved by name once in raw(); every raw function below reads them from there.
    nwclient::NWScanProperty_t* scanProperty = nullptr;
    nwclient::NWReadPropertyValue_t* readPropertyValue = nullptr;
    nwclient::NWGetObjectName_t* getObjectName = nullptr;
    nwclient::NWParseNetWarePath_t* parsePath = nullptr;
    nwclient::NWGetEffectiveRights_t* effectiveRights = nullptr;
};

// A function-local static, so the lookups run on the first call only and every later call returns
// the same table.
const RawClient& raw() {
    static const RawClient client = [] {
        RawClient c;
        c.scanProperty = bench::clientFunction<nwclient::NWScanProperty_t>("NWScanProperty");
        c.readPropertyValue = bench::clientFunction<nwclient::NWReadPropertyValue_t>("NWReadPropertyValue");
        c.getObjectName = bench::clientFunction<nwclient::NWGetObjectName_t>("NWGetObjectName");
        c.parsePath = bench::clientFunction<nwclient::NWParseNetWarePath_t>("NWParseNetWarePath");
        c.effectiveRights = bench::clientFunction<nwclient::NWGetEffectiveRights_t>("NWGetEffectiveRights");
        return c;
    }();
    return client;
}

// Scans GROUP's properties with the pattern "*", the client advancing the iterator from
// SCAN_PROPERTY_START; ends at the first nonzero return or when more is 0, counting one per
// property returned.
std::size_t rawPropertyList() {
    std::size_t count = 0;
    nuint32 iterator = nwrec::SCAN_PROPERTY_START;
    for (;;) {
        char name[nwrec::PROPERTY_NAME_SIZE] = {};
        nuint8 flags = 0, security = 0, hasValue = 0, more = 0;
        if (raw().scanProperty(FS3, GROUP, nwtypes::OT_USER_GROUP, "*", &iterator, name, &flags, &security, &hasValue,
                               &more) != 0)
            break;
        benchmark::DoNotOptimize(name);
        ++count;
        if (more == 0) break;
    }
    return count;
}

// Reads GROUP_MEMBERS segment by segment; each holds SET_SLOTS IDs four bytes apart, zero slots
// are skipped, and only IDs whose name lookup succeeds are counted. For FULL_SET members every one
// of the 255 segments is full.
std::size_t rawSetNames() {
    std::size_t count = 0;
    for (unsigned segment = 1; segment <= 255; ++segment) {
        nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
        nuint8 more = 0, flags = 0;
        if (raw().readPropertyValue(FS3, GROUP, nwtypes::OT_USER_GROUP, "GROUP_MEMBERS", static_cast<nuint8>(segment),
                                    value, &more, &flags) != 0)
            break;
        for (std::size_t slot = 0; slot < nwrec::SET_SLOTS; ++slot) {
            const auto id = nwbuf::readAt<NWOBJ_ID>(value, slot * 4);
            if (id == 0) continue;
            char name[nwrec::OBJECT_NAME_SIZE] = {};
            NWOBJ_TYPE type = 0;
            if (raw().getObjectName(FS3, id, name, &type) == 0) ++count;
            benchmark::DoNotOptimize(name);
        }
        if (more == 0) break;
    }
    return count;
}

// Splits the volume path into a connection, a directory handle and the relative rest, then asks
// for the rights there; a failed answer throws instead of skipping the run, and the parse result
// is not checked.
std::uint16_t rawEffectiveRights(const std::string& path) {
    NWCONN_HANDLE conn = 0;
    NWDIR_HANDLE dirHandle = 0;
    char relative[nwrec::PATH_SIZE] = {};
    raw().parsePath(path.c_str(), &conn, &dirHandle, relative);
    nuint16 rights = 0;
    if (raw().effectiveRights(conn, dirHandle, relative, &rights) != 0) throw std::runtime_error("no rights answer");
    return rights;
}

// Records items per iteration for the items-per-second rate and the item and call counts as
// counters; the callers check the count themselves before calling it.
void finish(benchmark::State& state, std::size_t items, std::size_t calls) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    state.counters["items"] = static_cast<double>(items);
    state.counters["calls"] = static_cast<double>(calls);
}

// ---- the benchmarks

void propertyListLibrary(benchmark::State& state) {
    useNetwork();
    // Counted with one call made before the timed loop, so the counting does not enter the
    // timings.
    const std::size_t calls = bench::callsOf([] { NwProp::getPropertyList(FS3, GROUP, "*"); });
    std::size_t listed = 0;
    for (auto _ : state) listed = static_cast<std::size_t>(NwProp::getPropertyList(FS3, GROUP, "*").count());
    // GROUP_MEMBERS and IDENTIFICATION are the only properties useNetwork gives the group.
    if (listed != 2) state.SkipWithError("the group's two properties were not listed");
    finish(state, listed, calls);
}

void propertyListRaw(benchmark::State& state) {
    useNetwork();
    const std::size_t calls = bench::callsOf([] { rawPropertyList(); });
    std::size_t listed = 0;
    for (auto _ : state) listed = rawPropertyList();
    if (listed != 2) state.SkipWithError("the group's two properties were not listed");
    finish(state, listed, calls);
}

void setNamesLibrary(benchmark::State& state) {
    useNetwork();
    const std::size_t calls =
        bench::callsOf([] { NwProp::readObjNamesFromSet(FS3, GROUP, nwtypes::OT_USER_GROUP, "GROUP_MEMBERS"); });
    std::size_t listed = 0;
    for (auto _ : state)
        listed = static_cast<std::size_t>(
            NwProp::readObjNamesFromSet(FS3, GROUP, nwtypes::OT_USER_GROUP, "GROUP_MEMBERS").count());
    // Every added user is a member and every slot is filled, so anything other than FULL_SET names
    // means a lookup or a segment read failed.
    if (listed != FULL_SET) state.SkipWithError(("listed " + std::to_string(listed)).c_str());
    finish(state, listed, calls);
}

void setNamesRaw(benchmark::State& state) {
    useNetwork();
    const std::size_t calls = bench::callsOf([] { rawSetNames(); });
    std::size_t listed = 0;
    for (auto _ : state) listed = rawSetNames();
    if (listed != FULL_SET) state.SkipWithError(("listed " + std::to_string(listed)).c_str());
    finish(state, listed, calls);
}

void effectiveRightsLibrary(benchmark::State& state) {
    useNetwork();
    const std::string path = deepPath();
    // Reused across iterations, so each call overwrites the previous answer.
    NwProp::TNWTrusteeRights rights;
    const std::size_t calls = bench::callsOf([&] { NwProp::getEffectiveRights(FS3, path, rights); });
    for (auto _ : state) {
        if (!NwProp::getEffectiveRights(FS3, path, rights)) state.SkipWithError("no rights answer");
        benchmark::DoNotOptimize(rights);
    }
    // One rights answer per iteration.
    finish(state, 1, calls);
}

void effectiveRightsRaw(benchmark::State& state) {
    useNetwork();
    const std::string path = deepPath();
    const std::size_t calls = bench::callsOf([&] { rawEffectiveRights(path); });
    // The returned rights are passed to DoNotOptimize so the call is not dropped.
    for (auto _ : state) benchmark::DoNotOptimize(rawEffectiveRights(path));
    finish(state, 1, calls);
}

// The argument is never read by the benchmark functions; it labels the run, and the library and
// raw runs share it so the reporter pairs them by name and argument.
BENCHMARK(propertyListLibrary)->Name("PropertyList/library")->Arg(FULL_SET)->ArgName("members")->Unit(benchmark::kMicrosecond);
BENCHMARK(propertyListRaw)->Name("PropertyList/raw")->Arg(FULL_SET)->ArgName("members")->Unit(benchmark::kMicrosecond);
BENCHMARK(setNamesLibrary)->Name("SetNames/library")->Arg(FULL_SET)->ArgName("members")->Unit(benchmark::kMillisecond);
BENCHMARK(setNamesRaw)->Name("SetNames/raw")->Arg(FULL_SET)->ArgName("members")->Unit(benchmark::kMillisecond);
BENCHMARK(effectiveRightsLibrary)->Name("EffectiveRights/library")->Arg(RIGHTS_GROUPS)->ArgName("groups")->Unit(benchmark::kMicrosecond);
BENCHMARK(effectiveRightsRaw)->Name("EffectiveRights/raw")->Arg(RIGHTS_GROUPS)->ArgName("groups")->Unit(benchmark::kMicrosecond);

}  // namespace
