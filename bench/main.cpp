// The benchmark runner: the complete client profile, the usual console report, and after it the time the
// library takes against the raw client calls for every <List>/library and <List>/raw pair.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& family = run.run_name.function_name;
            if (run.report_big_o) {
                // The per-item coefficients of the linear fit, in seconds.
                fits_[family] = {run.real_accumulated_time, run.cpu_accumulated_time};
                continue;
            }
            if (run.report_rms) continue;
            const auto key = std::make_pair(family, run.run_name.args);
            if (!samples_.count(key)) order_.push_back(key);
            Sample& s = samples_[key];
            if (run.run_type == Run::RT_Aggregate) {
                // With repetitions the median stands for the runs; it shrugs off a run another process slowed.
                if (run.aggregate_name == "median" && run.iterations > 0)
                    s.median = Times{run.real_accumulated_time / static_cast<double>(run.iterations),
                                     run.cpu_accumulated_time / static_cast<double>(run.iterations)};
                continue;
            }
            s.real += run.real_accumulated_time;
            s.cpu += run.cpu_accumulated_time;
            s.iterations += static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<std::string> lines;
        for (const auto& key : order_) {
            const auto& [family, args] = key;
            const Sample& library = samples_.at(key);
            const std::string base = pairBase(family);
            if (base.empty()) continue;
            const auto raw = samples_.find({base + "/raw", args});
            if (raw == samples_.end()) continue;
            lines.push_back(line(base + "/" + args, library.perIteration(), raw->second.perIteration()));
        }
        for (const auto& [family, coefficients] : fits_) {
            const std::string base = pairBase(family);
            if (base.empty()) continue;
            const auto raw = fits_.find(base + "/raw");
            if (raw == fits_.end()) continue;
            lines.push_back(line(base + " linear fit", coefficients, raw->second));
        }
        if (lines.empty()) return;
        std::ostream& out = GetOutputStream();
        // CPU time is the steadier of the two on a machine other work shares.
        char header[160];
        std::snprintf(header, sizeof header, "\n%-38s %8s %8s\n", "library / raw client calls", "real", "cpu");
        out << header;
        for (const std::string& l : lines) out << l << '\n';
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    struct Sample {
        double real = 0;
        double cpu = 0;
        double iterations = 0;
        std::optional<Times> median;
        Times perIteration() const {
            if (median) return *median;
            if (iterations <= 0) return {};
            return {real / iterations, cpu / iterations};
        }
    };

    // "X/library" -> "X"; "" for anything else.
    static std::string pairBase(const std::string& family) {
        const std::string suffix = "/library";
        if (family.size() <= suffix.size() || family.compare(family.size() - suffix.size(), suffix.size(), suffix))
            return {};
        return family.substr(0, family.size() - suffix.size());
    }

    static std::string line(const std::string& what, Times library, Times raw) {
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        char buf[160];
        std::snprintf(buf, sizeof buf, "  %-36s %8.2f %8.2f", what.c_str(), ratio(library.real, raw.real),
                      ratio(library.cpu, raw.cpu));
        return buf;
    }

    std::map<std::pair<std::string, std::string>, Sample> samples_;
    std::vector<std::pair<std::string, std::string>> order_;  // as run, so that the lines follow the report
    std::map<std::string, Times> fits_;
};

}  // namespace

int main(int argc, char** argv) {
    // The library and the raw calls both load the complete client; set before anything loads it.
    ::setenv("KAVEL_CLIENT_DIR", KAVEL_BENCH_CLIENT_DIR, 1);
    // The ratios belong to the console report; another format asked for is left to the library's own reporter.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_format=", 0) == 0) console = arg == "--benchmark_format=console";
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(::isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular : RatioReporter::OO_Tabular);
    try {
        if (console)
            benchmark::RunSpecifiedBenchmarks(&reporter);
        else
            benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavel_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
