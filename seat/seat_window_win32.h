#pragma once

// NivaraSeat's only window on Win32: a borderless black stay-on-top window,
// hidden most of the time, that covers the primary screen when the seat is
// locked, and the tray icon whose menu ends the agent. It carries out what
// the poller decides, through AgentHandlers' steps, and decides nothing
// itself.

#include <windows.h>

#include "agent.h"
#include "layout_scale.h"

namespace nivara::seat {

class TForm1 : public AgentHandlers {
public:
    // Creates the window (hidden) and the tray icon, and runs FormCreate.
    explicit TForm1(HINSTANCE instance);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Timer1Timer();

protected:
    void Carry(WindowStep step) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FormCreate();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ShowPopupMenu();
    void SetLabelText(const char* text);
    void SetPointerHidden(bool hidden);
    void Resize(int width, int height);

    HINSTANCE instance_;
    HWND Form1 = nullptr;
    HWND Label1 = nullptr;
    HMENU PopupMenu1 = nullptr;
    HFONT font_ = nullptr;
    HBRUSH labelBrush_ = nullptr;
    HICON icon_ = nullptr;
    UINT taskbarCreated_ = 0;
    win32::LayoutScale scale_;
    bool pointerHidden_ = false;
    bool trayIconShown_ = false;
    // The window changed its size since it last took the topmost place.
    bool resized_ = false;
};

}  // namespace nivara::seat
