#pragma once

// NivaraSeat's only window on Qt: a borderless black window, hidden most of
// the time, that covers the primary screen when the seat is locked. It
// carries out what the poller decides and decides nothing itself.

#include <QWidget>

#include "poller.h"

class QCloseEvent;
class QLabel;
class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;

namespace nivara::seat {

// The application title: the tray icon's tip.
inline constexpr const char* kApplicationTitle = "ニバラ　生徒用";
inline constexpr const char* kLockNotice = "ニバラでロック中";
inline constexpr const char* kQuitItemText = "ニバラの終了";
inline constexpr int kPollPeriodMs = 500;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    TForm1();

    // The steps of one poll's action, as the timer handler carries them out.
    void CarryOut(OrderAction action);

    QLabel* Label1;
    QTimer* Timer1;
    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* QuitItem;

public slots:
    void Timer1Timer();
    void QuitItemClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
};

}  // namespace nivara::seat
