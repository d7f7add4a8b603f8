/*
 * Raises real signals in the test process and compares what EndSignals emits on the Qt event loop.
 * The tests also read the process's signal actions during and after its lifetime, so the inner
 * scopes that destroy it matter.
 */
#include "end_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <vector>

namespace nivara::qt {
namespace {

// The signals that arrive within one short run of the event loop.
std::vector<int> ReceivedAfterRaising(EndSignals& endSignals, const std::vector<int>& raised) {
    std::vector<int> received;
    // Declared after the vector, so it is destroyed first and its connection ends before the
    // captured vector goes.
    QObject context;
    QObject::connect(&endSignals, &EndSignals::received, &context,
                     [&](int signalNumber) { received.push_back(signalNumber); });
    QTimer::singleShot(0, &context, [&] {
        for (const int signalNumber : raised) {
            std::raise(signalNumber);
        }
    });
    // The loop runs the full 200 ms, so a signal delivered twice would show too.
    QTimer::singleShot(200, &context, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return received;
}

struct SigactionOf {
    // A null new action makes sigaction only read the current one.
    explicit SigactionOf(int signalNumber) { sigaction(signalNumber, nullptr, &action); }
    struct sigaction action{};
};

TEST(EndSignalsTest, EachSignalArrivesOnTheEventLoopAndTheOldActionsComeBack) {
    {
        EndSignals endSignals;
        EXPECT_EQ(ReceivedAfterRaising(endSignals, {SIGTERM, SIGINT, SIGHUP}),
                  (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    }
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EQ(SigactionOf(signalNumber).action.sa_handler, SIG_DFL) << signalNumber;
    }
}

TEST(EndSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    // As `nohup` starts a program: a hangup must not end it.
    std::signal(SIGHUP, SIG_IGN);
    {
        EndSignals endSignals;
        EXPECT_EQ(SigactionOf(SIGHUP).action.sa_handler, SIG_IGN);
        // SIGTERM arriving shows that delivery works while SIGHUP stays ignored.
        EXPECT_EQ(ReceivedAfterRaising(endSignals, {SIGHUP, SIGTERM}), std::vector<int>{SIGTERM});
    }
    EXPECT_EQ(SigactionOf(SIGHUP).action.sa_handler, SIG_IGN);
    // Signal actions are process-wide and would outlast this test.
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace nivara::qt
