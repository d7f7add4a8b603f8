/*
 * Settles the platform text first, then either warns and returns or probes the X11 display, which
 * may end in an error. At most one of the two messages is set.
 */
#include "platform_choice.h"

namespace nivara::seat {

namespace {

// QT_QPA_PLATFORM may list fallbacks ("wayland;xcb") and give each one
// arguments ("xcb:nograb"); Qt tries the first entry first.
std::string FirstPlatformName(const std::string& requested) {
    // Without a separator, npos makes substr keep the whole text. "xcb:nograb" gives "xcb";
    // "wayland;xcb" gives "wayland".
    return requested.substr(0, requested.find_first_of(";:"));
}

}  // namespace

PlatformChoice ChoosePlatform(const char* requested, const char* display, const std::function<bool()>& x11Reachable) {
    PlatformChoice choice;
    const bool chosenByAdministrator = requested != nullptr && *requested != '\0';
    // The full text is kept, fallbacks and arguments included; only its first name is compared.
    choice.platform = chosenByAdministrator ? requested : kLockingPlatform;
    if (FirstPlatformName(choice.platform) != kLockingPlatform) {
        choice.warning = "NivaraSeat: QT_QPA_PLATFORM=" + choice.platform +
                         " is kept as set, but only Qt's xcb platform (X11, or XWayland under a Wayland session) "
                         "can keep the lock window above other windows";
        // Returns before the probe, so a missing X11 display does not stop another platform.
        return choice;
    }
    if (!x11Reachable()) {
        const std::string where = display != nullptr && *display != '\0'
                                      ? "the X11 display \"" + std::string(display) + "\""
                                      : "an X11 display (DISPLAY is not set)";
        choice.error = "NivaraSeat: cannot open " + where +
                       "; the lock window needs X11, under a Wayland session through XWayland. Not started.";
    }
    return choice;
}

}  // namespace nivara::seat
