#pragma once

// NivaraDesk's only window on Win32: three buttons that lock, release and
// end the seats, and a hidden fourth whose click handler is the broadcast.
// As in the component library the programs were designed for, a hidden
// application window carries the application title "ニバラ制御" on the
// taskbar and owns the form. The handlers and texts are ConsoleHandlers';
// this class only shows them.
//
// Every box is modal to the form; every close, whichever window it reaches,
// runs FormOnClose; the session's end releases the seats without a box.

#include <windows.h>

#include <map>
#include <string>

#include "console.h"
#include "layout_scale.h"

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
    // The message loop, with the dialog keys (Tab between the buttons,
    // Enter and Space press the focused one).
    int Run();

protected:
    bool AskToEndSeats() override;
    void ShowErrorBox(const std::string& text) override;

private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleApplication(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddButton(int index, const ConsoleButton& layout);
    // The form's fonts, made once for each height in pixels.
    HFONT Tahoma(int pixels);

    // A box modal to the form: the form and its buttons take no input while
    // it shows. Gives the button that closed it.
    int Box(const std::string& text, const char* title, UINT type);
    void Restore();
    void Click(int index);
    // Every way of closing: FormOnClose, then the end, or the box and no end.
    void Close();
    // The session's end: "off" once, no box, the end.
    void EndSession();
    void SetDefaultButton(HWND button);

    HINSTANCE instance_;
    HWND Application = nullptr;
    HWND Form1 = nullptr;
    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Button3 = nullptr;
    HWND Button0 = nullptr;
    win32::LayoutScale scale_;
    std::map<int, HFONT> fonts_;
    HWND focused_ = nullptr;  // the button that has the focus, or had it last
    bool shown_ = false;
    bool boxShown_ = false;
    bool ending_ = false;
};

}  // namespace nivara::desk
