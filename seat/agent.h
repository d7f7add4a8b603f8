#pragma once

// What NivaraSeat's window does, whatever draws it: the steps that carry out
// one poll's action, the quit from the tray menu, and every text and size
// the window and its tray icon show. The Qt and the Win32 window derive from
// AgentHandlers and supply the primitive steps; they decide nothing.

#include <memory>
#include <vector>

#include "poll_worker.h"
#include "poller.h"

namespace nivara::seat {

// The application title: the tray icon's tip.
inline constexpr const char* kApplicationTitle = "ニバラ　生徒用";
inline constexpr const char* kWindowText = "Form1";
inline constexpr const char* kFirstLabelText = "Label1";
inline constexpr const char* kLockNotice = "ニバラでロック中";
inline constexpr const char* kQuitItemText = "ニバラの終了";
inline constexpr int kPollPeriodMs = 500;
inline constexpr int kWindowedWidth = 800;
inline constexpr int kWindowedHeight = 500;
// Label1: at 8, 8, grey, in the window's 11-pixel Tahoma, sized to its text.
inline constexpr int kLabelLeft = 8;
inline constexpr int kLabelTop = 8;
inline constexpr int kLabelGrey = 128;  // red, green and blue alike
inline constexpr const char* kFontName = "Tahoma";
inline constexpr int kFontPixels = 11;

// The primitive steps that every window layer carries out its own way.
enum class WindowStep {
    HidePointer,         // no pointer over the window, over the label too
    ShowPointer,         // the ordinary pointer
    ShowLockNotice,      // Label1 := kLockNotice, sized to fit it
    FitToPrimaryScreen,  // the primary screen's size
    SizeWindowed,        // kWindowedWidth x kWindowedHeight
    Show,                // above ordinary windows, the focus left where it is
    Hide,
    RemoveTrayIcon,
    Close,  // which ends the agent
    // The desktop shell's own full-screen views (an overview showing every
    // window) would hide the lock: kept closed while it shows, and the shell
    // left as it was once it is gone. A no-op where no shell offers a way.
    KeepShellViewsClosed,
    FreeShellViews,
};

// The steps of one poll's action, in the order they are carried out.
const std::vector<WindowStep>& StepsFor(OrderAction action);

class AgentHandlers {
public:
    virtual ~AgentHandlers() = default;

    // Carries out one poll's action, its steps in order.
    void CarryOut(OrderAction action);
    // The tray menu's "ニバラの終了": removes the icon and closes the window.
    void QuitItemClick();

protected:
    virtual void Carry(WindowStep step) = 0;

    // The polls, on a worker (poll_worker.h). The window layer starts them
    // once its window exists, with `answered` handing the worker's news on
    // to the window's thread, where it calls PollAnswered(); it calls
    // PollTick() at every tick of its timer, and StopPolling() before its
    // window goes (a poll that returns later has nothing left to show).
    void StartPolling(PollWorker::Answered answered);
    void PollTick();
    void PollAnswered();
    void StopPolling();

private:
    std::unique_ptr<PollWorker> pollWorker_;
};

}  // namespace nivara::seat
