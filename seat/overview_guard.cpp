/*
 * One flag lets Keep and Release report only real changes, so repeated calls start or stop the
 * watching once; a separate function words the shell's refusal.
 */
#include "overview_guard.h"

namespace nivara::seat {

bool OverviewGuard::Keep() {
    if (kept_) {
        return false;
    }
    kept_ = true;
    return true;
}

bool OverviewGuard::Release() {
    if (!kept_) {
        return false;
    }
    kept_ = false;
    return true;
}

std::string OverviewRefusal(bool reading, const std::string& errorName, const std::string& errorMessage) {
    std::string line =
        reading ? "GNOME Shell did not say whether its overview shows" : "GNOME Shell refused to close its overview";
    line += " (" + errorName;
    // Without a message the parentheses hold the name alone, with no stray colon.
    if (!errorMessage.empty()) {
        line += ": " + errorMessage;
    }
    line += "); the lock goes on, but the overview may show over it";
    return line;
}

}  // namespace nivara::seat
