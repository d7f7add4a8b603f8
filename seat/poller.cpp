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

int DrawOrderFileNumber(std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    std::mt19937 generator(sequence);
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
