#include "poller.h"

#include <chrono>
#include <random>

#include "file_layer.h"
#include "order_file.h"

namespace nivara::seat {

namespace ex = nivara::exchange;

std::string WorkDir;
std::string OrderPath;
std::string OrderText;
SeedSource PollSeed = HighResolutionClockSeed;

std::uint64_t HighResolutionClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

namespace {

// The splitmix64 finaliser. Clock readings of neighbouring polls differ in
// their low bits only; this spreads every bit of the seed over the result, so
// neighbouring seeds draw unrelated files.
std::uint64_t MixSeed(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

int DrawOrderFileNumber(std::uint64_t seed) {
    // A generator seeded afresh at every poll draws once, so it must be cheap
    // to seed: minstd costs nanoseconds where a seeded mt19937 costs 15 us.
    std::minstd_rand generator(static_cast<std::uint32_t>(MixSeed(seed)));
    return std::uniform_int_distribution<int>(0, ex::kReadOrderFiles - 1)(generator);
}

OrderAction ActionFor(const std::string& orderText) {
    if (orderText == ex::kLockWord) {
        return OrderAction::ShowLocked;
    }
    if (orderText == ex::kReleaseWord) {
        return OrderAction::HideWindow;
    }
    if (orderText == ex::kShutdownWord) {
        return OrderAction::QuitAgent;
    }
    if (orderText == ex::kWindowWord) {
        return OrderAction::ShowWindowed;
    }
    return OrderAction::HideWindow;
}

OrderAction PollOrder() {
    const int n = DrawOrderFileNumber(PollSeed());
    OrderPath = ex::OrderPathFor(WorkDir, n);
    OrderText = kNoFile;
    if (ex::ProbePath(OrderPath) != ex::PathKind::kFile) {
        return OrderAction::HideWindow;
    }
    try {
        OrderText = ex::ReadOrderLine(OrderPath);
    } catch (const std::exception&) {  // a refused file, or a line too long to hold
        OrderText = kNoFile;
    }
    return ActionFor(OrderText);
}

}  // namespace nivara::seat
