#include "seat_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "order_file.h"

namespace nivara::seat {

namespace {

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(800, 600);
}

}  // namespace

TForm1::TForm1()
    // No frame, above ordinary windows, and no taskbar entry: on X11 the
    // window bypasses the window manager, so no taskbar or pager lists it and
    // no panel strut moves it off the screen's corner.
    : QWidget(nullptr, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      Label1(new QLabel("Label1", this)),
      Timer1(new QTimer(this)),
      TrayIcon1(new QSystemTrayIcon(this)),
      PopupMenu1(new QMenu(this)),
      QuitItem(PopupMenu1->addAction(kQuitItemText)) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);

    Label1->setObjectName("Label1");
    QPalette grey = Label1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    Label1->setPalette(grey);
    Label1->setAutoFillBackground(true);
    Label1->move(8, 8);
    Label1->adjustSize();

    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(QuitItem, &QAction::triggered, this, &TForm1::QuitItemClick);

    // Only the secondary button opens the menu (Qt shows the context menu
    // itself); primary clicks and double clicks are left unconnected.
    TrayIcon1->setIcon(QGuiApplication::windowIcon());
    TrayIcon1->setToolTip(kApplicationTitle);
    TrayIcon1->setContextMenu(PopupMenu1);
    TrayIcon1->show();

    FormCreate();
}

void TForm1::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    move(screen != nullptr ? screen->geometry().topLeft() : QPoint(0, 0));
    resize(PrimaryScreenSize());
    WorkDir = exchange::CaptureWorkDir();
    Timer1->setInterval(kPollPeriodMs);
    Timer1->start();
}

void TForm1::Timer1Timer() { CarryOut(PollOrder()); }

void TForm1::CarryOut(OrderAction action) {
    switch (action) {
        case OrderAction::ShowLocked:
            setCursor(Qt::BlankCursor);
            Label1->setText(kLockNotice);
            Label1->adjustSize();
            resize(PrimaryScreenSize());
            show();
            // The window manager keeps nothing above a window it does not
            // manage, so every show raises it over what was raised since.
            raise();
            break;
        case OrderAction::ShowWindowed:
            setCursor(Qt::ArrowCursor);
            resize(800, 500);
            show();
            raise();
            break;
        case OrderAction::HideWindow:
            setCursor(Qt::ArrowCursor);
            hide();
            break;
        case OrderAction::QuitAgent:
            TrayIcon1->hide();
            close();
            break;
    }
}

void TForm1::QuitItemClick() {
    TrayIcon1->hide();
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the window by any means ends the agent, hidden or not.
    event->accept();
    Timer1->stop();
    QCoreApplication::exit(0);
}

}  // namespace nivara::seat
