#include "desk_window_win32.h"

#include <string>

#include "desk_resources.h"
#include "win32_text.h"

namespace nivara::desk {

namespace {

// Control identifiers: kFirstButton + the button's place in kConsoleButtons.
constexpr int kFirstButton = 100;

std::wstring Wide(const char* text) { return exchange::WideFromUtf8(text); }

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
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    Form1 = ::CreateWindowExW(0, L"TForm1", Wide(kFormCaption).c_str(), style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, Application, nullptr, instance, this);

    ::SendMessageW(Form1, WM_SETFONT, reinterpret_cast<WPARAM>(Tahoma(kFormFontPixels)), FALSE);
    // Created in tab order.
    Button1 = AddButton(0, kConsoleButtons[0]);
    Button2 = AddButton(1, kConsoleButtons[1]);
    Button3 = AddButton(2, kConsoleButtons[2]);
    Button0 = AddButton(3, kConsoleButtons[3]);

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
        font = ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide(kFontName).c_str());
    }
    return font;
}

HWND TForm1::AddButton(int index, const ConsoleButton& layout) {
    const DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | (layout.visible ? WS_VISIBLE : 0);
    const HWND button = ::CreateWindowExW(
        0, L"BUTTON", Wide(layout.caption).c_str(), style, layout.left, layout.top, layout.width, layout.height, Form1,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButton + index)), instance_, nullptr);
    const int pixels = layout.fontPixels > 0 ? layout.fontPixels : kFormFontPixels;
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Tahoma(pixels)), FALSE);
    return button;
}

void TForm1::Show() {
    ::ShowWindow(Application, SW_SHOWNORMAL);
    ::ShowWindow(Form1, SW_SHOWNORMAL);
    ::SetFocus(Button1);
}

int TForm1::Run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageW(Form1, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

bool TForm1::AskToEndSeats() {
    return ::MessageBoxW(Form1, Wide(kQuestionText).c_str(), Wide(kQuestionTitle).c_str(), MB_YESNO | MB_DEFBUTTON1) ==
           IDYES;
}

void TForm1::ShowErrorBox(const std::string& text) {
    ::MessageBoxW(Application, exchange::WideFromUtf8(text).c_str(), Wide(kApplicationTitle).c_str(),
                  MB_OK | MB_ICONSTOP);
}

LRESULT CALLBACK TForm1::ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form != nullptr && form->Form1 != nullptr) {
        switch (message) {
            case WM_ACTIVATE:
                // The taskbar entry activates the form.
                if (LOWORD(wParam) != WA_INACTIVE && ::IsWindowVisible(form->Form1)) {
                    ::SetActiveWindow(form->Form1);
                }
                return 0;
            case WM_SYSCOMMAND:
                if ((wParam & 0xFFF0) == SC_RESTORE) {
                    ::DefWindowProcW(window, message, wParam, lParam);
                    ::ShowWindow(form->Form1, SW_SHOW);
                    ::SetActiveWindow(form->Form1);
                    return 0;
                }
                if ((wParam & 0xFFF0) == SC_CLOSE) {
                    ::SendMessageW(form->Form1, WM_CLOSE, 0, 0);
                    return 0;
                }
                break;
            default:
                break;
        }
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
    return form != nullptr ? form->HandleForm(message, wParam, lParam)
                           : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::HandleForm(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                const int index = LOWORD(wParam) - kFirstButton;
                if (index >= 0 && index < static_cast<int>(kConsoleButtons.size())) {
                    RunReportingFailure([this, click = kConsoleButtons[index].click] { (this->*click)(); });
                }
            }
            return 0;
        case WM_SYSCOMMAND:
            // Minimising the form minimises the application, as its taskbar entry.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                ::ShowWindow(Form1, SW_HIDE);
                ::ShowWindow(Application, SW_MINIMIZE);
                return 0;
            }
            return ::DefWindowProcW(Form1, message, wParam, lParam);
        case WM_CLOSE:
            // The seats are released before the console goes; when that
            // fails the close is abandoned, and closing again tries again.
            if (RunReportingFailure([this] { FormOnClose(); })) {
                ::DestroyWindow(Form1);
            }
            return 0;
        case WM_DESTROY:
            Form1 = nullptr;
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(Form1, message, wParam, lParam);
    }
}

}  // namespace nivara::desk
