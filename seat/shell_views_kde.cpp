#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "kwin_effects.h"
#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

const QString kKwinService = QStringLiteral("org.kde.KWin");
const QString kEffectsPath = QStringLiteral("/Effects");
const QString kEffectsInterface = QStringLiteral("org.kde.kwin.Effects");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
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
// Every call is asynchronous: the window thread never waits for KWin. Each
// gets an answer or an error within this time (closing or loading an effect
// takes KWin a few milliseconds, on a busy machine with software rendering
// up to a second), and no more than kMaxCalls are on their way at once: a
// KWin that stops answering holds that many calls, and the seat asks it
// nothing more until they have timed out. What could not be asked is asked
// again at the next poll.
constexpr int kCallTimeoutMs = 2000;
constexpr int kMaxCalls = 8;
// A KWin that has just taken its name may not offer its effects yet: what it
// refuses then is not worth a word on standard error.
constexpr qint64 kStartingMs = 5000;

std::vector<std::string> Names(const QVariant& list) {
    std::vector<std::string> names;
    for (const QString& name : list.toStringList()) {
        names.push_back(name.toStdString());
    }
    return names;
}

}  // namespace

// KWin (X11 or Wayland) through its org.kde.kwin.Effects interface.
class KdeShellViews : public ShellViews {
    Q_OBJECT

public:
    explicit KdeShellViews(const QDBusConnection& bus) : bus_(bus) {
        made_.start();
        burst_.setInterval(kBurstPollMs);
        connect(&burst_, &QTimer::timeout, this, [this] {
            if (--burstLeft_ <= 0) {
                burst_.stop();
            }
            Poll();
        });
        PutBack();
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
        // Once per lock: the seat releases at every poll that hides.
        if (!keeping_) {
            return;
        }
        keeping_ = false;
        burst_.stop();
        bus_.disconnect(kShortcutsService, kKwinShortcutsPath, kShortcutsInterface,
                        QStringLiteral("globalShortcutPressed"), this, SLOT(ShortcutPressed()));
        LoadOwed();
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
    // Sends `call` and hands its answer (or error) to `answered`, unless
    // kMaxCalls are on their way already: then false, and nothing is sent.
    bool Ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> answered) {
        if (calls_ >= kMaxCalls) {
            ReportOnce(QStringLiteral("KWin is slow to answer: the seat waits for it before it asks more"));
            return false;
        }
        ++calls_;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, answered] {
            watcher->deleteLater();
            --calls_;
            answered(watcher->reply());
        });
        return true;
    }

    bool AskEffects(const QString& method, const std::string& name, std::function<void(const QDBusMessage&)> answered) {
        QDBusMessage call = QDBusMessage::createMethodCall(kKwinService, kEffectsPath, kEffectsInterface, method);
        call << QString::fromStdString(name);
        return Ask(call, std::move(answered));
    }

    static bool AnsweredTrue(const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    void Report(const QString& what) {
        if (made_.elapsed() >= kStartingMs) {
            ReportOnce(what);
        }
    }

    // What an earlier seat, killed before it loaded a view again, left
    // unloaded: KWin loads again, from its own configuration, each effect
    // that should be loaded (and leaves off what the user turned off there).
    // Tried when KWin is taken up, and at each poll while locked until KWin
    // has answered.
    void PutBack() {
        if (putBack_ != PutBackStep::ToDo) {
            return;
        }
        QDBusMessage getAll =
            QDBusMessage::createMethodCall(kKwinService, kEffectsPath, kProperties, QStringLiteral("GetAll"));
        getAll << kEffectsInterface;
        const bool asked = Ask(getAll, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                putBack_ = PutBackStep::ToDo;
                return;
            }
            const QVariantMap effects = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            if (!KwinViewEffects::MayLackAView(Names(effects.value(QStringLiteral("listOfEffects"))),
                                               Names(effects.value(QStringLiteral("loadedEffects"))))) {
                putBack_ = PutBackStep::Done;
                return;
            }
            const QDBusMessage reconfigure = QDBusMessage::createMethodCall(
                kKwinService, QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("reconfigure"));
            const bool sent = Ask(reconfigure, [this](const QDBusMessage& done) {
                putBack_ = done.type() == QDBusMessage::ReplyMessage ? PutBackStep::Done : PutBackStep::ToDo;
            });
            putBack_ = sent ? PutBackStep::Asked : PutBackStep::ToDo;
        });
        if (asked) {
            putBack_ = PutBackStep::Asked;
        }
    }

    // Reads KWin's active effects; the answer comes back to Answered().
    void Poll() {
        PutBack();
        LoadOwed();
        if (reading_) {
            return;  // the last question is still on its way
        }
        QDBusMessage get =
            QDBusMessage::createMethodCall(kKwinService, kEffectsPath, kProperties, QStringLiteral("Get"));
        get << kEffectsInterface << QStringLiteral("activeEffects");
        reading_ = Ask(get, [this](const QDBusMessage& reply) {
            reading_ = false;
            Answered(reply);
        });
    }

    void Answered(const QDBusMessage& reply) {
        if (!keeping_) {
            return;  // released meanwhile: the views are free
        }
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            Report(QStringLiteral("KWin does not say which of its views show (%1): Overview, Present Windows and "
                                  "the other views can show over the lock")
                       .arg(reply.errorName()));
            return;
        }
        for (const std::string& name :
             KwinViewEffects::ToClose(Names(reply.arguments().constFirst().value<QDBusVariant>().variant()))) {
            if (busy_.count(name) != 0) {
                continue;  // being closed or loaded again already
            }
            const bool sent = AskEffects(QStringLiteral("unloadEffect"), name, [this, name](const QDBusMessage& r) {
                busy_.erase(name);
                if (r.type() == QDBusMessage::ErrorMessage) {
                    Report(QStringLiteral("KWin did not close its view %1 (%2): it can show over the lock")
                               .arg(QString::fromStdString(name), r.errorName()));
                }
                // Owed even after an error: a KWin that answered too late may
                // have unloaded it all the same, and loading an effect that is
                // loaded changes nothing. Owed even after the release, for
                // an answer that comes then.
                effects_.Unloaded(name);
                // At once: the view is closed, and its key works again after the release.
                LoadOwed();
            });
            if (sent) {
                busy_.insert(name);
            }
        }
    }

    // Loads again each effect unloaded by the seat; what fails stays owed
    // and is tried again at the next poll while locked and at the release.
    void LoadOwed() {
        for (const std::string& name : effects_.Owed()) {
            if (busy_.count(name) != 0) {
                continue;
            }
            const bool sent = AskEffects(QStringLiteral("loadEffect"), name, [this, name](const QDBusMessage& r) {
                if (AnsweredTrue(r)) {
                    Loaded(name);
                } else if (r.type() == QDBusMessage::ErrorMessage) {
                    NotLoaded(name, r.errorName());
                } else {
                    // KWin answers false for an effect that it has loaded
                    // already (after a restart of KWin, say): then nothing is owed.
                    const bool asked =
                        AskEffects(QStringLiteral("isEffectLoaded"), name, [this, name](const QDBusMessage& is) {
                            if (AnsweredTrue(is)) {
                                Loaded(name);
                            } else {
                                NotLoaded(name, is.errorName());
                            }
                        });
                    if (!asked) {
                        busy_.erase(name);
                    }
                }
            });
            if (sent) {
                busy_.insert(name);
            }
        }
    }

    void Loaded(const std::string& name) {
        busy_.erase(name);
        effects_.Loaded(name);
    }

    void NotLoaded(const std::string& name, const QString& error) {
        busy_.erase(name);
        if (!keeping_) {
            Report(QStringLiteral("KWin did not load its effect %1 again (%2): the next seat has KWin load it")
                       .arg(QString::fromStdString(name), error.isEmpty() ? QStringLiteral("refused") : error));
        }
    }

    enum class PutBackStep { ToDo, Asked, Done };

    QDBusConnection bus_;
    QElapsedTimer made_;
    bool keeping_ = false;
    QTimer burst_;
    int burstLeft_ = 0;
    int calls_ = 0;               // on their way now, at most kMaxCalls
    bool reading_ = false;        // the active effects are being read
    std::set<std::string> busy_;  // effects being unloaded or loaded again now
    PutBackStep putBack_ = PutBackStep::ToDo;
    KwinViewEffects effects_;
};

std::unique_ptr<ShellViews> MakeKdeShellViews(const QDBusConnection& bus) {
    return std::make_unique<KdeShellViews>(bus);
}

}  // namespace nivara::seat

#include "shell_views_kde.moc"
