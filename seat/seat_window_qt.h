#pragma once

// NivaraSeat's only window on Qt: a borderless black window, hidden most of
// the time, that covers the primary screen when the seat is locked. It
// carries out what the poller decides, through AgentHandlers' steps, and
// decides nothing itself.

#include <QWidget>

#include <memory>

#include "agent.h"

class QCloseEvent;
class QLabel;
class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;

namespace nivara::qt {
class EndSignals;
}

namespace nivara::seat {

class ShellViews;

// AgentHandlers after QWidget: its poll worker goes before the widgets.
class TForm1 : public QWidget, public AgentHandlers {
    Q_OBJECT

public:
    TForm1();
    ~TForm1() override;

    QLabel* Label1;
    QTimer* Timer1;
    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* QuitItem;

public slots:
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void Carry(WindowStep step) override;

private:
    void FormCreate();

    qt::EndSignals* endSignals_;
    std::unique_ptr<ShellViews> shellViews_;  // none outside GNOME Shell and KDE Plasma
};

}  // namespace nivara::seat
