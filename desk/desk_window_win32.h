#pragma once

// NivaraDesk's only window on Win32: three buttons that lock, release and
// end the seats, and a hidden fourth whose click handler is the broadcast.
// As in the component library the programs were designed for, a hidden
// application window carries the application title "ニバラ制御" on the
// taskbar and owns the form. The handlers and texts are ConsoleHandlers';
// this class only shows them.

#include <windows.h>

#include <map>

#include "console.h"

namespace nivara::desk {

class TForm1 : public ConsoleHandlers {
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

protected:
    bool AskToEndSeats() override;
    void ShowErrorBox(const std::string& text) override;

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleForm(UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddButton(int index, const ConsoleButton& layout);
    // The form's fonts, made once for each height in pixels.
    HFONT Tahoma(int pixels);

    HINSTANCE instance_;
    HWND Application = nullptr;
    HWND Form1 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button3 = nullptr;
    HWND Button0 = nullptr;
    std::map<int, HFONT> fonts_;
};

}  // namespace nivara::desk
