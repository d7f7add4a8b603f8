#include "seat_window_win32.h"

#include <shellapi.h>

#include <cwchar>

#include "order_file.h"
#include "seat_resources.h"
#include "win32_text.h"

namespace nivara::seat {

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kPollAnswered = WM_APP + 2;
constexpr UINT kTrayIconId = 1;
constexpr UINT kQuitItem = 100;
constexpr COLORREF kLabelColour = RGB(kLabelGrey, kLabelGrey, kLabelGrey);

std::wstring Wide(const char* text) { return exchange::WideFromUtf8(text); }

}  // namespace

TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
    icon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kSeatIcon), IMAGE_ICON, 16, 16, 0));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon_;
    windowClass.hIconSm = icon_;
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"TForm1";
    ::RegisterClassExW(&windowClass);

    // The label is laid out for 96 dots per inch and scaled; the window's
    // sizes are the screen's own pixels.
    font_ = scale_.MakeFont(kFontName, kFontPixels);
    labelBrush_ = ::CreateSolidBrush(kLabelColour);
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");

    // A tool window has no taskbar entry; topmost keeps it above every
    // window that is not topmost itself.
    Form1 = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TForm1", Wide(kWindowText).c_str(), WS_POPUP, 0, 0,
                              ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                              instance, this);
    Label1 = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, scale_(kLabelLeft),
                               scale_(kLabelTop), 0, 0, Form1, nullptr, instance, nullptr);
    ::SendMessageW(Label1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetLabelText(kFirstLabelText);

    PopupMenu1 = ::CreatePopupMenu();
    ::AppendMenuW(PopupMenu1, MF_STRING, kQuitItem, Wide(kQuitItemText).c_str());
    AddTrayIcon();
    FormCreate();
}

TForm1::~TForm1() {
    StopPolling();
    RemoveTrayIcon();
    if (Form1 != nullptr) {
        ::DestroyWindow(Form1);
    }
    ::DestroyMenu(PopupMenu1);
    ::DeleteObject(font_);
    ::DeleteObject(labelBrush_);
}

void TForm1::FormCreate() {
    ::SetWindowPos(Form1, nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    WorkDir = exchange::CaptureWorkDir();
    // The worker's "a poll has returned" becomes a message to this window.
    const HWND window = Form1;
    StartPolling([window] { ::PostMessageW(window, kPollAnswered, 0, 0); });
    ::SetTimer(Form1, kTimer1, kPollPeriodMs, nullptr);
}

void TForm1::Timer1Timer() { PollTick(); }

void TForm1::SetLabelText(const char* text) {
    const std::wstring wide = Wide(text);
    ::SetWindowTextW(Label1, wide.c_str());
    // Sized to fit its text, as an auto-sized label.
    HDC context = ::GetDC(Label1);
    const HGDIOBJ previous = ::SelectObject(context, font_);
    SIZE extent{};
    ::GetTextExtentPoint32W(context, wide.c_str(), static_cast<int>(wide.size()), &extent);
    ::SelectObject(context, previous);
    ::ReleaseDC(Label1, context);
    ::SetWindowPos(Label1, nullptr, scale_(kLabelLeft), scale_(kLabelTop), extent.cx, extent.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Resize(int width, int height) {
    RECT now{};
    ::GetWindowRect(Form1, &now);
    if (now.right - now.left != width || now.bottom - now.top != height) {
        ::SetWindowPos(Form1, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        resized_ = true;
    }
}

void TForm1::SetPointerHidden(bool hidden) {
    pointerHidden_ = hidden;
    // Takes effect at once when the pointer is over the window already.
    POINT at{};
    ::GetCursorPos(&at);
    const HWND under = ::WindowFromPoint(at);
    if (under == Form1 || under == Label1) {
        ::SetCursor(hidden ? nullptr : ::LoadCursorW(nullptr, IDC_ARROW));
    }
}

void TForm1::Carry(WindowStep step) {
    switch (step) {
        case WindowStep::HidePointer:
            SetPointerHidden(true);
            break;
        case WindowStep::ShowPointer:
            SetPointerHidden(false);
            break;
        case WindowStep::ShowLockNotice:
            SetLabelText(kLockNotice);
            break;
        case WindowStep::FitToPrimaryScreen:
            Resize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
            break;
        case WindowStep::SizeWindowed:
            Resize(kWindowedWidth, kWindowedHeight);
            break;
        case WindowStep::Show:
            // The topmost place is taken when the window shows or changes
            // size, not at every poll: a stay-on-top window opened over the
            // lock stays over it. The focus stays where the student has it.
            if (!::IsWindowVisible(Form1) || resized_) {
                ::SetWindowPos(Form1, HWND_TOPMOST, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                resized_ = false;
            }
            break;
        case WindowStep::Hide:
            ::ShowWindow(Form1, SW_HIDE);
            break;
        case WindowStep::RemoveTrayIcon:
            RemoveTrayIcon();
            break;
        case WindowStep::Close:
            ::DestroyWindow(Form1);
            break;
        case WindowStep::KeepShellViewsClosed:
        case WindowStep::FreeShellViews:
            // Windows draws its Start menu, Task View and Alt+Tab in bands
            // above every stay-on-top window, and no program may close them
            // without a keyboard hook; the administrators' policies turn them
            // off instead (docs/desktops.md).
            break;
    }
}

void TForm1::AddTrayIcon() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = Form1;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon_;
    std::wcsncpy(data.szTip, Wide(kApplicationTitle).c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
    trayIconShown_ = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TForm1::RemoveTrayIcon() {
    if (!trayIconShown_) {
        return;
    }
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = Form1;
    data.uID = kTrayIconId;
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    trayIconShown_ = false;
}

void TForm1::ShowPopupMenu() {
    POINT at{};
    ::GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only if this window is
    // in the foreground, and the message after it lets it close properly.
    ::SetForegroundWindow(Form1);
    ::TrackPopupMenu(PopupMenu1, TPM_RIGHTBUTTON, at.x, at.y, 0, Form1, nullptr);
    ::PostMessageW(Form1, WM_NULL, 0, 0);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->Form1 = window;
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages after WM_DESTROY (WM_NCDESTROY at least) find Form1 cleared.
    return form != nullptr && form->Form1 == window ? form->Handle(window, message, wParam, lParam)
                                                    : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        AddTrayIcon();  // the shell restarted and forgot the icon
        return 0;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimer1) {
                Timer1Timer();
            }
            return 0;
        case kPollAnswered:
            PollAnswered();
            return 0;
        case kTrayMessage:
            // Only the secondary button opens the menu.
            if (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU) {
                ShowPopupMenu();
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kQuitItem) {
                QuitItemClick();
            }
            return 0;
        case WM_SETCURSOR:
            // Over the window and the label alike: the label asks its parent first.
            ::SetCursor(pointerHidden_ ? nullptr : ::LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        case WM_CTLCOLORSTATIC: {
            const HDC context = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(context, kLabelColour);
            ::SetTextColor(context, ::GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(labelBrush_);
        }
        case WM_MOUSEACTIVATE:
            // A click on the black window leaves the focus where it was.
            return MA_NOACTIVATE;
        case WM_CLOSE:
            QuitItemClick();  // the same two steps
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            // The session ends: the agent ends with it, quietly.
            if (wParam != FALSE) {
                QuitItemClick();
            }
            return 0;
        case WM_DESTROY:
            ::KillTimer(window, kTimer1);
            StopPolling();
            Form1 = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace nivara::seat
