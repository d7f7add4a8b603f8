#pragma once

// How fast the share answers a seat's poll, and what that means for the
// teacher's clicks: the model of docs/network-folders.md, a failed share of
// 1 - exp(-2.1 x seats x 2 x round trip).

#include <chrono>
#include <vector>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

// The server operations a seat waits for in one poll (open, lock, read, close).
inline constexpr int kWaitedOperationsPerPoll = 4;

// The predicted share of failed clicks, 0 ... 1, for `seats` seats on a
// share taking `roundTrip` seconds per operation.
double PredictedFailedShare(int seats, double roundTrip);

// WARN above this share at 40 seats.
inline constexpr double kWarnFailedShare = 0.10;

// The room's reading of the files a seat reads (0 ... 19), each read
// timed: as many polls as a seat makes in ten seconds.
struct PollTimes {
    std::vector<std::chrono::nanoseconds> polls;  // the answered ones
};

// Median, worst, per operation and the predictions at 20, 40 and 60 seats.
Findings JudgeSpeed(const PollTimes& times, Language language);

}  // namespace nivara::check
