// Budgie: its window manager (budgie-wm, also owner of org.gnome.Shell but
// without GNOME Shell's overview) asks budgie-daemon over the session bus
// to show the Alt+Tab switcher, a popup above every window with the icons
// and titles of the windows under the lock. The daemon's
// org.budgie_desktop.TabSwitcher closes it with StopSwitcher, but says
// nothing when it opens; so while the lock shows the seat asks it to close
// every kSwitcherCheck, one call at a time, and on release it stops asking.
// Nothing is changed in the shell: a seat that dies leaves nothing behind.
//
// Budgie 10.9 hides the switcher at StopSwitcher. Budgie 10.7 only empties
// it and hides it when the keys go up, so there the dconf drop-in of
// docs/desktops.md turns the switcher's keys off.

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <chrono>

#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

const QString kService = QStringLiteral("org.budgie_desktop.TabSwitcher");
const QString kPath = QStringLiteral("/org/budgie_desktop/TabSwitcher");
const QString kInterface = QStringLiteral("org.budgie_desktop.TabSwitcher");

// How long an opened switcher may show before the seat closes it.
constexpr std::chrono::milliseconds kSwitcherCheck{100};

class BudgieShellViews final : public ShellViews {
    Q_OBJECT

public:
    explicit BudgieShellViews(const QDBusConnection& bus) : bus_(bus) {
        checks_.setInterval(kSwitcherCheck);
        connect(&checks_, &QTimer::timeout, this, &BudgieShellViews::StopSwitcher);
    }

    void KeepClosed() override {
        if (checks_.isActive()) {
            return;
        }
        checks_.start();
        StopSwitcher();
    }

    void Release() override { checks_.stop(); }

private:
    // Asynchronous, and never a second call while one is unanswered: a
    // daemon that hangs costs one call, not a queue of them.
    void StopSwitcher() {
        if (inFlight_ != nullptr) {
            return;
        }
        const QDBusMessage stop =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("StopSwitcher"));
        inFlight_ = new QDBusPendingCallWatcher(bus_.asyncCall(stop), this);
        connect(inFlight_, &QDBusPendingCallWatcher::finished, this, [this] {
            const QDBusMessage reply = inFlight_->reply();
            inFlight_->deleteLater();
            inFlight_ = nullptr;
            if (reply.type() == QDBusMessage::ErrorMessage) {
                ReportOnce(QStringLiteral("Budgie refused to close its window switcher (%1: %2); the lock goes on, "
                                          "but the switcher may show over it")
                               .arg(reply.errorName(), reply.errorMessage()));
            }
        });
    }

    QDBusConnection bus_;
    QTimer checks_;
    QDBusPendingCallWatcher* inFlight_ = nullptr;
};

}  // namespace

std::unique_ptr<ShellViews> MakeBudgieShellViews(const QDBusConnection& bus) {
    return std::make_unique<BudgieShellViews>(bus);
}

}  // namespace nivara::seat

#include "shell_views_budgie.moc"
