/*
 * Checks when the shell's overview has to be closed and how a refusal is worded. Keep and Release
 * switch the kept state and answer true only when they change it; MustClose needs both that state
 * and an overview that shows.
 */
#include "overview_guard.h"

#include <gtest/gtest.h>

namespace nivara::seat {
namespace {

TEST(OverviewGuard, ClosesTheOverviewOnlyWhileKept) {
    OverviewGuard guard;
    EXPECT_FALSE(guard.MustClose(true)) << "unlocked: the shell is left alone";
    EXPECT_TRUE(guard.Keep());
    EXPECT_TRUE(guard.MustClose(true));
    EXPECT_FALSE(guard.MustClose(false)) << "closed already: nothing to set";
    EXPECT_TRUE(guard.Release());
    EXPECT_FALSE(guard.MustClose(true)) << "released: the overview opens again";
}

TEST(OverviewGuard, StartsAndStopsWatchingOncePerLock) {
    const struct {
        const char* steps;  // k = Keep, r = Release
        const char* answers;
    } cases[] = {
        {"kkk", "100"},  // every locked poll calls Keep: one watch
        {"rr", "00"},    // released without a lock: nothing to give back
        {"krkr", "1111"},
        {"kkrrk", "10101"},
    };
    for (const auto& c : cases) {
        OverviewGuard guard;
        std::string answers;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            // Each call adds one digit, 1 for true. In "kkrrk" the second k and the second r
            // change nothing, and the last k starts a new watch: 10101.
            answers += (*step == 'k' ? guard.Keep() : guard.Release()) ? '1' : '0';
        }
        EXPECT_EQ(answers, c.answers) << c.steps;
    }
}

TEST(OverviewGuard, ARefusalSaysWhatAndThatTheLockGoesOn) {
    // The first argument picks the sentence: false for a failed close, true for a failed read.
    const std::string close = OverviewRefusal(false, "org.freedesktop.DBus.Error.AccessDenied", "Permission denied");
    EXPECT_EQ(close,
              "GNOME Shell refused to close its overview (org.freedesktop.DBus.Error.AccessDenied: Permission "
              "denied); the lock goes on, but the overview may show over it");
    // An empty message also drops the colon after the error name.
    const std::string read = OverviewRefusal(true, "org.freedesktop.DBus.Error.NoReply", "");
    EXPECT_EQ(read,
              "GNOME Shell did not say whether its overview shows (org.freedesktop.DBus.Error.NoReply); the lock "
              "goes on, but the overview may show over it");
}

}  // namespace
}  // namespace nivara::seat
