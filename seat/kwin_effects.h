#pragma once

// KWin's full-screen views (Overview, Present Windows, Desktop Grid) are
// effects. KWin says which effects show (its activeEffects) but offers no
// way to close one but unloading it; an effect unloaded so must be loaded
// again at once, or the view would be gone until KWin restarts. This is the
// seat's account of that, without any bus: which of the active effects to
// close, and which it has unloaded and still owes KWin.

#include <string>
#include <vector>

namespace nivara::seat {

// The effects of KWin 5.27 that show every window above all others:
// Overview (Meta+W), Present Windows (Ctrl+F9, Ctrl+F10, Ctrl+F7) and
// Desktop Grid (Meta+F8).
inline const std::vector<std::string> kKwinViewEffects{"overview", "windowview", "desktopgrid"};

class KwinViewEffects {
public:
    // Of KWin's active effects, the views to close now, each once, in
    // kKwinViewEffects' order; any other effect (zoom, fades) stays.
    static std::vector<std::string> ToClose(const std::vector<std::string>& activeEffects);

    // KWin unloaded `name` at the seat's request: owed until Loaded().
    void Unloaded(const std::string& name);
    // KWin has `name` loaded again (or never lost it): nothing owed for it.
    void Loaded(const std::string& name);
    // The effects unloaded by the seat and not loaded again yet, oldest
    // first; empty when KWin has every view the seat found.
    const std::vector<std::string>& Owed() const { return owed_; }

private:
    std::vector<std::string> owed_;
};

}  // namespace nivara::seat
