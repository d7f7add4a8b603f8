// A small Windows program for the end-to-end tests under Wine: it looks at
// the console's windows from outside, sends them what the desktop sends
// (closes, clicks), and opens the windows a student's desktop would have.
// Its arguments and answers are ASCII, whatever the locale.
//
//   window_probe state                  enabled=1 focus=Button2 default=Button2 boxes=0
//   window_probe click N                posts a click to ButtonN of the console
//   window_probe post application|form close|sc-close
//   window_probe window TITLE normal|topmost   opens a window; prints ready; ends when closed

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr int kFirstButton = 100;  // the console's first control identifier

HWND Form() { return ::FindWindowW(L"TForm1", L"\u30cb\u30d0\u30e9\u3000\u5236\u5fa1\u30d7\u30ed\u30b0\u30e9\u30e0"); }
HWND Application() { return ::FindWindowW(L"TApplication", nullptr); }

std::string ButtonName(HWND control) {
    const int id = ::GetDlgCtrlID(control);
    if (control == nullptr || id < kFirstButton || id > kFirstButton + 3) {
        return "none";
    }
    return "Button" + std::to_string((id - kFirstButton + 1) % 4);
}

struct BoxCount {
    HWND owner;
    int boxes;
};

BOOL CALLBACK CountOwned(HWND window, LPARAM data) {
    auto* count = reinterpret_cast<BoxCount*>(data);
    if (::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == count->owner) {
        ++count->boxes;
    }
    return TRUE;
}

int State() {
    const HWND form = Form();
    if (form == nullptr) {
        std::puts("no form");
        return 1;
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &thread);
    HWND byDefault = nullptr;
    for (HWND child = ::GetWindow(form, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            byDefault = child;
        }
    }
    BoxCount count{form, 0};
    ::EnumWindows(CountOwned, reinterpret_cast<LPARAM>(&count));
    std::printf("enabled=%d focus=%s default=%s boxes=%d\n", ::IsWindowEnabled(form) ? 1 : 0,
                ButtonName(thread.hwndFocus).c_str(), ButtonName(byDefault).c_str(), count.boxes);
    return 0;
}

int Click(int number) {
    const HWND button = ::GetDlgItem(Form(), kFirstButton + number - 1);
    return button != nullptr && ::PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
}

int Post(const std::wstring& target, const std::wstring& what) {
    const HWND window = target == L"form" ? Form() : Application();
    if (window == nullptr) {
        return 1;
    }
    // Posted, as the taskbar does: a box that the close opens must not hold the probe.
    const BOOL posted =
        what == L"close" ? ::PostMessageW(window, WM_CLOSE, 0, 0) : ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return posted ? 0 : 1;
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every loss of the activation is told, with the title of the window
    // that took it: the tests watch for it.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        wchar_t taker[128] = L"";
        if (lParam != 0) {
            ::GetWindowTextW(reinterpret_cast<HWND>(lParam), taker, static_cast<int>(std::size(taker)));
        }
        std::printf("inactive %ls\n", taker);
        std::fflush(stdout);
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// A captioned window at 100, 100 (red, stay-on-top) or 500, 300 (green).
int Window(const std::wstring& title, bool topmost) {
    WNDCLASSW probeClass{};
    probeClass.lpfnWndProc = ProbeProc;
    probeClass.hInstance = ::GetModuleHandleW(nullptr);
    probeClass.hbrBackground = ::CreateSolidBrush(topmost ? RGB(255, 0, 0) : RGB(0, 255, 0));
    probeClass.lpszClassName = L"NivaraProbe";
    ::RegisterClassW(&probeClass);
    const HWND window = ::CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"NivaraProbe", title.c_str(),
                                          WS_OVERLAPPEDWINDOW, topmost ? 100 : 500, topmost ? 100 : 300, 300, 200,
                                          nullptr, nullptr, probeClass.hInstance, nullptr);
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"state") {
        return State();
    }
    if (command == L"click" && argc > 2) {
        return Click(std::wcstol(argv[2], nullptr, 10));
    }
    if (command == L"post" && argc > 3) {
        return Post(argv[2], argv[3]);
    }
    if (command == L"window" && argc > 3) {
        return Window(argv[2], std::wstring(argv[3]) == L"topmost");
    }
    std::fputs(
        "usage: window_probe state | click N | post application|form close|sc-close | "
        "window TITLE normal|topmost\n",
        stderr);
    return 2;
}
