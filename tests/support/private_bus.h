#pragma once

// What the tests of the seat's shell parts share: a session bus of their
// own (a dbus-daemon, no display) for stand-in shells, and event loops run
// until something holds, bounded in time.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "shell_views.h"

namespace nivara::test {

// A dbus-daemon of the test's own, ended with it. Address() is empty when
// none could be started.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& Address() const { return address_; }
    // A connection of its own, under `name` (unique within the test).
    QDBusConnection Connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
};

// A test of a seat's shell part: a private bus, the seat's connection to it
// and the events the stand-in shells record.
class StandInBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.Address().isEmpty()) << "no dbus-daemon (scripts/install-deps.sh test)";
        seatBus_ = std::make_unique<QDBusConnection>(bus_.Connect(QStringLiteral("seat")));
        ASSERT_TRUE(seatBus_->isConnected());
    }
    // Qt keeps named connections for the process: each test has its own bus.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("seat")); }

    PrivateBus bus_;
    std::unique_ptr<QDBusConnection> seatBus_;
    QStringList events_;
};

// Processes events until `done` holds, for at most 10 s; false when it never did.
bool RunUntil(const std::function<bool()>& done);

// Events for `ms` milliseconds: time for a call that should not come.
void Settle(int ms);

// Runs the seat's polls (KeepClosed every 100 ms, as while locked) until `done` holds.
bool PollUntil(seat::ShellViews& views, const std::function<bool()>& done);

// Whether the stand-in recorded `event`.
inline bool Holds(const QStringList& events, const QString& event) { return events.contains(event); }

}  // namespace nivara::test
