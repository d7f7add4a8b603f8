// GNOME Shell: the Activities overview is the shell's property OverviewActive
// on /org/gnome/Shell, read and written with org.freedesktop.DBus.Properties
// by any client of the session bus; the shell says each change with
// PropertiesChanged. While the lock shows, the seat closes the overview at
// once whenever it opens (key, hot corner, gesture, a script); on release it
// stops watching and the overview works by its key again.
//
// The switcher (Alt+Tab), the calendar and message list (Super+V) and the
// run dialog (Alt+F2) have no such property: the administrator turns their
// keys off with the dconf drop-in of docs/desktops.md.

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "overview_guard.h"
#include "shell_views_shells.h"

namespace nivara::seat {

namespace {

const QString kService = QStringLiteral("org.gnome.Shell");
const QString kPath = QStringLiteral("/org/gnome/Shell");
const QString kInterface = QStringLiteral("org.gnome.Shell");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kOverviewActive = QStringLiteral("OverviewActive");

class GnomeShellViews final : public ShellViews {
    Q_OBJECT

public:
    explicit GnomeShellViews(const QDBusConnection& bus) : bus_(bus) {}
    ~GnomeShellViews() override { Release(); }

    void KeepClosed() override {
        if (!guard_.Keep()) {
            // A refused call may have left the overview open: one more read
            // per poll until the shell answers one.
            if (readAgain_) {
                readAgain_ = false;
                ReadOverview();
            }
            return;
        }
        // Watch first, then read: an overview opened in between is seen by one or the other.
        bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
        ReadOverview();
    }

    void Release() override {
        readAgain_ = false;
        if (!guard_.Release()) {
            return;
        }
        bus_.disconnect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    }

private slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
        if (interface != kInterface) {
            return;
        }
        const auto value = changed.constFind(kOverviewActive);
        if (value != changed.constEnd()) {
            Follow(value->toBool());
        } else if (invalidated.contains(kOverviewActive)) {
            ReadOverview();
        }
    }

private:
    // Both calls are asynchronous: a shell that hangs never holds up the lock.
    void ReadOverview() {
        QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
        get << kInterface << kOverviewActive;
        Await(get, [this](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                Refused(true, reply);
            } else if (!reply.arguments().isEmpty()) {
                Follow(reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
            }
        });
    }

    void Follow(bool overviewActive) {
        if (!guard_.MustClose(overviewActive)) {
            return;
        }
        QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
        set << kInterface << kOverviewActive << QVariant::fromValue(QDBusVariant(false));
        Await(set, [this](const QDBusMessage& reply) {
            if (reply.type() == QDBusMessage::ErrorMessage) {
                Refused(false, reply);
            }
        });
    }

    template <typename Answered>
    void Await(const QDBusMessage& call, Answered answered) {
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
            answered(watcher->reply());
            watcher->deleteLater();
        });
    }

    void Refused(bool reading, const QDBusMessage& reply) {
        readAgain_ = guard_.Kept();
        ReportOnce(QString::fromStdString(
            OverviewRefusal(reading, reply.errorName().toStdString(), reply.errorMessage().toStdString())));
    }

    QDBusConnection bus_;
    OverviewGuard guard_;
    bool readAgain_ = false;
};

}  // namespace

std::unique_ptr<ShellViews> MakeGnomeShellViews(const QDBusConnection& bus) {
    return std::make_unique<GnomeShellViews>(bus);
}

}  // namespace nivara::seat

#include "shell_views_gnome.moc"
