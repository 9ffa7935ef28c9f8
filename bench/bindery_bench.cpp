// Bindery lists through the library against the same client calls made directly, over the small network grown
// to a million users. Every pair is named <List>/library and <List>/raw with the same
// argument, so that the reporter can print the ratio of the two.
#include <benchmark/benchmark.h>


#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <kavel/calls/kavel.h>
#include <kavel/core/nwtypes.h>
#include <kavelemu/control.h>

#include "support.h"
#include <kavel/client/nwbuffer.h>
#include <kavel/client/nwclient.h>

namespace {

// FS3, the small network's primary connection: a NetWare 3 bindery.
constexpr NWCONN_HANDLE FS3 = 1;
constexpr const char* GROUP = "BENCH_GROUP";
// Above every ID of the small network, so the added objects never collide with its own.
constexpr std::uint32_t FIRST_USER_ID = 0x20000000;
constexpr std::uint32_t GROUP_ID = 0x30000000;
// The users the member lists are drawn from.
constexpr std::size_t MEMBER_POOL = 10000;

// ---- the network

// Points the emulator at a fresh import of the small network with `users` more users on FS3 and, when members is
// not 0, a group holding the first `members` of them, added with SQL in one transaction. A shape already in place
// is kept. Returns the users FS3 now has, as the network counts them: what a list of users must hold.
std::size_t useNetwork(std::size_t users, std::size_t members) {
    static std::optional<std::pair<std::size_t, std::size_t>> current;
    static std::unique_ptr<kavel::TKavel> client;
    static std::size_t userCount = 0;
    if (current == std::make_pair(users, members)) return userCount;
    if (members > users) throw std::invalid_argument("more members than users");

    emu::openNetworkCopy(KAVEL_BENCH_NETWORK);
    emu::setTracing(false);  // a trace entry per call would only cost time here
    const std::string first = std::to_string(FIRST_USER_ID), group = std::to_string(GROUP_ID);
    emu::execute("BEGIN; "
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(users) + " - 1) INSERT INTO objects(server, id, name, type) SELECT 'FS3', " + first +
                 " + i, printf('BENCH%06d', i), 1 FROM n WHERE " + std::to_string(users) + " > 0; " +
                 (members == 0 ? std::string()
                               : "INSERT INTO objects(server, id, name, type) VALUES ('FS3', " + group + ", '" + GROUP +
                                     "', 2); INSERT INTO properties(server, object, name, flags) VALUES ('FS3', " +
                                     group + ", 'GROUP_MEMBERS', 2); WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                     "SELECT i + 1 FROM n WHERE i < " + std::to_string(members) +
                                     " - 1) INSERT INTO set_slots(server, object, property, slot, member) SELECT "
                                     "'FS3', " + group + ", 'GROUP_MEMBERS', i, " + first + " + i FROM n; ") +
                 "COMMIT");
    // The client is loaded once, after the first copy is in place, so that it never reads the user's network.
    if (!client) {
        client = std::make_unique<kavel::TKavel>();
        if (!kavel::nwInit()) throw std::runtime_error("the client did not start: " + client->getLastError());
    }
    userCount = std::stoul(emu::query("SELECT count(*) FROM objects WHERE server = 'FS3' AND type = 1").at(0).at(0));
    current = std::make_pair(users, members);
    return userCount;
}

// ---- the raw client

// The entry points as the library binds them: libcalwin32.so from the profile folder, looked up by name.
struct RawClient {
    nwclient::NWScanObject_t* scanObject = nullptr;
    nwclient::NWReadPropertyValue_t* readPropertyValue = nullptr;
    nwclient::NWGetObjectName_t* getObjectName = nullptr;
};

const RawClient& raw() {
    static const RawClient client = [] {
        RawClient c;
        c.scanObject = bench::clientFunction<nwclient::NWScanObject_t>("NWScanObject");
        c.readPropertyValue = bench::clientFunction<nwclient::NWReadPropertyValue_t>("NWReadPropertyValue");
        c.getObjectName = bench::clientFunction<nwclient::NWGetObjectName_t>("NWGetObjectName");
        return c;
    }();
    return client;
}

// The scan an application would write without the library: one NWScanObject per object until the client
// says there are no more.
std::size_t rawBinderyList(NWCONN_HANDLE conn, NWOBJ_TYPE type) {
    const auto scan = raw().scanObject;
    std::size_t count = 0;
    NWOBJ_ID id = 0xFFFFFFFF;
    for (;;) {
        char name[nwrec::OBJECT_NAME_SIZE] = {};
        NWOBJ_TYPE foundType = 0;
        nuint8 hasProperties = 0, flags = 0, security = 0;
        if (scan(conn, "*", type, &id, name, &foundType, &hasProperties, &flags, &security) != 0) break;
        benchmark::DoNotOptimize(name);
        ++count;
    }
    return count;
}

// A group's members without the library: each GROUP_MEMBERS segment, then the name of each filled slot.
std::size_t rawMemberList(NWCONN_HANDLE conn, const char* group) {
    const RawClient& c = raw();
    std::size_t count = 0;
    for (unsigned segment = 1; segment <= 255; ++segment) {
        nuint8 value[nwrec::PROPERTY_SEGMENT_SIZE] = {};
        nuint8 more = 0, flags = 0;
        if (c.readPropertyValue(conn, group, nwtypes::OT_USER_GROUP, "GROUP_MEMBERS", static_cast<nuint8>(segment),
                                value, &more, &flags) != 0)
            break;
        for (std::size_t slot = 0; slot < nwrec::SET_SLOTS; ++slot) {
            const auto id = nwbuf::readAt<NWOBJ_ID>(value, slot * 4);
            if (id == 0) continue;
            char name[nwrec::OBJECT_NAME_SIZE] = {};
            NWOBJ_TYPE type = 0;
            if (c.getObjectName(conn, id, name, &type) == 0) ++count;
            benchmark::DoNotOptimize(name);
        }
        if (more == 0) break;
    }
    return count;
}

// ---- the benchmarks

void binderyListLibrary(benchmark::State& state) {
    const auto users = static_cast<std::size_t>(state.range(0));
    const std::size_t expected = useNetwork(users, 0);
    const std::size_t calls = bench::callsOf([] { kavel::getBinderyList(FS3, nwtypes::OT_USER); });
    std::size_t listed = 0;
    for (auto _ : state) {
        kavel::TStringList list = kavel::getBinderyList(FS3, nwtypes::OT_USER);
        listed = static_cast<std::size_t>(list.count());
        benchmark::DoNotOptimize(list);
    }
    bench::finishList(state, listed, expected, calls);
}

void binderyListRaw(benchmark::State& state) {
    const auto users = static_cast<std::size_t>(state.range(0));
    const std::size_t expected = useNetwork(users, 0);
    const std::size_t calls = bench::callsOf([] { rawBinderyList(FS3, nwtypes::OT_USER); });
    std::size_t listed = 0;
    for (auto _ : state) listed = rawBinderyList(FS3, nwtypes::OT_USER);
    bench::finishList(state, listed, expected, calls);
}

void memberListLibrary(benchmark::State& state) {
    const auto members = static_cast<std::size_t>(state.range(0));
    useNetwork(MEMBER_POOL, members);
    const std::size_t calls = bench::callsOf([] { kavel::getMemberList(FS3, GROUP, true); });
    std::size_t listed = 0;
    for (auto _ : state) {
        kavel::TStringList list = kavel::getMemberList(FS3, GROUP, true);
        listed = static_cast<std::size_t>(list.count());
        benchmark::DoNotOptimize(list);
    }
    bench::finishList(state, listed, members, calls);
}

void memberListRaw(benchmark::State& state) {
    const auto members = static_cast<std::size_t>(state.range(0));
    useNetwork(MEMBER_POOL, members);
    const std::size_t calls = bench::callsOf([] { rawMemberList(FS3, GROUP); });
    std::size_t listed = 0;
    for (auto _ : state) listed = rawMemberList(FS3, GROUP);
    bench::finishList(state, listed, members, calls);
}

// Users added to the small network: 10,000, 100,000 and 1,000,000.
void userCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("users")->RangeMultiplier(10)->Range(10000, 1000000);
}

// Members of the group: up to 8,000, near the 255 segments of 32 slots a set can hold.
void memberCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("members")->Arg(250)->Arg(1000)->Arg(8000);
}

BENCHMARK(binderyListLibrary)
    ->Name("BinderyList/library")
    ->Apply(userCounts)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(binderyListRaw)
    ->Name("BinderyList/raw")
    ->Apply(userCounts)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(memberListLibrary)
    ->Name("MemberList/library")
    ->Apply(memberCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(memberListRaw)
    ->Name("MemberList/raw")
    ->Apply(memberCounts)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
