#pragma once

// The shells ShellViews knows, each in a file of its own.

#include <QDBusConnection>

#include <memory>

#include "shell_views.h"

namespace nivara::seat {

// GNOME Shell, owner of org.gnome.Shell.
std::unique_ptr<ShellViews> MakeGnomeShellViews(const QDBusConnection& bus);
// KWin, owner of org.kde.KWin.
std::unique_ptr<ShellViews> MakeKdeShellViews(const QDBusConnection& bus);

}  // namespace nivara::seat
