#pragma once

// When the seat closes GNOME Shell's Activities overview, decided without a
// bus or a window: the Qt side only reads and writes the shell's property
// and carries out what this says.

#include <string>

namespace nivara::seat {

// Keeps the overview closed between Keep() and Release().
class OverviewGuard {
public:
    // The lock shows. True the first time (start watching the shell and read
    // the overview's state); false while kept already, so that the lock's
    // every poll costs nothing.
    bool Keep();

    // The lock is gone. True when the views were kept (stop watching); false
    // when there was nothing to give back.
    bool Release();

    bool Kept() const { return kept_; }

    // The shell says the overview is (or is not) shown: true when the seat
    // must close it now. Outside Keep() ... Release() the shell is left alone.
    bool MustClose(bool overviewActive) const { return kept_ && overviewActive; }

private:
    bool kept_ = false;
};

// The line said once on standard error when the shell answers a call on
// OverviewActive with the D-Bus error ERROR_NAME (e.g.
// org.freedesktop.DBus.Error.AccessDenied); READING tells a refused read
// from a refused close. The seat goes on locking either way.
std::string OverviewRefusal(bool reading, const std::string& errorName, const std::string& errorMessage);

}  // namespace nivara::seat
