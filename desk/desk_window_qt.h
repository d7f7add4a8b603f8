#pragma once

// NivaraDesk's only window on Qt: three buttons that lock, release and end
// the seats, and a hidden fourth whose click handler is the broadcast.

#include <QWidget>

#include <functional>

class QCloseEvent;
class QPushButton;

namespace nivara::desk {

// The application title: it names the error boxes.
inline constexpr const char* kApplicationTitle = "ニバラ制御";

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate, reporting its failure; the
    // window is shown by the caller.
    TForm1();

    // The handlers. A failed broadcast leaves them as exchange::FileError;
    // the button connections and the close handling report it.
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormOnClose();
    void Button0Click();

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* AddButton(const char* name, const QString& caption, QRect geometry, int fontPixels);
    void Connect(QPushButton* button, void (TForm1::*handler)());
    bool AskToEndSeats();
};

// The application's standard error report: runs `handler`; when it fails,
// shows the failure in the modal error box and returns false. No exception
// leaves it.
bool RunReportingFailure(const std::function<void()>& handler);

}  // namespace nivara::desk
