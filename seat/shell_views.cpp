#include "shell_views.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <cstdio>

#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

// Without a bus address libdbus would "autolaunch" a bus of its own for the
// X display: a seat outside a desktop session starts nothing.
bool SessionBusAnnounced() {
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
           (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
            QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")));
}

}  // namespace

std::unique_ptr<ShellViews> ShellViews::ForSession() {
    if (!SessionBusAnnounced()) {
        return nullptr;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (names == nullptr) {
        return nullptr;
    }
    if (names->isServiceRegistered(QStringLiteral("org.gnome.Shell"))) {
        return MakeGnomeShellViews(bus);
    }
    if (names->isServiceRegistered(QStringLiteral("org.kde.KWin"))) {
        return MakeKdeShellViews(bus);
    }
    return nullptr;
}

void ShellViews::ReportOnce(const QString& what) {
    if (reported_.contains(what)) {
        return;
    }
    reported_.append(what);
    std::fprintf(stderr, "NivaraSeat: %s\n", qPrintable(what));
}

}  // namespace nivara::seat
