#include "desk_window_win32.h"

#include <string>

#include "win32_text.h"

#include "broadcaster.h"
#include "desk_resources.h"
#include "error_text.h"
#include "file_error.h"
#include "order_file.h"

namespace nivara::desk {

namespace {

constexpr int kButton1 = 101;
constexpr int kButton2 = 102;
constexpr int kButton3 = 103;
constexpr int kButton0 = 100;
constexpr const wchar_t* kApplicationTitle = L"ニバラ制御";

HFONT Tahoma(int pixels) {
    return ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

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
    Application =
        ::CreateWindowExW(0, L"TApplication", kApplicationTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                          0, 0, 0, nullptr, nullptr, instance, this);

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
    RECT frame{0, 0, 153, 154};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    Form1 = ::CreateWindowExW(0, L"TForm1", L"ニバラ　制御プログラム", style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, Application, nullptr, instance, this);

    windowFont_ = Tahoma(11);
    largeFont_ = Tahoma(16);
    ::SendMessageW(Form1, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_), FALSE);
    // Created in tab order.
    Button1 = AddButton(kButton1, L"ニバラにする", {8, 8, 137, 25}, largeFont_, true);
    Button2 = AddButton(kButton2, L"解除", {8, 56, 137, 25}, largeFont_, true);
    Button3 = AddButton(kButton3, L"生徒機プログラムを終了", {8, 104, 137, 25}, windowFont_, true);
    Button0 = AddButton(kButton0, L"Button0", {8, 135, 33, 17}, windowFont_, false);

    // A failed first broadcast is reported; the window opens all the same.
    RunReportingFailure([this] { FormCreate(); });
}

TForm1::~TForm1() {
    if (Application != nullptr) {
        ::DestroyWindow(Application);
    }
    ::DeleteObject(windowFont_);
    ::DeleteObject(largeFont_);
}

HWND TForm1::AddButton(int id, const wchar_t* caption, RECT bounds, HFONT font, bool visible) {
    const DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | (visible ? WS_VISIBLE : 0);
    const HWND button =
        ::CreateWindowExW(0, L"BUTTON", caption, style, bounds.left, bounds.top, bounds.right, bounds.bottom, Form1,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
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

bool TForm1::RunReportingFailure(const std::function<void()>& handler) {
    std::string failure;
    try {
        handler();
        return true;
    } catch (const exchange::FileError& error) {
        failure = FailureText(error.code());
    } catch (const std::exception& error) {
        failure = error.what();
    }
    ::MessageBoxW(Application, exchange::WideFromUtf8(ErrorReportText(failure)).c_str(), kApplicationTitle,
                  MB_OK | MB_ICONSTOP);
    return false;
}

void TForm1::FormCreate() {
    PrepareOrderFolder();
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void TForm1::Button1Click() {
    OrderText = exchange::kLockWord;
    Button0Click();
}

void TForm1::Button2Click() {
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void TForm1::Button3Click() {
    const int answer = ::MessageBoxW(Form1, L"生徒機用プログラムを終了させますか？", L"確認", MB_YESNO | MB_DEFBUTTON1);
    if (answer == IDYES) {
        OrderText = exchange::kShutdownWord;
        Button0Click();
    }
}

void TForm1::FormOnClose() {
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void TForm1::Button0Click() { BroadcastOrder(); }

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
                switch (LOWORD(wParam)) {
                    case kButton1:
                        RunReportingFailure([this] { Button1Click(); });
                        break;
                    case kButton2:
                        RunReportingFailure([this] { Button2Click(); });
                        break;
                    case kButton3:
                        RunReportingFailure([this] { Button3Click(); });
                        break;
                    case kButton0:
                        RunReportingFailure([this] { Button0Click(); });
                        break;
                    default:
                        break;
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
