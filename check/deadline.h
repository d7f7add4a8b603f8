#pragma once

// Work on a share that may stop answering: each piece runs on a thread of its
// own and is waited for up to a deadline, as the seat's poll worker gives up
// a poll. A piece that answers is waited for to its end; one that does not is
// left to end with the process (a call into a dead share cannot be
// cancelled); the process then ends with EndNow once its report is written,
// without waiting for it.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace nivara::check {

// Whether some piece was given up and still hangs.
bool SomeWorkHangs();

// Runs `work` on its own thread; its result, or nothing when it did not
// answer within `deadline`. An exception from `work` is rethrown here.
// `work` must own what it uses (capture by value): after the deadline it
// goes on running while the caller's variables are gone.
template <class Result>
std::optional<Result> RunWithDeadline(std::function<Result()> work, std::chrono::milliseconds deadline);

// The same for work made of many answers of the share, each given
// `deadline` as one look is: `work` calls the function it is given after
// each answer, and the deadline counts from the last one. `total` bounds
// the whole, however steadily a slow share answers.
template <class Result>
std::optional<Result> RunWithDeadlinePerAnswer(std::function<Result(const std::function<void()>& answered)> work,
                                               std::chrono::milliseconds deadline, std::chrono::milliseconds total);

// Ends the process with `status` at once, output flushed, without waiting
// for a piece that hangs or running destructors that would meet it.
[[noreturn]] void EndNow(int status);

namespace detail {
void MarkHanging();
}

template <class Result>
std::optional<Result> RunWithDeadlinePerAnswer(std::function<Result(const std::function<void()>& answered)> work,
                                               std::chrono::milliseconds deadline, std::chrono::milliseconds total) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        std::exception_ptr error;
        std::uint64_t answers = 0;
        bool finished = false;
    };
    // The worker holds the shared state and its work: both outlive this call.
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)]() mutable {
        const std::function<void()> answered = [shared] {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            ++shared->answers;
            shared->done.notify_one();
        };
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(work(answered));
        } catch (...) {
            error = std::current_exception();
        }
        // What the work holds goes before the piece counts as done: its end
        // (a file closed on a share that stopped answering) falls within the
        // deadline too, and nothing after it meets the share.
        work = nullptr;
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->error = error;
        shared->finished = true;
        shared->done.notify_one();
    });
    const auto end = std::chrono::steady_clock::now() + total;
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (!shared->finished) {
        const std::uint64_t seen = shared->answers;
        const auto limit = std::min(std::chrono::steady_clock::now() + deadline, end);
        if (!shared->done.wait_until(lock, limit, [&] { return shared->finished || shared->answers != seen; })) {
            detail::MarkHanging();
            worker.detach();
            return std::nullopt;
        }
    }
    lock.unlock();
    // A worker that is done ends at once. Waited for, it is gone before the
    // process ends: under Wine 10 a thread that the system ends with the
    // process can end it first, with status 0, and the process's status is
    // lost.
    worker.join();
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
    return std::move(shared->result);
}

template <class Result>
std::optional<Result> RunWithDeadline(std::function<Result()> work, std::chrono::milliseconds deadline) {
    return RunWithDeadlinePerAnswer<Result>([work = std::move(work)](const std::function<void()>&) { return work(); },
                                            deadline, deadline);
}

}  // namespace nivara::check
