#include "desk_window_win32.h"

#include <string>

#include "desk_resources.h"
#include "win32_text.h"

namespace nivara::desk {

namespace {

// Control identifiers: kFirstButton + the button's place in kConsoleButtons.
constexpr int kFirstButton = 100;

std::wstring Wide(const std::string& text) { return exchange::WideFromUtf8(text); }

}  // namespace

TForm1::TForm1(HINSTANCE instance) : instance_(instance) {
    const HICON icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kDeskIcon), IMAGE_ICON, 32, 32, 0));

    WNDCLASSEXW applicationClass{};
    applicationClass.cbSize = sizeof applicationClass;
    applicationClass.lpfnWndProc = ApplicationProc;
    applicationClass.hInstance = instance;
    applicationClass.hIcon = icon;
    applicationClass.lpszClassName = L"TApplication";
    ::RegisterClassExW(&applicationClass);
    // Zero-sized but shown: it is the taskbar entry, titled with the application title.
    Application = ::CreateWindowExW(0, L"TApplication", Wide(kApplicationTitle).c_str(),
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, this);

    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = FormProc;
    formClass.hInstance = instance;
    formClass.hIcon = icon;
    formClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    formClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    formClass.lpszClassName = L"TForm1";
    ::RegisterClassExW(&formClass);

    // A resizable frame with a system menu and a minimise box, no maximise
    // box; the client area is 153 x 154 with the frame's top-left at 0, 0.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    RECT frame{0, 0, scale_(kClientWidth), scale_(kClientHeight)};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    Form1 = ::CreateWindowExW(0, L"TForm1", Wide(kFormCaption).c_str(), style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, Application, nullptr, instance, this);

    ::SendMessageW(Form1, WM_SETFONT, reinterpret_cast<WPARAM>(Tahoma(kFormFontPixels)), FALSE);
    // Created in tab order.
    Button1 = AddButton(0, kConsoleButtons[0]);
    Button2 = AddButton(1, kConsoleButtons[1]);
    Button3 = AddButton(2, kConsoleButtons[2]);
    Button0 = AddButton(3, kConsoleButtons[3]);
    focused_ = Button1;

    // A failed first broadcast is reported; the window opens all the same.
    RunReportingFailure([this] { FormCreate(); });
}

TForm1::~TForm1() {
    if (Application != nullptr) {
        ::DestroyWindow(Application);
    }
    for (const auto& [pixels, font] : fonts_) {
        ::DeleteObject(font);
    }
}

HFONT TForm1::Tahoma(int pixels) {
    HFONT& font = fonts_[pixels];
    if (font == nullptr) {
        font = scale_.MakeFont(kFontName, pixels);
    }
    return font;
}

HWND TForm1::AddButton(int index, const ConsoleButton& layout) {
    // BS_NOTIFY: the form hears when a button takes the focus, to give it
    // the default-button frame.
    const DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY | (layout.visible ? WS_VISIBLE : 0);
    const HWND button =
        ::CreateWindowExW(0, L"BUTTON", Wide(layout.caption).c_str(), style, scale_(layout.left), scale_(layout.top),
                          scale_(layout.width), scale_(layout.height), Form1,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButton + index)), instance_, nullptr);
    const int pixels = layout.fontPixels > 0 ? layout.fontPixels : kFormFontPixels;
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Tahoma(pixels)), FALSE);
    return button;
}

void TForm1::Show() {
    if (Form1 == nullptr) {
        return;  // the session ended while the first box was up
    }
    shown_ = true;
    ::ShowWindow(Application, SW_SHOWNORMAL);
    ::ShowWindow(Form1, SW_SHOWNORMAL);
    ::SetFocus(focused_);
}

int TForm1::Run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (Form1 == nullptr || !::IsDialogMessageW(Form1, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

bool TForm1::AskToEndSeats() { return Box(kQuestionText, kQuestionTitle, MB_YESNO | MB_DEFBUTTON1) == IDYES; }

void TForm1::ShowErrorBox(const std::string& text) { Box(text, kApplicationTitle, MB_OK | MB_ICONSTOP); }

int TForm1::Box(const std::string& text, const char* title, UINT type) {
    HWND owner = nullptr;
    if (shown_ && Form1 != nullptr) {
        // Owned by the form, which it disables while it shows. A box of a
        // minimised console brings the form back first: owned by a hidden
        // window it would have no place on the screen or the taskbar.
        if (!::IsWindowVisible(Form1)) {
            Restore();
        }
        owner = Form1;
    } else {
        // Before the form first shows: a box of its own on the taskbar, and
        // every window of the program disabled until it closes.
        type |= MB_TASKMODAL;
    }
    boxShown_ = true;
    const int answer = ::MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type);
    boxShown_ = false;
    return answer;
}

void TForm1::Restore() {
    if (::IsIconic(Application)) {
        ::ShowWindow(Application, SW_RESTORE);
    }
    ::ShowWindow(Form1, SW_SHOW);
    ::SetActiveWindow(Form1);
}

void TForm1::Click(int index) {
    // A click that reaches the form while a box is up (one sent to a button,
    // or queued before the box) starts nothing.
    if (boxShown_ || ending_) {
        return;
    }
    RunReportingFailure([this, click = kConsoleButtons[index].click] { (this->*click)(); });
    // After a box the focus is back on the button that had it.
    if (Form1 != nullptr && ::GetActiveWindow() == Form1) {
        ::SetFocus(focused_);
    }
}

void TForm1::Close() {
    if (Form1 == nullptr || ending_) {
        return;
    }
    if (boxShown_) {
        // The box answers first, as with any modal box.
        const HWND box = ::GetLastActivePopup(Form1);
        if (box != Form1) {
            ::SetForegroundWindow(box);
        }
        return;
    }
    // The seats are released before the console goes; when that fails the
    // close is abandoned, and closing again tries again.
    if (RunReportingFailure([this] { FormOnClose(); }) && Form1 != nullptr) {
        ::DestroyWindow(Form1);
    }
}

void TForm1::EndSession() {
    if (Form1 == nullptr || ending_) {
        return;  // both windows hear of the end: one broadcast
    }
    ending_ = true;
    // Nobody could answer a box now, and a box would hold up the logoff:
    // a failure goes to the debugger's output only.
    const std::string failure = CloseWithoutBox();
    if (!failure.empty()) {
        ::OutputDebugStringW((Wide(kApplicationTitle) + L": " + Wide(failure) + L"\n").c_str());
    }
    ::DestroyWindow(Form1);  // a box still up goes with it
}

void TForm1::SetDefaultButton(HWND button) {
    focused_ = button;
    for (const HWND each : {Button1, Button2, Button3}) {
        ::SendMessageW(each, BM_SETSTYLE, each == button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

LRESULT CALLBACK TForm1::ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->HandleApplication(window, message, wParam, lParam)
                           : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::HandleApplication(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        Application = nullptr;
    }
    if (Form1 == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    switch (message) {
        case WM_ACTIVATE:
            // The taskbar entry activates the form.
            if (LOWORD(wParam) != WA_INACTIVE && ::IsWindowVisible(Form1)) {
                ::SetActiveWindow(Form1);
            }
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_RESTORE) {
                ::DefWindowProcW(window, message, wParam, lParam);
                Restore();
                return 0;
            }
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                Close();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The taskbar's "Close window", and tools that close programs.
            Close();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;  // never holds up the logoff
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                EndSession();
            }
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->Form1 = window;
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages after WM_DESTROY (WM_NCDESTROY at least) find Form1 cleared.
    return form != nullptr && form->Form1 == window ? form->HandleForm(window, message, wParam, lParam)
                                                    : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::HandleForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int index = LOWORD(wParam) - kFirstButton;
            if (index >= 0 && index < static_cast<int>(kConsoleButtons.size())) {
                if (HIWORD(wParam) == BN_CLICKED) {
                    Click(index);
                } else if (HIWORD(wParam) == BN_SETFOCUS) {
                    SetDefaultButton(reinterpret_cast<HWND>(lParam));
                }
            }
            return 0;
        }
        case DM_GETDEFID:
            // Enter presses the focused button, which is the default one.
            return MAKELRESULT(::GetDlgCtrlID(focused_), DC_HASDEFID);
        case WM_SETFOCUS:
            // The focus belongs on a button: the one that had it last.
            ::SetFocus(focused_);
            return 0;
        case WM_SYSCOMMAND:
            // Minimising the form minimises the application, as its taskbar entry.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                ::ShowWindow(window, SW_HIDE);
                ::ShowWindow(Application, SW_MINIMIZE);
                return 0;
            }
            return ::DefWindowProcW(window, message, wParam, lParam);
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                EndSession();
            }
            return 0;
        case WM_DESTROY:
            Form1 = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace nivara::desk
