#pragma once

// Which Qt platform plugin NivaraSeat starts on. The lock window stays above
// every other window only through X11, where it bypasses the window manager;
// under a Wayland session that is XWayland. Qt alone would pick its Wayland
// plugin there whenever qt6-wayland is installed, so the seat chooses before
// its application object exists.

#include <functional>
#include <string>

namespace nivara::seat {

// Qt's X11 platform plugin, the one that can lock.
inline constexpr const char* kLockingPlatform = "xcb";

struct PlatformChoice {
    // What QT_QPA_PLATFORM must hold when the application object is made.
    std::string platform;
    // A line for standard error, or empty.
    std::string warning;
    // Non-empty: the seat must not start; the line for standard error.
    std::string error;
};

// requested: QT_QPA_PLATFORM as found (nullptr or empty: not set); it is kept
// when set, with a warning unless Qt tries the X11 plugin first. display:
// DISPLAY as found, for the message. x11Reachable opens and closes a
// connection to the X11 display; it is asked only when the choice is X11, and
// an unreachable display is an error rather than a window that cannot lock.
PlatformChoice ChoosePlatform(const char* requested, const char* display, const std::function<bool()>& x11Reachable);

}  // namespace nivara::seat
