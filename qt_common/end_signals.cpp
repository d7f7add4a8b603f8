#include "end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace nivara::qt {

namespace {

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGINT, SIGHUP};

// The self-pipe's writing end, for the handler; -1 while nobody listens.
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

std::array<struct sigaction, kEndSignals.size()> gPrevious{};

// Only async-signal-safe calls here: the signal's number goes into the pipe
// and the event loop does the rest. A full pipe drops the byte, which is
// harmless: one pending end is as good as several.
extern "C" void OnEndSignal(int signalNumber) {
    const int savedErrno = errno;
    const int writeEnd = gWriteEnd.load();
    if (writeEnd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no pipe for the end signals (%s): they end the program at once", std::strerror(errno));
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWriteEnd.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Drain);

    struct sigaction action{};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the event loop's own system calls go on
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        // Setting a valid handler for a catchable signal cannot fail.
        sigaction(kEndSignals[i], nullptr, &gPrevious[i]);
        if (gPrevious[i].sa_handler != SIG_IGN) {
            sigaction(kEndSignals[i], &action, nullptr);
        }
    }
}

EndSignals::~EndSignals() {
    if (pipe_[0] < 0) {
        return;
    }
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        sigaction(kEndSignals[i], &gPrevious[i], nullptr);
    }
    gWriteEnd.store(-1);
    delete notifier_;
    // A pipe's close has nothing left to lose; its result tells nothing.
    close(pipe_[0]);
    close(pipe_[1]);
}

void EndSignals::Drain() {
    unsigned char byte = 0;
    while (read(pipe_[0], &byte, 1) == 1) {
        emit received(byte);
    }
}

}  // namespace nivara::qt
