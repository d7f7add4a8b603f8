#include "seat_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "end_signals.h"
#include "order_file.h"
#include "raise_x11.h"
#include "shell_views.h"

namespace nivara::seat {

namespace {

// The primary screen's place and size, read afresh each time: a projector
// plugged in or another primary monitor chosen moves the lock with it.
QRect PrimaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}

}  // namespace

TForm1::TForm1()
    // No frame, above ordinary windows, and no taskbar entry: on X11 the
    // window bypasses the window manager, so no taskbar or pager lists it and
    // no panel strut moves it off the screen's corner.
    : QWidget(nullptr, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      Label1(new QLabel(kFirstLabelText, this)),
      Timer1(new QTimer(this)),
      TrayIcon1(new QSystemTrayIcon(this)),
      PopupMenu1(new QMenu(this)),
      QuitItem(PopupMenu1->addAction(kQuitItemText)),
      endSignals_(new qt::EndSignals(this)) {
    setObjectName("Form1");
    setWindowTitle(kWindowText);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    QFont tahoma(kFontName);
    tahoma.setPixelSize(kFontPixels);
    setFont(tahoma);

    Label1->setObjectName("Label1");
    QPalette grey = Label1->palette();
    grey.setColor(QPalette::Window, QColor(kLabelGrey, kLabelGrey, kLabelGrey));
    Label1->setPalette(grey);
    Label1->setAutoFillBackground(true);
    Label1->move(kLabelLeft, kLabelTop);
    Label1->adjustSize();

    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(QuitItem, &QAction::triggered, this, [this] { QuitItemClick(); });
    // Logout, `systemctl stop` or Ctrl+C end the agent as QuitAgent does.
    connect(endSignals_, &qt::EndSignals::received, this, [this] { CarryOut(OrderAction::QuitAgent); });

    // Only the secondary button opens the menu (Qt shows the context menu
    // itself); primary clicks and double clicks are left unconnected.
    TrayIcon1->setIcon(QGuiApplication::windowIcon());
    TrayIcon1->setToolTip(kApplicationTitle);
    TrayIcon1->setContextMenu(PopupMenu1);
    TrayIcon1->show();

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    setGeometry(PrimaryScreenGeometry());
    shellViews_ = ShellViews::ForSession();
    WorkDir = exchange::CaptureWorkDir();
    // The worker's "a poll has returned" becomes a queued call on this thread.
    StartPolling([this] { QMetaObject::invokeMethod(this, [this] { PollAnswered(); }, Qt::QueuedConnection); });
    Timer1->setInterval(kPollPeriodMs);
    Timer1->start();
}

void TForm1::Timer1Timer() { PollTick(); }

void TForm1::Carry(WindowStep step) {
    switch (step) {
        case WindowStep::HidePointer:
            setCursor(Qt::BlankCursor);
            break;
        case WindowStep::ShowPointer:
            setCursor(Qt::ArrowCursor);
            break;
        case WindowStep::ShowLockNotice:
            Label1->setText(kLockNotice);
            Label1->adjustSize();
            break;
        case WindowStep::FitToPrimaryScreen:
            setGeometry(PrimaryScreenGeometry());
            break;
        case WindowStep::SizeWindowed:
            resize(kWindowedWidth, kWindowedHeight);
            break;
        case WindowStep::Show:
            show();
            // The window manager keeps nothing above a window it does not
            // manage, so every show raises it over what was raised since.
            RaiseNow(*this);
            break;
        case WindowStep::Hide:
            hide();
            break;
        case WindowStep::RemoveTrayIcon:
            TrayIcon1->hide();
            break;
        case WindowStep::Close:
            close();
            break;
        case WindowStep::KeepShellViewsClosed:
            if (shellViews_) {
                shellViews_->KeepClosed();
            }
            break;
        case WindowStep::FreeShellViews:
            if (shellViews_) {
                shellViews_->Release();
            }
            break;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window by any means ends the agent, hidden or not.
    event->accept();
    Timer1->stop();
    // However the window closes, the shell gets its views back.
    Carry(WindowStep::FreeShellViews);
    StopPolling();
    QCoreApplication::exit(0);
}

}  // namespace nivara::seat
