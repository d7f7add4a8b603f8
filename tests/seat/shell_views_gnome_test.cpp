// The seat's GNOME Shell and Budgie parts against small stand-ins for the
// shells on a private session bus (a dbus-daemon of the test's own, no
// display), for what the real shells cannot be made to do on cue: answer
// after the release, refuse one call, go away between two of the seat's
// calls, hold a call. The desktop tests (tests/e2e/seat_gnome_*,
// seat_budgie_e2e.sh) run the real shells.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "private_bus.h"
#include "shell_views_shells.h"

namespace nivara::seat {
namespace {

using test::Holds;
using test::PollUntil;
using test::PrivateBus;
using test::RunUntil;
using test::Settle;

// What the seat uses of GNOME Shell: the property OverviewActive of
// /org/gnome/Shell, read and written through org.freedesktop.DBus.Properties,
// its changes said with PropertiesChanged. Every call it receives and
// answers goes into `events`.
class FakeShellObject : public QDBusVirtualObject {
public:
    bool overview = false;
    bool exported = true;  // false: answers as GNOME Shell does before it exports its object
    QStringList* events = nullptr;
    int holdGetsMs = 0;              // Get is answered so late
    int refuseSets = 0;              // so many Set calls are refused first
    std::function<void()> afterGet;  // once it has answered a Get

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
            call.arguments().value(1).toString() != QStringLiteral("OverviewActive")) {
            return false;
        }
        if (!exported) {
            events->append(QStringLiteral("no object for ") + call.member());
            bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                           QStringLiteral("Object does not exist at path \"/org/gnome/Shell\"")));
            return true;
        }
        if (call.member() == QStringLiteral("Get")) {
            events->append(QStringLiteral("Get"));
            const QDBusMessage answer = call.createReply(QVariant::fromValue(QDBusVariant(overview)));
            QTimer::singleShot(holdGetsMs, [this, answer, bus] {
                bus.send(answer);
                events->append(QStringLiteral("answered Get"));
                if (afterGet) {
                    afterGet();
                }
            });
            return true;
        }
        if (call.member() == QStringLiteral("Set")) {
            if (refuseSets > 0) {
                --refuseSets;
                events->append(QStringLiteral("refused Set"));
                bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                               QStringLiteral("refused")));
                return true;
            }
            const bool value = call.arguments().value(2).value<QDBusVariant>().variant().toBool();
            events->append(QStringLiteral("Set ") + (value ? QStringLiteral("true") : QStringLiteral("false")));
            bus.send(call.createReply());
            Change(bus, value);
            return true;
        }
        return false;
    }

    // The overview opens or closes, and the shell says so.
    void Change(const QDBusConnection& bus, bool value) {
        overview = value;
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/gnome/Shell"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.gnome.Shell") << QVariantMap{{QStringLiteral("OverviewActive"), value}}
                << QStringList{};
        bus.send(changed);
    }
};

// One shell on the private bus, owner of org.gnome.Shell until Die() or
// until another shell takes the name from it.
class FakeShell {
public:
    // GNOME Shell takes its name (from the shell it replaces, if any) before
    // it exports its object; NameFirst leaves the object to Export().
    enum class Start { ObjectFirst, NameFirst };

    FakeShell(const PrivateBus& bus, const QString& connectionName, QStringList* events,
              Start start = Start::ObjectFirst)
        : name_(connectionName), bus_(bus.Connect(connectionName)) {
        shell.events = events;
        shell.exported = start == Start::ObjectFirst;
        bus_.registerVirtualObject(QStringLiteral("/org/gnome/Shell"), &shell);
        owns =
            bus_.interface()
                ->registerService(QStringLiteral("org.gnome.Shell"), QDBusConnectionInterface::ReplaceExistingService,
                                  QDBusConnectionInterface::AllowReplacement)
                .value() == QDBusConnectionInterface::ServiceRegistered;
    }
    void Export() { shell.exported = true; }
    ~FakeShell() { Die(); }
    // The shell ends: its connection closes and the bus drops its name.
    void Die() {
        if (!dead_) {
            dead_ = true;
            bus_.unregisterService(QStringLiteral("org.gnome.Shell"));
            bus_.unregisterObject(QStringLiteral("/org/gnome/Shell"));
            QDBusConnection::disconnectFromBus(name_);
        }
    }
    void Open() { shell.Change(bus_, true); }

    FakeShellObject shell;
    bool owns = false;

private:
    QString name_;
    QDBusConnection bus_;
    bool dead_ = false;
};

class GnomeShellViewsTest : public test::StandInBusTest {};

TEST_F(GnomeShellViewsTest, LeavesTheOverviewOpenWhenItsStateIsAnsweredAfterTheRelease) {
    FakeShell shell(bus_, QStringLiteral("shell"), &events_);
    ASSERT_TRUE(shell.owns);
    shell.shell.overview = true;
    shell.shell.holdGetsMs = 500;
    const auto views = MakeGnomeShellViews(*seatBus_);
    views->KeepClosed();
    ASSERT_TRUE(RunUntil([&] { return Holds(events_, QStringLiteral("Get")); })) << events_.join('|').toStdString();
    views->Release();
    events_.append(QStringLiteral("released"));
    ASSERT_TRUE(RunUntil([&] { return Holds(events_, QStringLiteral("answered Get")); }));
    Settle(300);
    // Opened before the release and said after it: the student's overview, left alone.
    EXPECT_EQ(events_, (QStringList{"Get", "released", "answered Get"}));
    EXPECT_TRUE(shell.shell.overview);
}

TEST_F(GnomeShellViewsTest, ClosesTheOverviewAgainAtTheNextPollAfterARefusedClose) {
    FakeShell shell(bus_, QStringLiteral("shell"), &events_);
    shell.shell.overview = true;
    shell.shell.refuseSets = 1;
    const auto views = MakeGnomeShellViews(*seatBus_);
    ASSERT_TRUE(PollUntil(*views, [&] { return !shell.shell.overview; }))
        << "the overview stays open after one refusal: " << events_.join('|').toStdString();
    EXPECT_EQ(events_, (QStringList{"Get", "answered Get", "refused Set", "Get", "answered Get", "Set false"}));

    // Kept closed from then on: an overview opened now is closed at once, no more reads.
    events_.clear();
    shell.Open();
    ASSERT_TRUE(RunUntil([&] { return !shell.shell.overview; })) << events_.join('|').toStdString();
    Settle(300);
    EXPECT_EQ(events_, QStringList{"Set false"});
    views->Release();
}

TEST_F(GnomeShellViewsTest, FollowsAShellThatDiesBetweenTwoCallsAndComesBack) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().toUtf8());
    const auto views = ShellViews::ForSession();
    ASSERT_NE(views, nullptr);
    // Locked before any shell runs: nothing to do, nothing waits.
    views->KeepClosed();

    auto first = std::make_unique<FakeShell>(bus_, QStringLiteral("shell1"), &events_);
    first->shell.overview = true;
    // The shell goes between the seat's read and its close.
    first->shell.afterGet = [&] { first->Die(); };
    ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("answered Get")); }))
        << "the seat did not follow the shell that came after it: " << events_.join('|').toStdString();
    ASSERT_TRUE(
        RunUntil([&] { return !seatBus_->interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")); }));

    // A new shell, in its overview as the shell starts: closed as well.
    events_.clear();
    FakeShell second(bus_, QStringLiteral("shell2"), &events_);
    ASSERT_TRUE(second.owns);
    second.shell.overview = true;
    ASSERT_TRUE(PollUntil(*views, [&] { return !second.shell.overview; }))
        << "the seat did not follow the new shell: " << events_.join('|').toStdString();
    second.Open();
    ASSERT_TRUE(PollUntil(*views, [&] { return !second.shell.overview; })) << "an overview opened later stays";

    // Released: the overview works again.
    views->Release();
    events_.clear();
    second.Open();
    Settle(300);
    EXPECT_TRUE(second.shell.overview);
    EXPECT_EQ(events_, QStringList{});
}

TEST_F(GnomeShellViewsTest, FollowsAShellThatReplacesTheOldOneAndTakesTheNameBeforeItsObject) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().toUtf8());
    FakeShell old(bus_, QStringLiteral("shell1"), &events_);
    const auto views = ShellViews::ForSession();
    ASSERT_NE(views, nullptr);
    ASSERT_TRUE(PollUntil(*views, [&] { return Holds(events_, QStringLiteral("answered Get")); }))
        << events_.join('|').toStdString();

    // `gnome-shell --replace`: the name goes straight to the new shell, which
    // answers the seat's reads with an error until its object is there.
    FakeShell replacing(bus_, QStringLiteral("shell2"), &events_, FakeShell::Start::NameFirst);
    ASSERT_TRUE(replacing.owns);
    ASSERT_TRUE(RunUntil([&] { return Holds(events_, QStringLiteral("no object for Get")); }))
        << "the seat did not follow the new owner of the name: " << events_.join('|').toStdString();
    events_.clear();
    // The object comes with its overview open, and nothing said about it.
    replacing.shell.overview = true;
    replacing.Export();
    ASSERT_TRUE(PollUntil(*views, [&] { return !replacing.shell.overview; }))
        << "an overview open as the object came stays open: " << events_.join('|').toStdString();
    EXPECT_EQ(events_, (QStringList{"Get", "answered Get", "Set false"}));

    // From then on the new shell's signals reach the seat, without a poll.
    events_.clear();
    replacing.Open();
    ASSERT_TRUE(RunUntil([&] { return !replacing.shell.overview; }))
        << "the seat missed the new shell's signal: " << events_.join('|').toStdString();
    Settle(300);
    EXPECT_EQ(events_, QStringList{"Set false"});
    views->Release();
}

// budgie-daemon's switcher: StopSwitcher, answered after holdMs.
class FakeTabSwitcher : public QDBusVirtualObject {
public:
    int holdMs = 0;
    int calls = 0;
    int inFlight = 0;
    int mostInFlight = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.interface() != QStringLiteral("org.budgie_desktop.TabSwitcher") ||
            call.member() != QStringLiteral("StopSwitcher")) {
            return false;
        }
        ++calls;
        mostInFlight = std::max(mostInFlight, ++inFlight);
        const QDBusMessage answer = call.createReply();
        QTimer::singleShot(holdMs, [this, answer, bus] {
            --inFlight;
            bus.send(answer);
        });
        return true;
    }
};

// Budgie: budgie-wm owns org.gnome.Shell (with no overview to read) and
// org.budgie_desktop.BudgieWM; budgie-daemon owns the switcher.
class FakeBudgie {
public:
    FakeBudgie(const PrivateBus& bus, QStringList* events)
        : wm_(bus.Connect(QStringLiteral("budgie-wm"))), daemon_(bus.Connect(QStringLiteral("budgie-daemon"))) {
        notGnome.events = events;
        wm_.registerVirtualObject(QStringLiteral("/org/gnome/Shell"), &notGnome);
        owns = wm_.registerService(QStringLiteral("org.gnome.Shell")) &&
               wm_.registerService(QStringLiteral("org.budgie_desktop.BudgieWM"));
        daemon_.registerVirtualObject(QStringLiteral("/org/budgie_desktop/TabSwitcher"), &switcher);
        owns = daemon_.registerService(QStringLiteral("org.budgie_desktop.TabSwitcher")) && owns;
    }
    ~FakeBudgie() {
        QDBusConnection::disconnectFromBus(QStringLiteral("budgie-wm"));
        QDBusConnection::disconnectFromBus(QStringLiteral("budgie-daemon"));
    }

    FakeShellObject notGnome;  // what the seat would ask GNOME Shell: it must not
    FakeTabSwitcher switcher;
    bool owns = false;

private:
    QDBusConnection wm_;
    QDBusConnection daemon_;
};

TEST_F(GnomeShellViewsTest, TakesBudgieForBudgieThoughItOwnsGnomeShellsName) {
    FakeBudgie budgie(bus_, &events_);
    ASSERT_TRUE(budgie.owns);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().toUtf8());
    const auto views = ShellViews::ForSession();
    ASSERT_NE(views, nullptr);
    ASSERT_TRUE(PollUntil(*views, [&] { return budgie.switcher.calls >= 3; }))
        << "the seat did not close Budgie's switcher";
    views->Release();
    EXPECT_EQ(events_, QStringList{}) << "the seat asked Budgie for GNOME Shell's overview";
}

TEST_F(GnomeShellViewsTest, AsksBudgieToCloseItsSwitcherOneCallAtATimeUntilTheRelease) {
    FakeBudgie budgie(bus_, &events_);
    budgie.switcher.holdMs = 350;
    const auto views = MakeBudgieShellViews(*seatBus_);
    ASSERT_TRUE(PollUntil(*views, [&] { return budgie.switcher.calls >= 3; }));
    EXPECT_EQ(budgie.switcher.mostInFlight, 1) << "calls pile up on a daemon that answers late";
    views->Release();
    ASSERT_TRUE(RunUntil([&] { return budgie.switcher.inFlight == 0; }));
    const int calls = budgie.switcher.calls;
    Settle(400);
    EXPECT_EQ(budgie.switcher.calls, calls) << "the seat goes on closing the switcher after the release";
}

}  // namespace
}  // namespace nivara::seat
