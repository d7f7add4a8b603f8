#include "kwin_effects.h"

#include <algorithm>

namespace nivara::seat {

namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> KwinViewEffects::ToClose(const std::vector<std::string>& activeEffects) {
    std::vector<std::string> views;
    for (const KwinView& view : kKwinViews) {
        if (Holds(activeEffects, view.effect)) {
            views.emplace_back(view.effect);
        }
    }
    return views;
}

bool KwinViewEffects::MayLackAView(const std::vector<std::string>& installed, const std::vector<std::string>& loaded) {
    return std::any_of(kKwinViews.begin(), kKwinViews.end(), [&](const KwinView& view) {
        return Holds(installed, view.effect) && !Holds(loaded, view.effect);
    });
}

void KwinViewEffects::Unloaded(const std::string& name) {
    if (!Holds(owed_, name)) {
        owed_.push_back(name);
    }
}

void KwinViewEffects::Loaded(const std::string& name) {
    owed_.erase(std::remove(owed_.begin(), owed_.end(), name), owed_.end());
}

}  // namespace nivara::seat
