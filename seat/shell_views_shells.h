#pragma once

// The shells ShellViews knows, each in a file of its own. A part is made
// when its shell's name appears on the bus (maybe while the lock shows:
// then KeepClosed() follows at once, before the shell may be ready to
// answer) and destroyed when the shell leaves: its destructor gives back
// what it can without waiting for an answer.

#include <QDBusConnection>

#include <memory>

#include "shell_views.h"

namespace nivara::seat {

// Budgie, told by names of its own: budgie-wm owns org.gnome.Shell too.
std::unique_ptr<ShellViews> MakeBudgieShellViews(const QDBusConnection& bus);
// GNOME Shell, owner of org.gnome.Shell.
std::unique_ptr<ShellViews> MakeGnomeShellViews(const QDBusConnection& bus);
// KWin, owner of org.kde.KWin.
std::unique_ptr<ShellViews> MakeKdeShellViews(const QDBusConnection& bus);

}  // namespace nivara::seat
