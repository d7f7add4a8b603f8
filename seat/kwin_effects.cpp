/*
 * Picks the views to close from the active effects and keeps a duplicate-free list of those still
 * to be loaded again.
 */
#include "kwin_effects.h"

#include <algorithm>

namespace nivara::seat {

std::vector<std::string> KwinViewEffects::ToClose(const std::vector<std::string>& activeEffects) {
    std::vector<std::string> views;
    // {"zoom", "desktopgrid", "overview"} gives {"overview", "desktopgrid"}.
    for (const std::string& view : kKwinViewEffects) {
        if (std::find(activeEffects.begin(), activeEffects.end(), view) != activeEffects.end()) {
            views.push_back(view);
        }
    }
    return views;
}

// Repeating a name adds nothing, so one Loaded() settles it.
void KwinViewEffects::Unloaded(const std::string& name) {
    if (std::find(owed_.begin(), owed_.end(), name) == owed_.end()) {
        owed_.push_back(name);
    }
}

void KwinViewEffects::Loaded(const std::string& name) {
    owed_.erase(std::remove(owed_.begin(), owed_.end(), name), owed_.end());
}

}  // namespace nivara::seat
