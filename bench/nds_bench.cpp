// Listing a directory container through the library against the same client calls made directly, over the
// small network's tree with a container grown to a million objects. NdsList/library and NdsList/raw share
// their arguments, so that the reporter prints the ratio of the two; the raw list's time per object at
// 10,000, 100,000 and 1,000,000 objects shows what one listing step costs the emulated client.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <kavel/calls/kavel.h>
#include <kavel/client/nwclient.h>
#include <kavel/nds/Nwnds.h>
#include <kavelemu/control.h>

#include "support.h"

namespace {

constexpr const char* CONTAINER = "OU=BENCH.O=KAVEL";

// Points the emulator at a fresh import of the small network whose tree gains OU=BENCH holding `objects`
// users, added with SQL in one transaction. A size already in place is kept.
void useTree(std::size_t objects) {
    static std::optional<std::size_t> current;
    static std::unique_ptr<kavel::TKavel> calls;
    static std::unique_ptr<Nwnds::TNWNDS> nds;
    if (current == objects) return;
    emu::openNetworkCopy(KAVEL_BENCH_NETWORK);
    emu::setTracing(false);
    const std::string n = std::to_string(objects);
    emu::execute(
        "BEGIN; "
        "INSERT INTO nds_objects(tree, dn_key, dn, class) VALUES ('KAVEL_TREE', 'OU=BENCH.O=KAVEL', "
        "'OU=BENCH.O=KAVEL', 'Organizational Unit'); "
        "INSERT INTO nds_entries(tree, dn_key, name_key, parent_key) VALUES ('KAVEL_TREE', 'OU=BENCH.O=KAVEL', "
        "'BENCH.KAVEL', 'KAVEL'); "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " - 1) "
        "INSERT INTO nds_objects(tree, dn_key, dn, class) SELECT 'KAVEL_TREE', printf('CN=B%07d.OU=BENCH.O=KAVEL', i), "
        "printf('CN=B%07d.OU=BENCH.O=KAVEL', i), 'User' FROM n; "
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + " - 1) "
        "INSERT INTO nds_entries(tree, dn_key, name_key, parent_key) SELECT 'KAVEL_TREE', "
        "printf('CN=B%07d.OU=BENCH.O=KAVEL', i), printf('B%07d.BENCH.KAVEL', i), 'BENCH.KAVEL' FROM n; "
        "COMMIT");
    // The client is loaded once, after the first copy is in place, so that it never reads the user's network.
    if (!nds) {
        calls = std::make_unique<kavel::TKavel>();
        nds = std::make_unique<Nwnds::TNWNDS>();
        if (!Nwnds::ndsInit()) throw std::runtime_error("the directory client did not start");
    }
    current = objects;
}

// ---- the raw client

template <typename Fn>
Fn* netFunction(const char* name) {
    return bench::clientFunction<Fn>(name, "libnetwin32.so");
}

struct RawClient {
    nwclient::NWDSCreateContext_t* createContext = netFunction<nwclient::NWDSCreateContext_t>("NWDSCreateContext");
    nwclient::NWDSFreeContext_t* freeContext = netFunction<nwclient::NWDSFreeContext_t>("NWDSFreeContext");
    nwclient::NWDSAllocBuf_t* allocBuf = netFunction<nwclient::NWDSAllocBuf_t>("NWDSAllocBuf");
    nwclient::NWDSFreeBuf_t* freeBuf = netFunction<nwclient::NWDSFreeBuf_t>("NWDSFreeBuf");
    nwclient::NWDSList_t* list = netFunction<nwclient::NWDSList_t>("NWDSList");
    nwclient::NWDSGetObjectCount_t* objectCount = netFunction<nwclient::NWDSGetObjectCount_t>("NWDSGetObjectCount");
    nwclient::NWDSGetObjectName_t* objectName = netFunction<nwclient::NWDSGetObjectName_t>("NWDSGetObjectName");
};

const RawClient& raw() {
    static const RawClient client;
    return client;
}

// The listing an application would write without the library: a context, a result buffer, and NWDSList
// with NWDSGetObjectName until the iteration handle comes back as -1.
std::size_t rawList(const char* container) {
    const RawClient& c = raw();
    const NWDSContextHandle context = c.createContext();
    pBuf_T result = nullptr;
    c.allocBuf(ndsrec::DEFAULT_MESSAGE_LEN, &result);
    std::size_t count = 0;
    nint32 iteration = ndsrec::NO_MORE_ITERATIONS;
    unsigned char info[ndsrec::OBJECT_INFO_SIZE];
    do {
        if (c.list(context, container, &iteration, result) != 0) break;
        nuint32 objects = 0;
        if (c.objectCount(context, result, &objects) != 0) break;
        for (nuint32 i = 0; i < objects; ++i) {
            char name[ndsrec::DN_BUFFER_SIZE];
            nuint32 attrs = 0;
            if (c.objectName(context, result, name, &attrs, info) == 0) ++count;
            benchmark::DoNotOptimize(name);
        }
    } while (iteration != ndsrec::NO_MORE_ITERATIONS);
    c.freeBuf(result);
    c.freeContext(context);
    return count;
}

// ---- the benchmarks

void ndsListLibrary(benchmark::State& state) {
    const auto objects = static_cast<std::size_t>(state.range(0));
    useTree(objects);
    const std::size_t calls = bench::callsOf([] { Nwnds::ndsList("", CONTAINER); });
    std::size_t listed = 0;
    for (auto _ : state) {
        kavel::rtl::TStringList list = Nwnds::ndsList("", CONTAINER);
        listed = static_cast<std::size_t>(list.count());
        benchmark::DoNotOptimize(list);
    }
    bench::finishList(state, listed, objects, calls);
}

void ndsListRaw(benchmark::State& state) {
    const auto objects = static_cast<std::size_t>(state.range(0));
    useTree(objects);
    const std::size_t calls = bench::callsOf([] { rawList(CONTAINER); });
    std::size_t listed = 0;
    for (auto _ : state) listed = rawList(CONTAINER);
    bench::finishList(state, listed, objects, calls);
}

void objectCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("objects")->RangeMultiplier(10)->Range(10000, 1000000);
}

BENCHMARK(ndsListLibrary)
    ->Name("NdsList/library")
    ->ArgName("objects")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ndsListRaw)
    ->Name("NdsList/raw")
    ->Apply(objectCounts)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
