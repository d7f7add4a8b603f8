#include "poller.h"

#include <chrono>
#include <random>
#include <utility>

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

PollResult PollOrderFile(const std::string& workDir, std::uint64_t seed, ex::AccessTime accessTime) {
    PollResult result{ex::OrderPathFor(workDir, DrawOrderFileNumber(seed)), kNoFile, OrderAction::HideWindow};
    // The open is the existence test: on a network folder every call is a
    // round trip, and the open's refusal of a missing file or folder, or of
    // a folder in place of the file, ends the poll as a separate test would.
    try {
        result.orderText = ex::ReadOrderLine(result.orderPath, accessTime);
    } catch (const std::exception&) {  // a refused file, a line too long, no memory for the path
        result.orderText = kNoFile;
    }
    result.action = ActionFor(result.orderText);
    return result;
}

OrderAction PollOrder() {
    PollResult result = PollOrderFile(WorkDir, PollSeed());
    OrderPath = std::move(result.orderPath);
    OrderText = std::move(result.orderText);
    return result.action;
}

}  // namespace nivara::seat
