/*
 * Drives a TForm1 inside the test process and checks what shows from outside: visibility,
 * geometry, cursors, label text, tray icon and timer. Each test builds its form in a fresh work
 * folder that the fixture has made the current directory, so order files from one test can't reach
 * another. Orders arrive by direct CarryOut calls, by the menu's quit item, by process signals, or
 * from order files polled on a tick. The tests that expect the agent to end run the application's
 * event loop and judge it by the loop's exit status.
 */
#include "seat_window_qt.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "temp_work_dir.h"

namespace nivara::seat {
namespace {

class SeatWindowTest : public ::testing::Test {
protected:
    static QRect PrimaryScreen() { return QGuiApplication::primaryScreen()->geometry(); }

    // The next member's initializer reads dir_.path(), so dir_ has to be declared, and so
    // constructed, before it.
    nivara::testing::TempWorkDir dir_;
    nivara::testing::CurrentDirectoryScope inDir_{dir_.path()};
};

TEST_F(SeatWindowTest, StartsHiddenWithTrayIconTimerAndWorkDir) {
    TForm1 form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Form1");
    // The hidden form already covers the primary screen, before any order is carried out.
    EXPECT_EQ(form.geometry(), PrimaryScreen());
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.Label1->text(), "Label1");
    EXPECT_EQ(form.Label1->pos(), QPoint(8, 8));
    EXPECT_EQ(form.Label1->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 500);
    EXPECT_TRUE(form.TrayIcon1->isVisible());
    EXPECT_EQ(form.TrayIcon1->toolTip(), "ニバラ　生徒用");
    EXPECT_EQ(form.TrayIcon1->contextMenu(), form.PopupMenu1);
    ASSERT_EQ(form.PopupMenu1->actions().size(), 1);
    EXPECT_EQ(form.PopupMenu1->actions().front()->text(), "ニバラの終了");
    // The same folder can be spelled in several ways, for example through a symbolic link, so both
    // sides are resolved before they are compared. canonical() also throws if either folder does
    // not exist.
    EXPECT_EQ(std::filesystem::canonical(WorkDir), std::filesystem::canonical(dir_.path()));
}

TEST_F(SeatWindowTest, EachActionSetsWindowPointerAndLabel) {
    TForm1 form;
    form.CarryOut(OrderAction::ShowWindowed);
    EXPECT_TRUE(form.isVisible());
    // The window keeps the screen's own top-left corner, which need not be (0, 0) on a desktop
    // with several screens.
    EXPECT_EQ(form.geometry(), QRect(PrimaryScreen().topLeft(), QSize(800, 500)));
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    // Showing the window in windowed form leaves the label's text alone: here it is still the
    // starting text, and after the lock below it is still the lock's text.
    EXPECT_EQ(form.Label1->text(), "Label1") << "windowed before any lock";

    form.CarryOut(OrderAction::ShowLocked);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), PrimaryScreen());
    EXPECT_EQ(form.cursor().shape(), Qt::BlankCursor);
    // A Qt child shows its parent's cursor unless it has one of its own, so the label is checked
    // separately.
    EXPECT_EQ(form.Label1->cursor().shape(), Qt::BlankCursor) << "over the label too";
    EXPECT_EQ(form.Label1->text(), "ニバラでロック中");
    EXPECT_EQ(form.Label1->size(), form.Label1->sizeHint()) << "the label fits its text";

    form.CarryOut(OrderAction::ShowLocked);
    EXPECT_TRUE(form.isVisible()) << "the same action again changes nothing";
    EXPECT_EQ(form.geometry(), PrimaryScreen());

    form.CarryOut(OrderAction::ShowWindowed);
    EXPECT_EQ(form.geometry(), QRect(PrimaryScreen().topLeft(), QSize(800, 500)));
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form.Label1->text(), "ニバラでロック中") << "windowed after a lock";

    form.CarryOut(OrderAction::HideWindow);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    form.CarryOut(OrderAction::HideWindow);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SeatWindowTest, QuitAgentAndTheQuitItemRemoveTheIconAndClose) {
    // Each pass builds a new form, because a form that has quit has lost its icon and its timer.
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "ニバラの終了" : "QuitAgent");
        TForm1 form;
        form.CarryOut(OrderAction::ShowLocked);
        // QCoreApplication::exit() ends the loop that runs; run one to see it.
        QTimer::singleShot(0, &form, [&] {
            if (fromMenu) {
                form.QuitItem->trigger();
            } else {
                form.CarryOut(OrderAction::QuitAgent);
            }
        });
        // If the form never ends the loop, this does so after two seconds with status 1, so the
        // test fails instead of hanging.
        QTimer::singleShot(2000, [&] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the agent did not end its loop";
        EXPECT_FALSE(form.TrayIcon1->isVisible());
        EXPECT_FALSE(form.isVisible());
        // A timer left running would go on starting polls after the agent has ended.
        EXPECT_FALSE(form.Timer1->isActive());
    }
}

TEST_F(SeatWindowTest, EndSignalsRemoveTheIconAndEndWithStatusZero) {
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TForm1 form;
        form.CarryOut(OrderAction::ShowLocked);
        // By default each of these signals kills the process, so the checks below are reached only
        // if the form has installed handlers. Raising the signal from a zero timer makes it arrive
        // once the loop is running.
        QTimer::singleShot(0, &form, [signalNumber] { std::raise(signalNumber); });
        QTimer::singleShot(2000, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the agent did not end its loop";
        EXPECT_FALSE(form.TrayIcon1->isVisible());
        EXPECT_FALSE(form.isVisible());
    }
}

// The tick starts a poll on the worker; its answer comes back to this thread
// as a queued call, which the window carries out.
TEST_F(SeatWindowTest, TimerTickPollsTheOrderFiles) {
    TForm1 form;
    form.Timer1->stop();  // the ticks are driven here
    // Alternates between delivering events and sleeping for 10 ms, because a queued answer is
    // delivered only while this thread processes events. It stops as soon as the window has the
    // wanted state; after a timeout the last comparison gives false.
    const auto untilVisible = [&](bool visible) {
        for (int i = 0; i < 1000 && form.isVisible() != visible; ++i) {  // at most 10 s
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return form.isVisible() == visible;
    };
    // All 21 files get the same order, so the result does not depend on which file the poll draws.
    dir_.WriteOrders(0, 20, "on\r\n");
    form.Timer1Timer();
    EXPECT_TRUE(untilVisible(true));
    // The CR LF written to the file is not part of the order's text.
    EXPECT_EQ(OrderText, "on");
    // The first answer has been carried out by now, so the first poll cannot pick up this second
    // order.
    dir_.WriteOrders(0, 20, "off\r\n");
    form.Timer1Timer();
    EXPECT_TRUE(untilVisible(false));
    EXPECT_EQ(OrderText, "off");
}

}  // namespace
}  // namespace nivara::seat
