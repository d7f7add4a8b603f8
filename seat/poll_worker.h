#pragma once

// The seat's polls, off the window's thread. A share that stops answering
// leaves a file call hanging for as long as the server is gone; on the
// worker it holds up only that poll, never the window, its tray menu or the
// quit. At most one poll is under way at a time. One that has not answered
// within kPollAnswerTicks ticks of the timer counts as a failed read (the
// window hides), and the next poll starts only once it has returned, so
// polling resumes on its own when the share answers again.
//
// The timer and the window stay on the window's thread: Tick() is the
// timer's handler, and the window carries out what Tick() and Collect()
// return. The worker only tells, through `answered`, that a poll has
// returned; the window layer hands that on to its own thread (a queued call,
// a posted message), where it calls Collect().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "poller.h"

namespace nivara::seat {

// How long a poll may go unanswered: 4 ticks of 500 ms, 2 s.
inline constexpr int kPollAnswerTicks = 4;

class PollWorker {
public:
    using Poll = std::function<PollResult(const std::string& workDir, std::uint64_t seed)>;
    using Answered = std::function<void()>;

    // `answered` runs on the worker's thread once per returned poll; it must
    // not block. `poll` is the file work (PollOrderFile unless a test drives it).
    explicit PollWorker(
        Answered answered,
        Poll poll = [](const std::string& workDir, std::uint64_t seed) { return PollOrderFile(workDir, seed); });
    // Never waits for a poll that hangs: the worker is left to end with the
    // process, and tells nobody anything after this.
    ~PollWorker();
    PollWorker(const PollWorker&) = delete;
    PollWorker& operator=(const PollWorker&) = delete;

    // The timer's tick. Starts a poll of WorkDir with a fresh PollSeed()
    // when none is under way; gives up the one under way on its
    // kPollAnswerTicks-th tick unanswered: OrderText := "NoFile" and the
    // window hides (the returned action). Otherwise nothing to carry out.
    std::optional<OrderAction> Tick();

    // After `answered`, on the window's thread: the returned poll's action,
    // with OrderPath and OrderText set, or nothing when that poll was given
    // up (the window hid already) or nothing has returned.
    std::optional<OrderAction> Collect();

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    bool underWay_ = false;
    bool givenUp_ = false;
    int ticksUnanswered_ = 0;
};

}  // namespace nivara::seat
