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
        // Plasma 5.24's Present Windows, 5.27's and 6's tile editor, the cube where installed.
        {{"presentwindows"}, {"presentwindows"}},
        {{"tileseditor"}, {"tileseditor"}},
        {{"cube"}, {"cube"}},
        // Effects that draw no view of the windows stay as they are.
        {{"zoom", "kwin4_effect_fade", "slide", "blur", "highlightwindow", "outputlocator", "showfps"}, {}},
        {{"zoom", "windowview", "kwin4_effect_fade"}, {"windowview"}},
        // Several at once (KWin animating one out while another comes in), in one order, each once.
        {{"cube", "desktopgrid", "tileseditor", "overview", "windowview"},
         {"overview", "windowview", "desktopgrid", "tileseditor", "cube"}},
        {{"overview", "overview"}, {"overview"}},
        // Names are KWin's own, exactly.
        {{"Overview", "overview2", "kwin4_effect_overview", ""}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KwinViewEffects::ToClose(c.active), c.toClose) << ::testing::PrintToString(c.active);
    }
}

TEST(KwinViewEffects, AsksKWinToPutBackOnlyWhenAnInstalledViewIsNotLoaded) {
    const Names plasma5{"overview", "windowview", "desktopgrid", "tileseditor", "zoom", "slide"};
    const Names plasma6{"overview", "windowview", "tileseditor", "zoom", "slide"};
    const struct {
        const char* what;
        Names installed;
        Names loaded;
        bool mayLack;
    } cases[] = {
        {"Plasma 5.27, every view loaded", plasma5, plasma5, false},
        {"Plasma 6, every view loaded (no Desktop Grid there)", plasma6, plasma6, false},
        {"Overview left unloaded", plasma5, {"windowview", "desktopgrid", "tileseditor", "zoom", "slide"}, true},
        {"the tile editor left unloaded", plasma6, {"overview", "windowview", "zoom", "slide"}, true},
        // Other effects are the user's to load or not.
        {"only zoom and slide off", plasma5, {"overview", "windowview", "desktopgrid", "tileseditor"}, false},
        // A view that is not installed (Plasma 5.24's name on 5.27, the cube without kdeplasma-addons).
        {"views that are not installed", {"overview"}, {"overview"}, false},
        {"KWin without effects (compositing off)", plasma5, {}, true},
        {"nothing installed", {}, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KwinViewEffects::MayLackAView(c.installed, c.loaded), c.mayLack) << c.what;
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
