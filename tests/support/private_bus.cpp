#include "private_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace nivara::test {

PrivateBus::PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (daemon_.waitForReadyRead(10000)) {
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    }
}

PrivateBus::~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
}

QDBusConnection PrivateBus::Connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

bool RunUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void Settle(int ms) {
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(ms);
    RunUntil([&] { return !settle.isActive(); });
}

bool PollUntil(seat::ShellViews& views, const std::function<bool()>& done) {
    QTimer polls;
    QObject::connect(&polls, &QTimer::timeout, [&views] { views.KeepClosed(); });
    polls.start(100);
    return RunUntil(done);
}

}  // namespace nivara::test
