// kavel whoami (a reading command) and kavel send --console (a change) run as processes, on the demo network and
// on the demo network grown to 1,000, 10,000 and 100,000 more users. Each run reports its time against the demo
// network's. (A child's peak memory, as the kernel counts it, starts from this process's own: it is measured
// apart, with /usr/bin/time -v, as bench/README.md shows.)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <kavelemu/networkdir.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The networks made for this run, removed when the run ends.
class Networks {
public:
    ~Networks() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    // The demo network with `users` more users on its first server, imported from a description made here.
    const fs::path& with(std::size_t users) {
        const auto it = dirs_.find(users);
        if (it != dirs_.end()) return it->second;
        if (root_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "kavel-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
            root_ = pattern;
        }
        const fs::path demo = KAVEL_BENCH_DEMO_NETWORK;
        const fs::path source = root_ / ("source-" + std::to_string(users));
        fs::create_directories(source);
        fs::copy(demo, source, fs::copy_options::recursive);
        std::ifstream in(demo / "network.json");
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(in);
        auto& bindery = j["servers"][0]["bindery"];
        for (std::size_t i = 0; i < users; ++i) {
            char name[32], id[16];
            std::snprintf(name, sizeof name, "BENCH%06zu", i);
            std::snprintf(id, sizeof id, "0x%08zX", 0x20000000 + i);
            bindery.push_back({{"id", id}, {"name", name}, {"type", "user"}});
        }
        std::ofstream(source / "network.json", std::ios::trunc) << j.dump(1);
        const fs::path dir = root_ / ("network-" + std::to_string(users));
        emu::importNetwork((source / "network.json").string(), dir.string());
        fs::remove_all(source);
        return dirs_.emplace(users, dir).first->second;
    }

private:
    fs::path root_;
    std::map<std::size_t, fs::path> dirs_;
};

Networks& networks() {
    static Networks n;
    return n;
}

// Runs kavel with args, its output discarded.
void runKavel(const std::vector<std::string>& args) {
    std::vector<std::string> text{KAVEL_BENCH_EXE};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, KAVEL_BENCH_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start kavel");
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("kavel " + args.back() + " failed");
}

// Time per run on the demo network, by command, for the ratios.
std::map<std::string, double>& demoTimes() {
    static std::map<std::string, double> t;
    return t;
}

void command(benchmark::State& state, const std::vector<std::string>& args) {
    const auto users = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> full = {"--network", networks().with(users).string()};
    full.insert(full.end(), args.begin(), args.end());
    double total = 0;
    try {
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            runKavel(full);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            total += took.count();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const double perRun = total / static_cast<double>(state.iterations());
    const std::string& name = args.front();
    if (users == 0) demoTimes()[name] = perRun;
    if (demoTimes().count(name)) state.counters["x_demo"] = perRun / demoTimes()[name];
}

void whoami(benchmark::State& state) { command(state, {"whoami"}); }
void send(benchmark::State& state) { command(state, {"send", "--console", "benchmark"}); }

// 0: the demo network as it is.
void userCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("users")->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000);
}

BENCHMARK(whoami)->Name("Tool/whoami")->Apply(userCounts)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(send)->Name("Tool/send")->Apply(userCounts)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
