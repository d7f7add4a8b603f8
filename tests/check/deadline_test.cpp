// Work on a share that may stop answering: a slow share that answers each
// step is waited for, one that stops is given up at the step's deadline,
// an error comes back to the caller, a worker that answered has ended when
// the answer comes, and a worker given up goes on safely with what it owns
// after the caller has gone.

#include "deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "file_error.h"

namespace nivara::check {
namespace {

using namespace std::chrono_literals;

TEST(RunWithDeadlinePerAnswer, WaitsForAShareThatAnswersEveryStepInTime) {
    // Six steps of 100 ms: longer in all than the 300 ms a step may take.
    const auto result = RunWithDeadlinePerAnswer<int>(
        [](const std::function<void()>& answered) {
            for (int step = 0; step < 6; ++step) {
                std::this_thread::sleep_for(100ms);
                answered();
            }
            return 6;
        },
        300ms, 10s);
    EXPECT_EQ(result, std::optional<int>(6));
}

TEST(RunWithDeadlinePerAnswer, GivesUpAShareThatStopsAnsweringAndTheWorkerOwnsWhatItUses) {
    auto release = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::promise<std::string>>();
    std::shared_future<void> released = release->get_future().share();
    std::future<std::string> endedFuture = ended->get_future();
    {
        // The caller's variables go when this block ends; the worker uses
        // its own copies after that.
        const std::string folder = "/srv/nivara";
        const auto result = RunWithDeadlinePerAnswer<std::string>(
            [folder, released, ended](const std::function<void()>& answered) {
                answered();
                released.wait();  // a call into a share that does not answer
                ended->set_value(folder + "/data");
                return folder;
            },
            200ms, 10s);
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(SomeWorkHangs());
    }
    release->set_value();
    ASSERT_EQ(endedFuture.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(endedFuture.get(), "/srv/nivara/data");
}

TEST(RunWithDeadlinePerAnswer, BoundsTheWholeHoweverSteadyTheAnswers) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const auto result = RunWithDeadlinePerAnswer<int>(
        [stop](const std::function<void()>& answered) {
            while (!stop->load()) {
                std::this_thread::sleep_for(20ms);
                answered();
            }
            return 0;
        },
        300ms, 500ms);
    stop->store(true);
    EXPECT_FALSE(result.has_value());
}

TEST(RunWithDeadline, HasEndedAWorkerThatAnswered) {
    // What the work owns goes with its thread, slowly here: a caller that
    // has its answer finds it gone, so no thread of an answered piece is
    // left running when the process ends.
    struct SlowToGo {
        explicit SlowToGo(std::shared_ptr<std::atomic<bool>> flag) : gone(std::move(flag)) {}
        SlowToGo(const SlowToGo&) = delete;
        SlowToGo& operator=(const SlowToGo&) = delete;
        std::shared_ptr<std::atomic<bool>> gone;
        ~SlowToGo() {
            std::this_thread::sleep_for(200ms);
            gone->store(true);
        }
    };
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto owned = std::make_shared<SlowToGo>(gone);
    const auto result = RunWithDeadline<int>([owned = std::move(owned)] { return 1; }, 2s);
    EXPECT_EQ(result, std::optional<int>(1));
    EXPECT_TRUE(gone->load());
}

TEST(RunWithDeadline, GivesTheWorksErrorToTheCaller) {
    EXPECT_THROW(RunWithDeadline<int>([]() -> int { throw exchange::FileError(5); }, 2s), exchange::FileError);
    EXPECT_THROW(RunWithDeadline<int>([]() -> int { throw std::runtime_error("odd"); }, 2s), std::runtime_error);
}

}  // namespace
}  // namespace nivara::check
