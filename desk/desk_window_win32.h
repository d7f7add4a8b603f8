#pragma once

// NivaraDesk's only window on Win32: three buttons that lock, release and
// end the seats, and a hidden fourth whose click handler is the broadcast.
// As in the component library the programs were designed for, a hidden
// application window carries the application title "ニバラ制御" on the
// taskbar and owns the form.

#include <windows.h>

#include <functional>

namespace nivara::desk {

class TForm1 {
public:
    // Creates the application window and the form (hidden), and runs
    // FormCreate, reporting its failure.
    explicit TForm1(HINSTANCE instance);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show();
    // The message loop, with the dialog keys (Tab between the buttons).
    int Run();

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormOnClose();
    void Button0Click();

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleForm(UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddButton(int id, const wchar_t* caption, RECT bounds, HFONT font, bool visible);
    // The application's standard error report: false when `handler` failed.
    bool RunReportingFailure(const std::function<void()>& handler);

    HINSTANCE instance_;
    HWND Application = nullptr;
    HWND Form1 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button3 = nullptr;
    HWND Button0 = nullptr;
    HFONT windowFont_ = nullptr;
    HFONT largeFont_ = nullptr;
};

}  // namespace nivara::desk
