// The seat's KWin part against a small stand-in for KWin on a private
// session bus (a dbus-daemon of the test's own, no display), for what a
// real KWin cannot be made to do on cue: answer after the release, refuse
// one call, go away between two of the seat's calls. The desktop tests
// (tests/e2e/seat_kde_*) run the real KWin.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

#include "private_bus.h"
#include "shell_views_shells.h"

namespace nivara::seat {
namespace {

using test::Holds;
using test::PollUntil;
using test::PrivateBus;
using test::RunUntil;
using test::Settle;

// What the seat's part uses of KWin: /Effects and /KWin's reconfigure. Each
// call it receives and answers goes into `events`, beside the test's own.
class FakeEffects : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Effects")
    Q_PROPERTY(QStringList activeEffects READ activeEffects)
    Q_PROPERTY(QStringList loadedEffects READ loadedEffects)
    Q_PROPERTY(QStringList listOfEffects READ listOfEffects)

public:
    // KWin's configuration: the effects it loads at its start and at a reconfigure.
    const std::set<QString> configured{QStringLiteral("overview"), QStringLiteral("windowview"),
                                       QStringLiteral("tileseditor"), QStringLiteral("zoom")};
    std::set<QString> loaded = configured;
    QStringList active;
    QStringList* events = nullptr;
    int refuseLoads = 0;                // so many loadEffect calls are refused first
    int holdUnloadsMs = 0;              // unloadEffect is answered so late
    std::function<void()> afterUnload;  // once it has answered an unload

    QStringList activeEffects() const { return active; }
    QStringList loadedEffects() const { return {loaded.begin(), loaded.end()}; }
    QStringList listOfEffects() const {
        return {QStringLiteral("overview"), QStringLiteral("windowview"), QStringLiteral("tileseditor"),
                QStringLiteral("zoom"), QStringLiteral("slide")};
    }

public slots:
    bool loadEffect(const QString& name) {
        if (refuseLoads > 0) {
            --refuseLoads;
            events->append(QStringLiteral("refused loadEffect ") + name);
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
            return false;
        }
        events->append(QStringLiteral("loadEffect ") + name);
        return loaded.insert(name).second;
    }
    void unloadEffect(const QString& name) {
        events->append(QStringLiteral("unloadEffect ") + name);
        loaded.erase(name);
        active.removeAll(name);
        const QDBusMessage answer = message().createReply();
        auto answerNow = [this, answer, name, bus = connection()] {
            bus.send(answer);
            events->append(QStringLiteral("answered unloadEffect ") + name);
            if (afterUnload) {
                afterUnload();
            }
        };
        setDelayedReply(true);
        QTimer::singleShot(holdUnloadsMs, this, answerNow);
    }
    bool isEffectLoaded(const QString& name) { return loaded.count(name) != 0; }
};

class FakeKWinObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin")

public:
    FakeEffects* effects = nullptr;

public slots:
    void reconfigure() {
        effects->events->append(QStringLiteral("reconfigure"));
        effects->loaded.insert(effects->configured.begin(), effects->configured.end());
    }
};

// One KWin on the private bus, owner of org.kde.KWin until Die().
class FakeKWin {
public:
    FakeKWin(const PrivateBus& bus, const QString& connectionName, QStringList* events)
        : name_(connectionName), bus_(bus.Connect(connectionName)) {
        effects.events = events;
        kwin_.effects = &effects;
        bus_.registerObject(QStringLiteral("/Effects"), &effects,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        bus_.registerObject(QStringLiteral("/KWin"), &kwin_, QDBusConnection::ExportAllSlots);
        owns = bus_.registerService(QStringLiteral("org.kde.KWin"));
    }
    ~FakeKWin() { Die(); }
    // KWin ends: its connection closes and the bus drops its name.
    void Die() {
        if (!dead_) {
            dead_ = true;
            bus_.unregisterService(QStringLiteral("org.kde.KWin"));
            bus_.unregisterObject(QStringLiteral("/Effects"));
            bus_.unregisterObject(QStringLiteral("/KWin"));
            QDBusConnection::disconnectFromBus(name_);
        }
    }

    FakeEffects effects;
    bool owns = false;

private:
    QString name_;
    QDBusConnection bus_;
    FakeKWinObject kwin_;
    bool dead_ = false;
};

class KdeShellViewsTest : public test::StandInBusTest {};

TEST_F(KdeShellViewsTest, LoadsAViewAgainWhenItsCloseIsAnsweredAfterTheRelease) {
    FakeKWin kwin(bus_, QStringLiteral("kwin"), &events_);
    ASSERT_TRUE(kwin.owns);
    kwin.effects.active = {QStringLiteral("overview")};
    kwin.effects.holdUnloadsMs = 500;
    const auto views = MakeKdeShellViews(*seatBus_);
    views->KeepClosed();
    ASSERT_TRUE(RunUntil([&] { return Holds(events_, QStringLiteral("unloadEffect overview")); }))
        << events_.join('|').toStdString();
    views->Release();
    events_.append(QStringLiteral("released"));
    ASSERT_TRUE(RunUntil([&] { return kwin.effects.loaded.count(QStringLiteral("overview")) != 0; }))
        << "the view is left unloaded: " << events_.join('|').toStdString();
    EXPECT_EQ(events_, (QStringList{"unloadEffect overview", "released", "answered unloadEffect overview",
                                    "loadEffect overview"}));
}

TEST_F(KdeShellViewsTest, LoadsARefusedViewAgainAtTheNextPoll) {
    FakeKWin kwin(bus_, QStringLiteral("kwin"), &events_);
    kwin.effects.active = {QStringLiteral("windowview")};
    kwin.effects.refuseLoads = 1;
    const auto views = MakeKdeShellViews(*seatBus_);
    ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("loadEffect windowview")); }))
        << events_.join('|').toStdString();
    EXPECT_EQ(events_, (QStringList{"unloadEffect windowview", "answered unloadEffect windowview",
                                    "refused loadEffect windowview", "loadEffect windowview"}));
    views->Release();
    EXPECT_EQ(kwin.effects.loaded, kwin.effects.configured);
}

TEST_F(KdeShellViewsTest, TheNextSeatHasKWinLoadWhatAnEarlierOneLeftUnloaded) {
    FakeKWin kwin(bus_, QStringLiteral("kwin"), &events_);
    kwin.effects.active = {QStringLiteral("overview")};
    kwin.effects.refuseLoads = 100;
    {
        const auto views = MakeKdeShellViews(*seatBus_);
        ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("refused loadEffect overview")); }));
        // The seat ends here, its view refused (as a seat killed at this moment leaves it).
    }
    // A load it sent at its last poll or on its way out may still be on the
    // bus: it is refused too before KWin takes loads again.
    Settle(300);
    ASSERT_EQ(kwin.effects.loaded.count(QStringLiteral("overview")), 0U);
    kwin.effects.refuseLoads = 0;
    events_.clear();
    const auto next = MakeKdeShellViews(*seatBus_);
    ASSERT_TRUE(RunUntil([&] { return Holds(events_, QStringLiteral("reconfigure")); }))
        << "the next seat did not have KWin load its views: " << events_.join('|').toStdString();
    EXPECT_EQ(kwin.effects.loaded, kwin.effects.configured);

    // KWin with all its views loaded: the next seat asks nothing of the kind.
    events_.clear();
    const auto another = MakeKdeShellViews(*seatBus_);
    Settle(500);
    EXPECT_EQ(events_, QStringList{});
}

TEST_F(KdeShellViewsTest, FollowsKWinThatDiesBetweenTwoCallsAndComesBack) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().toUtf8());
    const auto views = ShellViews::ForSession();
    ASSERT_NE(views, nullptr);
    // Locked before any KWin runs: nothing to do, nothing waits.
    views->KeepClosed();

    auto first = std::make_unique<FakeKWin>(bus_, QStringLiteral("kwin1"), &events_);
    first->effects.active = {QStringLiteral("overview")};
    // KWin goes between the seat's unload and its load.
    first->effects.afterUnload = [&] { first->Die(); };
    ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("answered unloadEffect overview")); }))
        << "the seat did not follow KWin that came after it: " << events_.join('|').toStdString();
    ASSERT_TRUE(RunUntil([&] { return !seatBus_->interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")); }));

    // A new KWin: its views are kept closed as well, and its effects loaded again.
    events_.clear();
    FakeKWin second(bus_, QStringLiteral("kwin2"), &events_);
    ASSERT_TRUE(second.owns);
    second.effects.active = {QStringLiteral("tileseditor")};
    ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("loadEffect tileseditor")); }))
        << "the seat did not follow the new KWin: " << events_.join('|').toStdString();
    views->Release();
    EXPECT_TRUE(second.effects.active.isEmpty());
    EXPECT_EQ(second.effects.loaded, second.effects.configured);
}

}  // namespace
}  // namespace nivara::seat

#include "shell_views_kde_test.moc"
