#pragma once

// KWin's full-screen views (Overview, Present Windows, Desktop Grid, the
// tile editor, the cube) are effects. KWin says which effects show (its
// activeEffects) but offers no way to close one but unloading it; an effect
// unloaded so must be loaded again at once, or the view would be gone until
// KWin restarts. This is the seat's account of that, without any bus: which
// views there are, which of the active effects to close, and which the seat
// has unloaded and still owes KWin.
//
// What a seat that was killed before it loaded an effect again leaves, the
// next seat puts back: KWin's configuration (kwinrc, [Plugins] <name>Enabled,
// and each effect's own default) says which effects should be loaded, and
// KWin's reconfigure loads those it lacks. So the seat makes no change that
// outlives the next seat; it writes no configuration.

#include <string>
#include <vector>

namespace nivara::seat {

// The effects that show the windows (live pictures of them, the lock's
// among them) above all others, on the Plasma versions schools run, with
// the keys that open them. docs/desktops.md has the same table.
struct KwinView {
    const char* effect;  // KWin's name for the effect
    const char* view;    // what the user sees, and its keys
    const char* plasma;  // the Plasma versions that have it
};
inline const std::vector<KwinView> kKwinViews{
    {"overview", "Overview (Meta+W); in Plasma 6 also Grid View (Meta+G)", "5.24 and later"},
    {"windowview", "Present Windows (Ctrl+F9, Ctrl+F10, Ctrl+F7)", "5.25 and later"},
    {"presentwindows", "Present Windows (Ctrl+F9, Ctrl+F10, Ctrl+F7)", "up to 5.24"},
    {"desktopgrid", "Desktop Grid (Meta+F8)", "up to 5.27"},
    {"tileseditor", "the tile editor (Meta+T)", "5.27 and later"},
    {"cube", "the desktop cube (Meta+C), with kdeplasma-addons", "5.27 and later, where installed"},
};

class KwinViewEffects {
public:
    // Of KWin's active effects, the views to close now, each once, in
    // kKwinViews' order; any other effect (zoom, fades) stays.
    static std::vector<std::string> ToClose(const std::vector<std::string>& activeEffects);

    // Whether KWin lacks one of the views it has installed: then an earlier
    // seat (or the user, over D-Bus) may have left it unloaded, and KWin is
    // asked to load what its configuration says it should.
    static bool MayLackAView(const std::vector<std::string>& installed, const std::vector<std::string>& loaded);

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
