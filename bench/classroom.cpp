// A computer room on one machine: N seat processes, each running the real
// poller every 500 ms on one shared folder, and one broadcaster that locks
// and releases the room every few seconds. For each N it prints how fast the
// room goes dark after a lock, how often a seat met a file being written
// (and so showed nothing for one tick), and how often a broadcast failed on
// a file a seat held open (what the teacher sees as "I/O エラー (32)").
//
//   classroom [SEATS ...]      default: 20 40 60
//   CLASSROOM_ROUNDS=N          lock/release rounds per room size (default 8)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "broadcaster.h"
#include "file_error.h"
#include "poller.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(500);
constexpr auto kHalfRound = std::chrono::milliseconds(1500);

struct PollRecord {
    std::int64_t at;  // steady clock, nanoseconds
    int action;
    int failedRead;  // the file was there but could not be read
};

std::int64_t Nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// One seat: polls on its own 500 ms phase until `until`, one record a poll.
[[noreturn]] void RunSeat(const std::string& room, const std::string& log, Clock::time_point until, int phaseMs) {
    nivara::seat::WorkDir = room;
    std::vector<PollRecord> records;
    for (auto next = Clock::now() + std::chrono::milliseconds(phaseMs); next < until; next += kTick) {
        std::this_thread::sleep_until(next);
        const auto action = nivara::seat::PollOrder();
        const bool failed = nivara::seat::OrderText == nivara::seat::kNoFile;
        records.push_back({Nanoseconds(Clock::now()), static_cast<int>(action), failed ? 1 : 0});
    }
    std::ofstream out(log, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()),
              static_cast<std::streamsize>(records.size() * sizeof(PollRecord)));
    out.close();  // _Exit runs no destructors
    std::_Exit(out ? 0 : 1);
}

struct Broadcast {
    std::int64_t start;
    std::int64_t end;
};

// Broadcasts `word` as a teacher would: a failure is clicked again at once.
Broadcast BroadcastUntilDone(const char* word, int& attempts, int& failures) {
    nivara::desk::OrderText = word;
    const auto start = Clock::now();
    for (;;) {
        ++attempts;
        try {
            nivara::desk::BroadcastOrder();
            return {Nanoseconds(start), Nanoseconds(Clock::now())};
        } catch (const nivara::exchange::FileError&) {
            ++failures;
        }
    }
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void SimulateRoom(int seats, int rounds) {
    const auto room = std::filesystem::temp_directory_path() / ("nivara-classroom-" + std::to_string(::getpid()));
    std::filesystem::create_directories(room / "data");
    nivara::desk::WorkDir = room.string();
    int attempts = 0;
    int failures = 0;
    BroadcastUntilDone("off", attempts, failures);

    const auto until = Clock::now() + kHalfRound * (2 * rounds + 1);
    std::mt19937 random(std::random_device{}());
    std::vector<pid_t> children;
    for (int i = 0; i < seats; ++i) {
        const int phase = std::uniform_int_distribution<int>(0, 499)(random);
        const std::string log = (room / ("seat" + std::to_string(i) + ".log")).string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            RunSeat(room.string(), log, until, phase);
        }
        children.push_back(pid);
    }

    attempts = failures = 0;
    std::vector<Broadcast> locks;
    for (int r = 0; r < rounds; ++r) {
        std::this_thread::sleep_for(kHalfRound);
        locks.push_back(BroadcastUntilDone("on", attempts, failures));
        std::this_thread::sleep_for(kHalfRound);
        BroadcastUntilDone("off", attempts, failures);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    std::vector<double> latenciesMs;
    long polls = 0;
    long failedReads = 0;
    for (int i = 0; i < seats; ++i) {
        std::ifstream in(room / ("seat" + std::to_string(i) + ".log"), std::ios::binary);
        std::vector<PollRecord> records;
        for (PollRecord record{}; in.read(reinterpret_cast<char*>(&record), sizeof record);) {
            records.push_back(record);
        }
        polls += static_cast<long>(records.size());
        failedReads += std::count_if(records.begin(), records.end(), [](const PollRecord& r) { return r.failedRead; });
        for (const auto& lock : locks) {
            const auto first = std::find_if(records.begin(), records.end(), [&](const PollRecord& r) {
                return r.at >= lock.start && r.action == static_cast<int>(nivara::seat::OrderAction::ShowLocked);
            });
            if (first != records.end()) {
                latenciesMs.push_back(static_cast<double>(std::max<std::int64_t>(0, first->at - lock.end)) / 1e6);
            }
        }
    }
    std::printf("%5d %7zu %9.0f %9.0f %9.0f %11ld %10.3f%% %6d %8.2f%%\n", seats, latenciesMs.size(),
                Percentile(latenciesMs, 0.5), Percentile(latenciesMs, 0.95), Percentile(latenciesMs, 1.0), polls,
                polls ? 100.0 * static_cast<double>(failedReads) / static_cast<double>(polls) : 0.0, attempts,
                attempts ? 100.0 * failures / attempts : 0.0);
    std::fflush(stdout);
    std::filesystem::remove_all(room);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {20, 40, 60};
    }
    const char* roundsText = std::getenv("CLASSROOM_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 8;
    std::printf("%d lock/release rounds per room, 3 s apart; polls every 500 ms on a local folder\n", rounds);
    std::printf("%5s %7s %9s %9s %9s %11s %11s %6s %9s\n", "seats", "locks", "p50 ms", "p95 ms", "max ms", "polls",
                "read fails", "writes", "failed");
    for (const int seats : sizes) {
        SimulateRoom(seats, rounds);
    }
    return 0;
}
