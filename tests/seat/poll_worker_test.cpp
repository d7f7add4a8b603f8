/*
 * Drives PollWorker by hand against a fake share and checks that a tick does not wait for its
 * poll, that a poll left unanswered too long counts as HideWindow, and that its late answer is
 * dropped. Tick starts the poll, TestShare's callable runs it on the worker's thread, Answered
 * tells that the result is in, and Collect then hands it over on the test's thread. Both threads
 * use the TestShare, so one mutex guards its fields and one condition variable announces their
 * changes.
 */
#include "poll_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nivara::seat {
namespace {

// The file work of a share the test controls: every poll is recorded and,
// while the share hangs, does not return until it answers again.
class TestShare : public std::enable_shared_from_this<TestShare> {
public:
    PollWorker::Poll Poll() {
        // Holds the share: a worker left hanging may return after the test.
        return [this, self = shared_from_this()](const std::string& workDir, std::uint64_t seed) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Counted and announced before the wait below, so WaitStarted can see a poll that
            // hangs.
            ++started_;
            lastWorkDir_ = workDir;
            lastSeed_ = seed;
            changed_.notify_all();
            // The wait gives up the mutex, so Answer can get in while the poll hangs. The word is
            // read only afterwards, so a Hold made during the hang would count.
            changed_.wait(lock, [&] { return !hanging_; });
            return PollResult{workDir + "/data/order7.ini", word_, ActionFor(word_)};
        };
    }
    // The tests call Collect only after this count has gone up; before that the result may not be
    // in yet.
    PollWorker::Answered Answered() {
        return [this, self = shared_from_this()] {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++answered_;
            changed_.notify_all();
        };
    }
    void Hang() {
        Set([&] { hanging_ = true; });
    }
    void Answer() {
        Set([&] { hanging_ = false; });
    }
    void Hold(const std::string& word) {
        Set([&] { word_ = word; });
    }

    // Until the worker has told `count` answers in all, at most `limit`.
    bool WaitAnswered(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // The count is a running total over the share's life, so a test's third poll waits for 3,
        // not for 1.
        return WaitFor(limit, [&] { return answered_ >= count; });
    }
    bool WaitStarted(int count) {
        return WaitFor(std::chrono::seconds(10), [&] { return started_ >= count; });
    }
    int started() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    std::string lastWorkDir() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lastWorkDir_;
    }
    std::uint64_t lastSeed() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lastSeed_;
    }

private:
    template <typename F>
    void Set(F change) {
        const std::lock_guard<std::mutex> lock(mutex_);
        change();
        // Wakes all waiters, because a hanging poll and the waiting test share this condition
        // variable; waking just one could pick the wrong one.
        changed_.notify_all();
    }
    template <typename P>
    bool WaitFor(std::chrono::milliseconds limit, P done) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Gives the condition's value at the end, so false means the limit passed without it.
        return changed_.wait_for(lock, limit, done);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool hanging_ = false;
    std::string word_ = "on";
    int started_ = 0;
    int answered_ = 0;
    std::string lastWorkDir_;
    std::uint64_t lastSeed_ = 0;
};

class PollWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorkDir = "room";
        // Counts up from 100, so the first poll gets 101 and a reused seed would show.
        PollSeed = [this] { return ++seed_; };
    }
    // The seed function above holds a pointer to this fixture, so it must be replaced before the
    // fixture is destroyed.
    void TearDown() override { PollSeed = HighResolutionClockSeed; }

    std::shared_ptr<TestShare> share_ = std::make_shared<TestShare>();
    std::uint64_t seed_ = 100;
};

TEST_F(PollWorkerTest, EachTickPollsOnTheWorkerAndTheAnswerIsCarriedOut) {
    PollWorker worker(share_->Answered(), share_->Poll());
    for (int poll = 1; poll <= 3; ++poll) {
        // Set before the tick, since the worker may read the word as soon as the poll starts.
        share_->Hold(poll == 2 ? "off" : "on");
        EXPECT_EQ(worker.Tick(), std::nullopt) << "the tick only starts the poll";
        ASSERT_TRUE(share_->WaitAnswered(poll));
        EXPECT_EQ(worker.Collect(), poll == 2 ? OrderAction::HideWindow : OrderAction::ShowLocked);
        EXPECT_EQ(OrderText, poll == 2 ? "off" : "on");
        EXPECT_EQ(OrderPath, "room/data/order7.ini");
        EXPECT_EQ(share_->lastWorkDir(), "room");
        EXPECT_EQ(share_->lastSeed(), seed_) << "a fresh seed for every poll";
    }
    EXPECT_EQ(worker.Collect(), std::nullopt) << "nothing more has returned";
}

TEST_F(PollWorkerTest, AHangingPollHidesOnItsFourthTickAndBlocksTheNextUntilItReturns) {
    PollWorker worker(share_->Answered(), share_->Poll());
    EXPECT_EQ(worker.Tick(), std::nullopt);
    ASSERT_TRUE(share_->WaitAnswered(1));
    ASSERT_EQ(worker.Collect(), OrderAction::ShowLocked);

    share_->Hang();
    EXPECT_EQ(worker.Tick(), std::nullopt);  // starts the poll that hangs
    ASSERT_TRUE(share_->WaitStarted(2));
    // The tick that started the poll is not counted: the next kPollAnswerTicks - 1 ticks give
    // nothing, and the one after them hides.
    for (int tick = 1; tick < kPollAnswerTicks; ++tick) {
        EXPECT_EQ(worker.Tick(), std::nullopt) << "tick " << tick << " of 2 s";
    }
    EXPECT_EQ(worker.Tick(), OrderAction::HideWindow) << "2 s unanswered: a failed read";
    EXPECT_EQ(OrderText, kNoFile);
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_EQ(worker.Tick(), std::nullopt) << "hidden once, and no second poll";
    }
    // The answered poll and the hanging one; the ticks in between started none.
    EXPECT_EQ(share_->started(), 2);

    share_->Answer();
    ASSERT_TRUE(share_->WaitAnswered(2));
    EXPECT_EQ(worker.Collect(), std::nullopt) << "the late answer is not carried out";
    EXPECT_EQ(worker.Tick(), std::nullopt) << "polling resumes";
    ASSERT_TRUE(share_->WaitAnswered(3));
    EXPECT_EQ(worker.Collect(), OrderAction::ShowLocked);
    EXPECT_EQ(share_->started(), 3);
}

TEST_F(PollWorkerTest, AnAnswerJustBeforeTheFourthTickIsCarriedOut) {
    PollWorker worker(share_->Answered(), share_->Poll());
    share_->Hang();
    worker.Tick();
    ASSERT_TRUE(share_->WaitStarted(1));
    // Stops one tick short of the limit, so the answer is still in time.
    for (int tick = 1; tick < kPollAnswerTicks; ++tick) {
        worker.Tick();
    }
    share_->Answer();
    ASSERT_TRUE(share_->WaitAnswered(1));
    EXPECT_EQ(worker.Collect(), OrderAction::ShowLocked);
}

TEST_F(PollWorkerTest, GoingAwayNeverWaitsForAHangingPollAndSaysNothingAfter) {
    auto worker = std::make_unique<PollWorker>(share_->Answered(), share_->Poll());
    share_->Hang();
    worker->Tick();
    ASSERT_TRUE(share_->WaitStarted(1));
    worker.reset();  // would block here for as long as the share hangs
    share_->Answer();
    // Takes the full 300 ms when the test passes, as it waits for something that must not happen.
    EXPECT_FALSE(share_->WaitAnswered(1, std::chrono::milliseconds(300)))
        << "an answer was told to an owner that had gone";
}

}  // namespace
}  // namespace nivara::seat
