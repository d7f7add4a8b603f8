#include "shell_views.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <vector>

#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

// The shells the seat knows, in priority order: the first one that owns
// any of its names on the session bus is this session's shell. A shell that
// also owns another shell's name (budgie-wm owns org.gnome.Shell) comes
// before that shell, told by a name of its own.
struct Shell {
    QStringList busNames;
    std::unique_ptr<ShellViews> (*make)(const QDBusConnection& bus);
};

const std::vector<Shell>& Shells() {
    static const std::vector<Shell> shells{
        {{QStringLiteral("org.budgie_desktop.BudgieWM"), QStringLiteral("org.budgie_desktop.TabSwitcher")},
         MakeBudgieShellViews},
        {{QStringLiteral("org.gnome.Shell")}, MakeGnomeShellViews},
        {{QStringLiteral("org.kde.KWin")}, MakeKdeShellViews},
    };
    return shells;
}

// Without a bus address libdbus would "autolaunch" a bus of its own for the
// X display: a seat outside a desktop session starts nothing.
bool SessionBusAnnounced() {
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ||
           (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") &&
            QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")));
}

// The session's shell as it comes and goes: a seat started before its shell,
// a shell restarted (`--replace`, a crash) or replaced by another. The part
// of the shell that owns its name now holds the views; a shell that leaves
// takes its part along, and one that comes while the lock shows is asked at
// once to keep its views closed. Until a shell comes, nothing is done.
class SessionShell final : public ShellViews {
    Q_OBJECT

public:
    explicit SessionShell(const QDBusConnection& bus) : bus_(bus) {
        QStringList names;
        for (const Shell& shell : Shells()) {
            names += shell.busNames;
        }
        watcher_ = new QDBusServiceWatcher(QString(), bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        watcher_->setWatchedServices(names);
        connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString& name, const QString&, const QString& owner) { Owner(name, owner); });
        // Watch first, then ask, without waiting: the bus answers in order,
        // so an owner that changes in between comes as a signal after the
        // answer, and following both in their order gives today's owner.
        for (const QString& name : names) {
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
            ask << name;
            auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
            connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, name] {
                answer->deleteLater();
                const QDBusPendingReply<QString> owner = *answer;
                // An error is NameHasNoOwner: no one has it (yet).
                Owner(name, owner.isError() ? QString() : owner.value());
            });
        }
    }

    ~SessionShell() override = default;

    void KeepClosed() override {
        keeping_ = true;
        if (views_) {
            views_->KeepClosed();
        }
    }

    void Release() override {
        keeping_ = false;
        if (views_) {
            views_->Release();
        }
    }

private:
    void Owner(const QString& name, const QString& owner) {
        if (owner.isEmpty()) {
            owners_.remove(name);
        } else {
            owners_.insert(name, owner);
        }
        Follow();
    }

    // Takes up the part of the first shell that runs, unless it holds it already.
    void Follow() {
        int shell = -1;
        QString owner;
        for (std::size_t i = 0; i < Shells().size() && shell < 0; ++i) {
            for (const QString& name : Shells()[i].busNames) {
                if (owners_.contains(name)) {
                    shell = static_cast<int>(i);
                    owner = owners_.value(name);
                    break;
                }
            }
        }
        if (shell == shell_ && owner == owner_) {
            return;
        }
        // The shell left or another took its name: what its part owes goes
        // to the name (to the shell that owns it now, if any), and the part goes.
        views_.reset();
        shell_ = shell;
        owner_ = owner;
        if (shell_ >= 0) {
            views_ = Shells()[static_cast<std::size_t>(shell_)].make(bus_);
            if (keeping_) {
                views_->KeepClosed();
            }
        }
    }

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QHash<QString, QString> owners_;  // watched name -> its owner's unique name
    int shell_ = -1;                  // index in Shells(), -1 while none runs
    QString owner_;
    std::unique_ptr<ShellViews> views_;
    bool keeping_ = false;
};

}  // namespace

std::unique_ptr<ShellViews> ShellViews::ForSession() {
    if (!SessionBusAnnounced()) {
        return nullptr;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    return std::make_unique<SessionShell>(bus);
}

void ShellViews::ReportOnce(const QString& what) {
    if (reported_.contains(what)) {
        return;
    }
    reported_.append(what);
    std::fprintf(stderr, "NivaraSeat: %s\n", qPrintable(what));
}

}  // namespace nivara::seat

#include "shell_views.moc"
