#include "shell_views_shells.h"

namespace nivara::seat {

// Not yet: the lock is drawn as elsewhere.
std::unique_ptr<ShellViews> MakeGnomeShellViews(const QDBusConnection&) { return nullptr; }

}  // namespace nivara::seat
