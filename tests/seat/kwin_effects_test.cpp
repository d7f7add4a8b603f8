#include "kwin_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivara::seat {
namespace {

using Names = std::vector<std::string>;

TEST(KwinViewEffects, ClosesOnlyTheViewsThatShow) {
    const struct {
        Names active;
        Names toClose;
    } cases[] = {
        {{}, {}},
        {{"overview"}, {"overview"}},
        {{"windowview"}, {"windowview"}},
        {{"desktopgrid"}, {"desktopgrid"}},
        // Effects that draw no view of the windows stay as they are.
        {{"zoom", "kwin4_effect_fade", "slide", "blur", "highlightwindow", "tileseditor"}, {}},
        {{"zoom", "windowview", "kwin4_effect_fade"}, {"windowview"}},
        // Several at once (KWin animating one out while another comes in), in one order, each once.
        {{"desktopgrid", "overview", "windowview"}, {"overview", "windowview", "desktopgrid"}},
        {{"overview", "overview"}, {"overview"}},
        // Names are KWin's own, exactly.
        {{"Overview", "overview2", "kwin4_effect_overview", ""}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KwinViewEffects::ToClose(c.active), c.toClose) << ::testing::PrintToString(c.active);
    }
}

TEST(KwinViewEffects, OwesBackWhatItUnloadedUntilLoaded) {
    enum class Step { Unloaded, Loaded };
    const struct {
        const char* what;
        std::vector<std::pair<Step, std::string>> steps;
        Names owed;
    } cases[] = {
        {"nothing done", {}, {}},
        {"unloaded, not loaded yet", {{Step::Unloaded, "overview"}}, {"overview"}},
        {"unloaded and loaded at once", {{Step::Unloaded, "overview"}, {Step::Loaded, "overview"}}, {}},
        {"unloaded twice before loading: owed once",
         {{Step::Unloaded, "windowview"}, {Step::Unloaded, "windowview"}},
         {"windowview"}},
        {"oldest first", {{Step::Unloaded, "desktopgrid"}, {Step::Unloaded, "overview"}}, {"desktopgrid", "overview"}},
        {"one loaded again, the other still owed",
         {{Step::Unloaded, "desktopgrid"}, {Step::Unloaded, "overview"}, {Step::Loaded, "desktopgrid"}},
         {"overview"}},
        // An effect the seat never unloaded (not loaded before the lock) is not its to load.
        {"loaded without being unloaded", {{Step::Loaded, "windowview"}}, {}},
        {"opened, closed and loaded again many times",
         {{Step::Unloaded, "overview"},
          {Step::Loaded, "overview"},
          {Step::Unloaded, "overview"},
          {Step::Loaded, "overview"},
          {Step::Unloaded, "overview"}},
         {"overview"}},
    };
    for (const auto& c : cases) {
        KwinViewEffects effects;
        for (const auto& [step, name] : c.steps) {
            if (step == Step::Unloaded) {
                effects.Unloaded(name);
            } else {
                effects.Loaded(name);
            }
        }
        EXPECT_EQ(effects.Owed(), c.owed) << c.what;
    }
}

}  // namespace
}  // namespace nivara::seat
