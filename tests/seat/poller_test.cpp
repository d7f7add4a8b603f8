/*
 * Runs PollOrder on real files in a temporary folder and checks the action it returns and the
 * OrderText and OrderPath it leaves behind. A poll draws a file number from PollSeed's seed, reads
 * that file under WorkDir and matches its first line. The fixture sets these globals, and PollFile
 * fixes the seed to choose the file. The last test checks the draw alone, for range and evenness.
 */
#include "poller.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>

#include "file_layer.h"
#include "order_file.h"
#include "seed_drawing.h"
#include "temp_work_dir.h"

namespace nivara::seat {
namespace {

using exchange::OrderPathFor;
using testing::TempWorkDir;

class PollOrderTest : public ::testing::Test {
protected:
    void SetUp() override { WorkDir = dir_.path(); }
    // Otherwise a seed fixed by PollFile would stay in force for later tests, and they would keep
    // drawing the same file.
    void TearDown() override { PollSeed = HighResolutionClockSeed; }

    // Polls with a seed that draws file `n`.
    OrderAction PollFile(int n) {
        const auto seed = SeedDrawing(n);
        PollSeed = [seed] { return seed; };
        return PollOrder();
    }

    TempWorkDir dir_;
};

TEST_F(PollOrderTest, WordInEveryFileGivesItsAction) {
    struct Case {
        std::string bytes;
        OrderAction action;
        std::string orderText;
    };
    // Matching is exact: another case, a doubled space or a trailing one hides, while OrderText
    // keeps the line as read. Only the first line counts, so "on" followed by "shutdown" locks.
    const Case cases[] = {
        {"on\r\n", OrderAction::ShowLocked, "on"},
        {"on", OrderAction::ShowLocked, "on"},
        {"on\r\nshutdown\r\n", OrderAction::ShowLocked, "on"},
        {"off\r\n", OrderAction::HideWindow, "off"},
        {"shutdown\r\n", OrderAction::QuitAgent, "shutdown"},
        {"window on\r\n", OrderAction::ShowWindowed, "window on"},
        {"window  on\r\n", OrderAction::HideWindow, "window  on"},
        {"on \r\n", OrderAction::HideWindow, "on "},
        {"On\r\n", OrderAction::HideWindow, "On"},
        {"NoFile\r\n", OrderAction::HideWindow, "NoFile"},
        {"", OrderAction::HideWindow, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // All the files a poll can draw get the same bytes, so the result does not depend on the
        // clock's seed.
        dir_.WriteOrders(0, 19, c.bytes);
        for (int poll = 0; poll < 5; ++poll) {
            EXPECT_EQ(PollOrder(), c.action);
            EXPECT_EQ(OrderText, c.orderText);
        }
    }
}

TEST_F(PollOrderTest, MissingFolderFileOrAFolderInPlaceHide) {
    EXPECT_EQ(PollFile(3), OrderAction::HideWindow) << "no data folder";
    EXPECT_EQ(OrderText, kNoFile);

    dir_.WriteOrders(20, 20, "on\r\n");
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(PollFile(n), OrderAction::HideWindow) << "only order20.ini exists";
    }

    dir_.WriteOrders(0, 19, "on\r\n");
    std::filesystem::remove(OrderPathFor(dir_.path(), 5));
    std::filesystem::create_directory(OrderPathFor(dir_.path(), 5));
    EXPECT_EQ(PollFile(5), OrderAction::HideWindow) << "a folder named order5.ini";
    EXPECT_EQ(OrderText, kNoFile);
    EXPECT_EQ(PollFile(6), OrderAction::ShowLocked);
}

TEST_F(PollOrderTest, UnreadableFileHidesWithNoFile) {
    dir_.WriteOrders(0, 19, "on\r\n");
    // Must stay open during the poll of file 9, as holding it is what makes the read fail. File 8
    // shows that the other files are unaffected.
    exchange::ExclusiveWriteFile writer(OrderPathFor(dir_.path(), 9));  // the console is rewriting it
    EXPECT_EQ(PollFile(9), OrderAction::HideWindow);
    EXPECT_EQ(OrderText, kNoFile);
    EXPECT_EQ(PollFile(8), OrderAction::ShowLocked);
}

TEST_F(PollOrderTest, PollsTheDrawnFile) {
    dir_.WriteOrders(0, 9, "on\r\n");
    dir_.WriteOrders(10, 19, "off\r\n");
    // The first and last file of each half, where a draw off by one would show.
    for (const int n : {0, 9, 10, 19}) {
        const auto action = PollFile(n);
        EXPECT_EQ(OrderPath, OrderPathFor(dir_.path(), n));
        EXPECT_EQ(action, n < 10 ? OrderAction::ShowLocked : OrderAction::HideWindow);
    }
}

TEST_F(PollOrderTest, HalfOnHalfOffGivesBothActionsOnTheRealClock) {
    dir_.WriteOrders(0, 9, "on\r\n");
    dir_.WriteOrders(10, 19, "off\r\n");
    std::set<OrderAction> seen;
    // Ends as soon as both actions are seen; 200 polls bound the loop if the clock's seeds kept
    // drawing from one half.
    for (int poll = 0; poll < 200 && seen.size() < 2; ++poll) {
        seen.insert(PollOrder());
    }
    EXPECT_EQ(seen, (std::set<OrderAction>{OrderAction::ShowLocked, OrderAction::HideWindow}));
}

TEST(DrawOrderFileNumber, DrawsEveryReadFileEvenlyAndNeverTheLast) {
    // Seeds as a clock gives them: consecutive counter values.
    std::array<int, 21> counts{};
    constexpr int kDraws = 20000;
    for (std::uint64_t seed = 1'000'000'000; seed < 1'000'000'000 + kDraws; ++seed) {
        const int n = DrawOrderFileNumber(seed);
        // Checked before the count, because n is used as an array index.
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 19);
        ++counts[static_cast<std::size_t>(n)];
    }
    for (int n = 0; n < 20; ++n) {
        // 20000 draws over 20 files make 1000 each, so a count must lie strictly between 800 and
        // 1200.
        EXPECT_GT(counts[static_cast<std::size_t>(n)], kDraws / 20 * 8 / 10) << "file " << n;
        EXPECT_LT(counts[static_cast<std::size_t>(n)], kDraws / 20 * 12 / 10) << "file " << n;
    }
    EXPECT_EQ(counts[20], 0);
}

}  // namespace
}  // namespace nivara::seat
