// A computer room on one machine: N real seat programs (NivaraSeat on Qt's
// offscreen platform) polling one shared folder, and the real broadcaster
// clicked as a teacher clicks: "on", "off", "on", ..., and again at once
// after a failed click, as the error box asks. For each room size it prints
// the share of clicks that failed, and, when the folder is served by
// slow_share, the server operations per poll and per broadcast. The last
// broadcast is "shutdown", which ends the seats.
//
//   classroom [options] FOLDER [SEATS ...]       default seats: 20 40 60
//     --seat PATH        the seat program (default: ../seat/NivaraSeat beside this program)
//     --clicks N         clicks per room size (default 100)
//     --share-pid PID    slow_share serving FOLDER: its counts are read at
//     --counts FILE      each phase's start and end
//
// Output, one line per room size:
//   seats clicks failed failed% [ops_per_poll ops_per_broadcast]
// A poll's operations are those of the seats over 5 s without broadcasts,
// divided by the polls due in that time (2 a second a seat); a broadcast's,
// those of five broadcasts once the seats have ended.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "broadcaster.h"
#include "file_error.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a teacher waits between clicks: after a click that worked, and after
// dismissing the error box of one that failed.
constexpr auto kAfterClick = milliseconds(250);
constexpr auto kAfterFailure = milliseconds(400);
constexpr auto kPollPhase = milliseconds(5000);
constexpr int kPollsPerSecond = 2;
constexpr int kQuietBroadcasts = 5;

struct Options {
    std::string folder;
    std::string seat;
    int clicks = 100;
    pid_t sharePid = 0;
    std::string counts;
    std::vector<int> sizes;
};

// The server's operation counts so far, all types added up; -1 without a server.
long ServerOperations(const Options& options) {
    if (options.sharePid == 0) {
        return -1;
    }
    std::filesystem::remove(options.counts);
    ::kill(options.sharePid, SIGRTMIN);
    for (int i = 0; i < 200 && !std::filesystem::exists(options.counts); ++i) {  // at most 2 s
        std::this_thread::sleep_for(milliseconds(10));
    }
    std::ifstream in(options.counts);
    long total = 0;
    std::string name;
    for (long count = 0; in >> name >> count;) {
        total += count;
    }
    return total;
}

pid_t StartSeat(const Options& options) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(options.folder.c_str()) != 0) {
            std::_Exit(127);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::freopen("/dev/null", "w", stderr) == nullptr) {  // offscreen: no tray, a warning per seat
            std::_Exit(127);
        }
        ::execl(options.seat.c_str(), options.seat.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return pid;
}

// One click: true when the broadcast went through.
bool Click(const char* word) {
    nivara::desk::OrderText = word;
    try {
        nivara::desk::BroadcastOrder();
        return true;
    } catch (const nivara::exchange::FileError&) {
        return false;
    }
}

// Clicks until the broadcast goes through, again after each error box, as
// the box asks; gives the number of clicks that failed.
int ClickUntilDone(const char* word) {
    int failed = 0;
    while (!Click(word)) {
        ++failed;
        std::this_thread::sleep_for(kAfterFailure);
    }
    return failed;
}

void SimulateRoom(const Options& options, int seats) {
    nivara::desk::WorkDir = options.folder;
    ClickUntilDone("off");
    std::vector<pid_t> children;
    for (int i = 0; i < seats; ++i) {
        children.push_back(StartSeat(options));
    }
    std::this_thread::sleep_for(milliseconds(2000));  // every seat started and polling

    const long pollStart = ServerOperations(options);
    const auto pollBegan = Clock::now();
    std::this_thread::sleep_for(kPollPhase);
    const long pollOperations = ServerOperations(options) - pollStart;
    const double pollSeconds = std::chrono::duration<double>(Clock::now() - pollBegan).count();
    const double polls = pollSeconds * seats * kPollsPerSecond;

    int clicks = 0;
    int failed = 0;
    for (bool lock = true; clicks < options.clicks; lock = !lock) {
        const int failures = ClickUntilDone(lock ? "on" : "off");
        failed += failures;
        clicks += failures + 1;
        std::this_thread::sleep_for(kAfterClick);
    }

    ClickUntilDone("shutdown");
    const auto deadline = Clock::now() + milliseconds(20000);
    for (const pid_t pid : children) {
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
    }

    // The broadcast's operations, with no seat in the way.
    const long quietStart = ServerOperations(options);
    for (int i = 0; i < kQuietBroadcasts; ++i) {
        ClickUntilDone(i % 2 ? "on" : "off");
    }
    const long broadcastOperations = ServerOperations(options) - quietStart;

    std::printf("%5d %6d %6d %7.1f%%", seats, clicks, failed, 100.0 * failed / clicks);
    if (options.sharePid != 0) {
        std::printf(" %6.2f %7.1f", pollOperations / polls,
                    static_cast<double>(broadcastOperations) / kQuietBroadcasts);
    }
    std::printf("\n");
    std::fflush(stdout);
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: classroom [--seat PATH] [--clicks N] [--share-pid PID --counts FILE] FOLDER [SEATS ...]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.seat = (std::filesystem::path(argv[0]).parent_path() / "../seat/NivaraSeat").string();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--seat" && hasValue) {
            options.seat = argv[++i];
        } else if (argument == "--clicks" && hasValue) {
            options.clicks = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--share-pid" && hasValue) {
            options.sharePid = static_cast<pid_t>(std::atol(argv[++i]));
        } else if (argument == "--counts" && hasValue) {
            options.counts = argv[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            Usage();
        } else if (options.folder.empty()) {
            options.folder = std::filesystem::absolute(argument).string();
        } else {
            options.sizes.push_back(std::atoi(argument.c_str()));
        }
    }
    if (options.folder.empty() || (options.sharePid != 0 && options.counts.empty())) {
        Usage();
    }
    if (options.sizes.empty()) {
        options.sizes = {20, 40, 60};
    }
    options.seat = std::filesystem::absolute(options.seat).lexically_normal().string();  // the seats start in FOLDER
    std::filesystem::create_directories(options.folder + "/data");
    std::printf("%s: %d clicks per room, seats polling every 500 ms\n", options.folder.c_str(), options.clicks);
    std::printf("%5s %6s %6s %8s", "seats", "clicks", "failed", "share");
    if (options.sharePid != 0) {
        std::printf(" %6s %7s", "op/poll", "op/bcast");
    }
    std::printf("\n");
    for (const int seats : options.sizes) {
        SimulateRoom(options, seats);
    }
    return 0;
}
