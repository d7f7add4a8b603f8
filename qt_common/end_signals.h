#pragma once

// The signals by which a desktop ends a program (SIGTERM at logout or from
// `systemctl stop`, SIGINT for Ctrl+C, SIGHUP when its terminal closes),
// delivered as a Qt signal on the main thread, so that each program ends
// through its own handlers instead of being killed in the middle of them.

#include <QObject>

class QSocketNotifier;

namespace nivara::qt {

class EndSignals : public QObject {
    Q_OBJECT

public:
    // Catches SIGTERM, SIGINT and SIGHUP from now on, except one that the
    // program was started with ignored (`nohup`): that stays ignored. One
    // instance at a time. When no pipe can be made the signals keep their
    // default action and a warning goes to standard error.
    explicit EndSignals(QObject* parent = nullptr);
    // Gives the signals back to the actions they had before.
    ~EndSignals() override;

    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

signals:
    // One of the signals arrived; emitted from the event loop.
    void received(int signalNumber);

private:
    void Drain();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nivara::qt
