#include "platform_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace nivara::seat {
namespace {

struct PlatformCase {
    const char* name;
    const char* requested;  // QT_QPA_PLATFORM, nullptr when unset
    const char* display;    // DISPLAY, nullptr when unset
    bool reachable;         // what opening the X11 display would give
    const char* platform;   // the choice
    bool warns;
    const char* errorMentions;  // nullptr: no error
    bool probes;                // whether the X11 display is opened at all
};

const PlatformCase kPlatformCases[] = {
    // Nothing set: X11, also under a Wayland session with qt6-wayland installed.
    {"unset", nullptr, ":0", true, "xcb", false, nullptr, true},
    {"empty", "", ":0", true, "xcb", false, nullptr, true},
    {"unset_no_display_server", nullptr, ":7", false, "xcb", false, "\":7\"", true},
    {"unset_no_display_variable", nullptr, nullptr, false, "xcb", false, "DISPLAY is not set", true},
    // An administrator's choice is kept; only X11 gets no warning.
    {"xcb", "xcb", ":0", true, "xcb", false, nullptr, true},
    {"xcb_with_arguments", "xcb:nograb", ":0", true, "xcb:nograb", false, nullptr, true},
    {"xcb_unreachable", "xcb", ":0", false, "xcb", false, "cannot open", true},
    {"xcb_first_of_a_list_unreachable", "xcb;wayland", ":0", false, "xcb;wayland", false, "cannot open", true},
    {"wayland", "wayland", ":0", true, "wayland", true, nullptr, false},
    {"wayland_without_x11", "wayland", nullptr, false, "wayland", true, nullptr, false},
    {"wayland_first_of_a_list", "wayland;xcb", ":0", true, "wayland;xcb", true, nullptr, false},
    {"offscreen", "offscreen", nullptr, false, "offscreen", true, nullptr, false},
    {"name_starting_like_xcb", "xcbx", ":0", true, "xcbx", true, nullptr, false},
};

// Failures name the case, not its bytes.
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class ChoosePlatformTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ChoosePlatformTest, ChoosesKeepsWarnsOrRefuses) {
    const PlatformCase& c = GetParam();
    int probes = 0;
    const PlatformChoice choice = ChoosePlatform(c.requested, c.display, [&] {
        ++probes;
        return c.reachable;
    });
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
    if (c.warns) {
        EXPECT_NE(choice.warning.find(c.platform), std::string::npos) << choice.warning;
    }
    if (c.errorMentions == nullptr) {
        EXPECT_EQ(choice.error, "");
    } else {
        EXPECT_NE(choice.error.find(c.errorMentions), std::string::npos) << choice.error;
        EXPECT_NE(choice.error.find("X11"), std::string::npos) << choice.error;
    }
    EXPECT_EQ(probes, c.probes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ChoosePlatformTest, ::testing::ValuesIn(kPlatformCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivara::seat
