/*
 * Runs polls one at a time on a separate thread, so a slow one does not hold up the window's
 * thread. Tick hands over a request or counts the wait; Run polls with the mutex released, stores
 * the result and calls answered; Collect takes the result and lets the next Tick ask again. The
 * mutex guards what both threads touch, while underWay_, givenUp_ and the tick count are used only
 * by Tick and Collect.
 */
#include "poll_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace nivara::seat {

// What the window's thread and the worker share. The worker holds it too,
// so that a worker left hanging by the destructor still has it when its
// poll returns.
struct PollWorker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    Answered answered;  // empty once the owner has gone
    Poll poll;
    std::optional<std::pair<std::string, std::uint64_t>> request;  // work folder and seed
    std::optional<PollResult> answer;
    bool polling = false;
    bool stopping = false;
    std::thread thread;
};

PollWorker::PollWorker(Answered answered, Poll poll) : shared_(std::make_shared<Shared>()) {
    shared_->answered = std::move(answered);
    shared_->poll = std::move(poll);
    shared_->thread = std::thread(Run, shared_);
}

PollWorker::~PollWorker() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    // Run calls this under the same mutex, so no call can begin once it is cleared.
    shared_->answered = nullptr;
    const bool hanging = shared_->polling;
    lock.unlock();
    shared_->wake.notify_one();
    // A running poll cannot be interrupted, and a join would last as long as it hangs.
    if (hanging) {
        shared_->thread.detach();
    } else {
        shared_->thread.join();
    }
}

std::optional<OrderAction> PollWorker::Tick() {
    if (!underWay_) {
        {
            const std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->request.emplace(WorkDir, PollSeed());
            shared_->polling = true;
        }
        shared_->wake.notify_one();
        underWay_ = true;
        givenUp_ = false;
        ticksUnanswered_ = 0;
        return std::nullopt;
    }
    // Were kPollAnswerTicks 3, two ticks after the request's own would pass quietly and the third
    // would give up, once per request.
    if (givenUp_ || ++ticksUnanswered_ < kPollAnswerTicks) {
        return std::nullopt;
    }
    givenUp_ = true;
    OrderText = kNoFile;
    return OrderAction::HideWindow;
}

std::optional<OrderAction> PollWorker::Collect() {
    std::optional<PollResult> answer;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        answer.swap(shared_->answer);
    }
    if (!answer) {
        return std::nullopt;
    }
    underWay_ = false;
    // The window was already told to hide, so a late answer is dropped and only makes room for a
    // new request.
    if (givenUp_) {
        return std::nullopt;
    }
    OrderPath = std::move(answer->orderPath);
    OrderText = std::move(answer->orderText);
    return answer->action;
}

void PollWorker::Run(const std::shared_ptr<Shared>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stopping || shared->request.has_value(); });
        if (shared->stopping) {
            return;
        }
        const auto [workDir, seed] = std::move(*shared->request);
        shared->request.reset();
        lock.unlock();
        PollResult result = shared->poll(workDir, seed);
        lock.lock();
        shared->polling = false;
        shared->answer = std::move(result);
        // The mutex is held here: calling Collect from inside answered would lock it twice on one
        // thread.
        if (shared->answered) {
            shared->answered();
        }
    }
}

}  // namespace nivara::seat
