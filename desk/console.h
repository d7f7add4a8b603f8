#pragma once

// What NivaraDesk's window does, whatever draws it: the handlers of its
// buttons, its creation and its closing, the report of a failed broadcast,
// and every text and place the window shows. The Qt and the Win32 window
// derive from ConsoleHandlers, create their controls from kConsoleButtons
// and wire the platform's events to the handlers; they decide nothing.

#include <array>
#include <functional>
#include <string>

namespace nivara::desk {

// The application title: it names the taskbar entry and the error boxes.
inline constexpr const char* kApplicationTitle = "ニバラ制御";
inline constexpr const char* kFormCaption = "ニバラ　制御プログラム";
inline constexpr const char* kQuestionTitle = "確認";
inline constexpr const char* kQuestionText = "生徒機用プログラムを終了させますか？";

// The form: a 153 x 154 client area at the screen's top-left corner, laid
// out for 96 dots per inch in Tahoma.
inline constexpr int kClientWidth = 153;
inline constexpr int kClientHeight = 154;
inline constexpr const char* kFontName = "Tahoma";
inline constexpr int kFormFontPixels = 11;

class ConsoleHandlers;

// One button of the form, in tab order.
struct ConsoleButton {
    const char* name;
    const char* caption;
    int left;
    int top;
    int width;
    int height;
    int fontPixels;  // 0: the form's font
    bool visible;
    void (ConsoleHandlers::*click)();
};

// Button1 ... Button3, then the hidden Button0 whose click is the broadcast.
extern const std::array<ConsoleButton, 4> kConsoleButtons;

class ConsoleHandlers {
public:
    virtual ~ConsoleHandlers() = default;

    // The handlers. A failed broadcast leaves them as exchange::FileError;
    // RunReportingFailure turns it into the error box.
    void FormCreate();    // data folder, then "off"
    void Button1Click();  // "on"
    void Button2Click();  // "off"
    void Button3Click();  // after a Yes to the question, "shutdown"
    void FormOnClose();   // "off"
    void Button0Click();  // the broadcast of OrderText

    // The application's standard error report: runs `handler`; when it
    // fails, shows the failure's text in the error box and returns false.
    // No exception leaves it.
    bool RunReportingFailure(const std::function<void()>& handler);

    // The close that cannot wait for a person (the session's end, a
    // signal): runs FormOnClose and shows no box. Gives the failure's report
    // text, or the empty text when the seats were released.
    std::string CloseWithoutBox();

protected:
    // The modal question kQuestionText, titled kQuestionTitle, Yes and No,
    // Yes the default, no icon; true on Yes.
    virtual bool AskToEndSeats() = 0;
    // The modal error box titled kApplicationTitle with the stop icon and
    // one OK button, showing `text` (UTF-8) as it stands.
    virtual void ShowErrorBox(const std::string& text) = 0;
};

// The error report's text for whatever a handler threw: the file layer's
// text for its code with the full stop rule applied.
std::string FailureReportText(const std::exception& failure);

}  // namespace nivara::desk
