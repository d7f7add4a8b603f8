// One poll and one broadcast on a real folder, each beside a baseline that
// does the least the system allows for the same work, and polls of order
// lines far past the read's bound. After the runs, each measured operation
// is printed as a ratio to its baseline.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "broadcaster.h"
#include "order_file.h"
#include "poller.h"

namespace {

namespace ex = nivara::exchange;

// A work folder with all 21 order files, removed at exit.
class BenchRoom {
public:
    BenchRoom() {
        path_ = (std::filesystem::temp_directory_path() / ("nivara-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path_ + "/data");
        Fill("on");
    }
    ~BenchRoom() { std::filesystem::remove_all(path_); }
    void Fill(const std::string& word) const {
        for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
            ex::WriteOrderLine(ex::OrderPathFor(path_, n), word);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const BenchRoom& Room() {
    static BenchRoom room;
    return room;
}

void BM_PollOrder(benchmark::State& state) {
    nivara::seat::WorkDir = Room().path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nivara::seat::PollOrder());
    }
}
BENCHMARK(BM_PollOrder);

// The least a poll can do: one existence test, then open, read, close.
void BM_PollBaseline(benchmark::State& state) {
    const std::string path = ex::OrderPathFor(Room().path(), 7);
    char buffer[64];
    for (auto _ : state) {
        struct stat status{};
        ::stat(path.c_str(), &status);
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
        ::close(fd);
    }
}
BENCHMARK(BM_PollBaseline);

void BM_BroadcastOrder(benchmark::State& state) {
    nivara::desk::WorkDir = Room().path();
    nivara::desk::OrderText = "on";
    for (auto _ : state) {
        nivara::desk::BroadcastOrder();
    }
}
BENCHMARK(BM_BroadcastOrder);

// The least a broadcast can do: 21 times open, write, close.
void BM_BroadcastBaseline(benchmark::State& state) {
    std::string paths[ex::kWrittenOrderFiles];
    for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
        paths[n] = ex::OrderPathFor(Room().path(), n);
    }
    for (auto _ : state) {
        for (const auto& path : paths) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            benchmark::DoNotOptimize(::write(fd, "on\r\n", 4));
            ::close(fd);
        }
    }
}
BENCHMARK(BM_BroadcastBaseline);

long PeakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A poll whose order files each hold one line of state.range(0) bytes (a
// sparse file: zeros, then CR LF), far past the bound of a line.
void BM_PollLongLine(benchmark::State& state) {
    const auto length = static_cast<off_t>(state.range(0));
    const std::string folder = Room().path() + "/long-" + std::to_string(length);
    std::filesystem::create_directories(folder + "/data");
    for (int n = 0; n < ex::kReadOrderFiles; ++n) {
        const int fd = ::open(ex::OrderPathFor(folder, n).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::pwrite(fd, "\r\n", 2, length) != 2 || ::close(fd) != 0) {
            state.SkipWithError("cannot write the long order files");
            return;
        }
    }
    nivara::seat::WorkDir = folder;
    const long before = PeakResidentKiB();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nivara::seat::PollOrder());
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakResidentKiB() - before) / 1024.0;
    state.counters["line_MiB"] = static_cast<double>(length) / (1024.0 * 1024.0);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PollLongLine)->Arg(1 << 20)->Arg(64 << 20)->Arg(std::int64_t{4} << 30)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so that ratios can be printed after.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const auto& run : runs) {
            const Times times{run.GetAdjustedRealTime() * Scale(run.time_unit),
                              run.GetAdjustedCPUTime() * Scale(run.time_unit)};
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    times_[run.run_name.str()] = times;
                    medians_.insert(run.run_name.str());
                }
            } else if (medians_.count(run.run_name.str()) == 0) {
                times_[run.run_name.str()] = times;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Real time, and CPU time (steadier on a loaded machine).
    void PrintRatios() const {
        const std::pair<const char*, const char*> pairs[] = {{"BM_PollOrder", "BM_PollBaseline"},
                                                             {"BM_BroadcastOrder", "BM_BroadcastBaseline"}};
        std::printf("\n%-20s %12s %12s %8s %10s\n", "operation", "ns", "baseline ns", "ratio", "CPU ratio");
        for (const auto& [measured, baseline] : pairs) {
            const auto m = times_.find(measured);
            const auto b = times_.find(baseline);
            if (m != times_.end() && b != times_.end()) {
                std::printf("%-20s %12.0f %12.0f %8.2f %10.2f\n", measured + 3, m->second.real, b->second.real,
                            m->second.real / b->second.real, m->second.cpu / b->second.cpu);
            }
        }
    }

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> times_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
