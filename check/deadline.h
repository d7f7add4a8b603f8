#pragma once

// Work on a share that may stop answering: each piece runs on a thread of its
// own and is waited for up to a deadline, as the seat's poll worker gives up
// a poll. A piece that does not answer is left to end with the process (a
// call into a dead share cannot be cancelled); the process then ends with
// EndNow once its report is written, without waiting for it.

#include <chrono>
#include <condition_variable>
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
template <class Result>
std::optional<Result> RunWithDeadline(std::function<Result()> work, std::chrono::milliseconds deadline);

// Ends the process with `status` at once, output flushed, without waiting
// for a piece that hangs or running destructors that would meet it.
[[noreturn]] void EndNow(int status);

namespace detail {
void MarkHanging();
}

template <class Result>
std::optional<Result> RunWithDeadline(std::function<Result()> work, std::chrono::milliseconds deadline) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        std::exception_ptr error;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)] {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->error = error;
        shared->finished = true;
        shared->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (!shared->done.wait_for(lock, deadline, [&] { return shared->finished; })) {
        detail::MarkHanging();
        return std::nullopt;
    }
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
    return std::move(shared->result);
}

}  // namespace nivara::check
