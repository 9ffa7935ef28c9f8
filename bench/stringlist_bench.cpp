// Sorted string lists against the standard sorts of the same lines. SortedBuild fills a sorted list inside one
// update, as the controls fill theirs; Sort sorts a filled list. Each is named <List>/library and <List>/raw
// with the same argument, so that the reporter prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <kavel/framework/classes.h>

namespace {

using kavel::rtl::TStringList;

// Printable lines of 8 to 40 characters in mixed case, the same ones for every run of a size.
const std::vector<std::string>& randomLines(std::size_t n) {
    static std::size_t made = 0;
    static std::vector<std::string> lines;
    if (made == n) return lines;
    std::mt19937_64 random(n);
    std::uniform_int_distribution<int> length(8, 40), printable(0x20, 0x7E);
    lines.assign(n, {});
    for (std::string& line : lines) {
        line.resize(static_cast<std::size_t>(length(random)));
        for (char& c : line) c = static_cast<char>(printable(random));
    }
    made = n;
    return lines;
}

// The list's order: bytes compared upper-cased.
bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto up = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
        return up(x) < up(y);
    });
}

// The list must hold every line in the standard sort's order, or the run is not worth its time.
bool sameOrder(const TStringList& list, std::vector<std::string> lines) {
    std::stable_sort(lines.begin(), lines.end(), lessIgnoringCase);
    if (list.count() != static_cast<int>(lines.size())) return false;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != lines[static_cast<std::size_t>(i)]) return false;
    return true;
}

void SortedBuildLibrary(benchmark::State& state) {
    const auto& lines = randomLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        TStringList list;
        list.setSorted(true);
        list.beginUpdate();
        for (const std::string& line : lines) list.add(line);
        list.endUpdate();
        benchmark::DoNotOptimize(list[0]);
        state.PauseTiming();
        if (!sameOrder(list, lines)) state.SkipWithError("the list is not in the sorted order");
        {
            TStringList gone = std::move(list);  // freed outside the timing, as the raw side's copy is made
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void SortedBuildRaw(benchmark::State& state) {
    const auto& lines = randomLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = lines;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(), lessIgnoringCase);
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void SortLibrary(benchmark::State& state) {
    const auto& lines = randomLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TStringList list;
        for (const std::string& line : lines) list.add(line);
        state.ResumeTiming();
        list.sort();
        benchmark::DoNotOptimize(list[0]);
        state.PauseTiming();
        if (!sameOrder(list, lines)) state.SkipWithError("the list is not in the sorted order");
        {
            TStringList gone = std::move(list);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void SortRaw(benchmark::State& state) {
    const auto& lines = randomLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = lines;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), lessIgnoringCase);
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

BENCHMARK(SortedBuildLibrary)->Name("SortedBuild/library")->Apply(sizes);
BENCHMARK(SortedBuildRaw)->Name("SortedBuild/raw")->Apply(sizes);
BENCHMARK(SortLibrary)->Name("Sort/library")->Apply(sizes);
BENCHMARK(SortRaw)->Name("Sort/raw")->Apply(sizes);

}  // namespace
