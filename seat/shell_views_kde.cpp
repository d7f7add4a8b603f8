#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <string>
#include <vector>

#include "kwin_effects.h"
#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

const QString kKwinService = QStringLiteral("org.kde.KWin");
const QString kEffectsPath = QStringLiteral("/Effects");
const QString kEffectsInterface = QStringLiteral("org.kde.kwin.Effects");
// KWin tells nobody when a view opens. Its keys and D-Bus shortcuts all go
// through the global shortcuts' daemon, which says so on the bus; the rest
// (a screen corner, a script) only a look at KWin's active effects shows.
const QString kShortcutsService = QStringLiteral("org.kde.kglobalaccel");
const QString kKwinShortcutsPath = QStringLiteral("/component/kwin");
const QString kShortcutsInterface = QStringLiteral("org.kde.kglobalaccel.Component");
// After one of KWin's shortcuts the active effects are read this often for
// a moment: a view is closed within about one period of KWin's reaction.
// Otherwise they are read at each of the seat's own polls while locked, so
// that the reading costs KWin and the seat next to nothing; never when the
// seat is not locked.
constexpr int kBurstPollMs = 50;
constexpr int kBurstPolls = 20;
// Closing or loading an effect takes KWin a few milliseconds, on a busy
// machine with software rendering up to a second; these calls wait (only
// when a view has opened) so that the effect is loaded again before the
// seat goes on, but a KWin that does not answer holds the lock's window up
// no longer than this.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

// KWin (X11 or Wayland) through its org.kde.kwin.Effects interface.
class KdeShellViews : public ShellViews {
    Q_OBJECT

public:
    explicit KdeShellViews(const QDBusConnection& bus) : bus_(bus) {
        burst_.setInterval(kBurstPollMs);
        connect(&burst_, &QTimer::timeout, this, [this] {
            if (--burstLeft_ <= 0) {
                burst_.stop();
            }
            Poll();
        });
    }

    ~KdeShellViews() override { Release(); }

    void KeepClosed() override {
        if (!keeping_) {
            keeping_ = true;
            if (!bus_.connect(kShortcutsService, kKwinShortcutsPath, kShortcutsInterface,
                              QStringLiteral("globalShortcutPressed"), this, SLOT(ShortcutPressed()))) {
                ReportOnce(QStringLiteral("KWin's shortcuts cannot be followed (%1): a view opened by a key is "
                                          "closed only at the next poll")
                               .arg(bus_.lastError().name()));
            }
        }
        Poll();
    }

    void Release() override {
        // Once per lock: the seat releases at every poll that hides, and a
        // KWin that no longer answers must not hold each of them up.
        if (!keeping_) {
            return;
        }
        keeping_ = false;
        burst_.stop();
        bus_.disconnect(kShortcutsService, kKwinShortcutsPath, kShortcutsInterface,
                        QStringLiteral("globalShortcutPressed"), this, SLOT(ShortcutPressed()));
        LoadOwed();
        for (const std::string& name : effects_.Owed()) {
            ReportOnce(QStringLiteral("KWin did not load its effect %1 again: that view stays off until KWin restarts")
                           .arg(QString::fromStdString(name)));
        }
    }

private slots:
    // One of KWin's shortcuts was used: it may have opened a view.
    void ShortcutPressed() {
        if (!keeping_) {
            return;
        }
        burstLeft_ = kBurstPolls;
        burst_.start();
        Poll();
    }

private:
    QDBusMessage EffectsCall(const QString& method, const QString& name) const {
        QDBusMessage call = QDBusMessage::createMethodCall(kKwinService, kEffectsPath, kEffectsInterface, method);
        call << name;
        return bus_.call(call, QDBus::Block, kCallTimeoutMs);
    }

    // Reads KWin's active effects; the answer comes back to Answered().
    void Poll() {
        if (pending_ != nullptr) {
            return;  // the last question is still on its way
        }
        QDBusMessage get = QDBusMessage::createMethodCall(
            kKwinService, kEffectsPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kEffectsInterface << QStringLiteral("activeEffects");
        pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(get, kCallTimeoutMs), this);
        connect(pending_, &QDBusPendingCallWatcher::finished, this, &KdeShellViews::Answered);
    }

    void Answered(QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        pending_ = nullptr;
        if (!keeping_) {
            return;  // released meanwhile: the views are free
        }
        const QDBusPendingReply<QDBusVariant> reply = *answer;
        if (reply.isError()) {
            ReportOnce(QStringLiteral("KWin does not say which of its views show (%1): Overview, Present Windows and "
                                      "Desktop Grid can show over the lock")
                           .arg(reply.error().name()));
            return;
        }
        std::vector<std::string> active;
        for (const QString& name : reply.value().variant().toStringList()) {
            active.push_back(name.toStdString());
        }
        for (const std::string& name : KwinViewEffects::ToClose(active)) {
            const QDBusMessage unload = EffectsCall(QStringLiteral("unloadEffect"), QString::fromStdString(name));
            if (unload.type() == QDBusMessage::ErrorMessage) {
                ReportOnce(QStringLiteral("KWin did not close its view %1 (%2): it can show over the lock")
                               .arg(QString::fromStdString(name), unload.errorName()));
            }
            // Owed even after an error: a KWin that answered too late may
            // have unloaded it all the same, and loading an effect that is
            // loaded changes nothing.
            effects_.Unloaded(name);
        }
        // At once: the view is closed, and its key works again after the release.
        LoadOwed();
    }

    // Loads again each effect unloaded by the seat; what fails stays owed
    // and is tried again at the next poll while locked and at the release.
    void LoadOwed() {
        const std::vector<std::string> owed = effects_.Owed();
        for (const std::string& name : owed) {
            if (LoadAgain(QString::fromStdString(name))) {
                effects_.Loaded(name);
            }
        }
    }

    bool LoadAgain(const QString& name) {
        const QDBusMessage load = EffectsCall(QStringLiteral("loadEffect"), name);
        if (load.type() == QDBusMessage::ErrorMessage) {
            return false;
        }
        if (load.arguments().value(0).toBool()) {
            return true;
        }
        // KWin answers false for an effect that it has loaded already (after
        // a restart of KWin, say): then nothing is owed.
        const QDBusMessage loaded = EffectsCall(QStringLiteral("isEffectLoaded"), name);
        return loaded.type() != QDBusMessage::ErrorMessage && loaded.arguments().value(0).toBool();
    }

    QDBusConnection bus_;
    bool keeping_ = false;
    QTimer burst_;
    int burstLeft_ = 0;
    QDBusPendingCallWatcher* pending_ = nullptr;
    KwinViewEffects effects_;
};

std::unique_ptr<ShellViews> MakeKdeShellViews(const QDBusConnection& bus) {
    return std::make_unique<KdeShellViews>(bus);
}

}  // namespace nivara::seat

#include "shell_views_kde.moc"
