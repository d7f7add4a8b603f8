#pragma once

// NivaraDesk's only window on Qt: three buttons that lock, release and end
// the seats, and a hidden fourth whose click handler is the broadcast. The
// handlers and texts are ConsoleHandlers'; this class only shows them.

#include <QWidget>

#include "console.h"

class QCloseEvent;
class QPushButton;

namespace nivara::desk {

class TForm1 : public QWidget, public ConsoleHandlers {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate, reporting its failure; the
    // window is shown by the caller.
    TForm1();

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button0;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool AskToEndSeats() override;
    void ShowErrorBox(const std::string& text) override;

private:
    QPushButton* AddButton(const ConsoleButton& layout);
};

}  // namespace nivara::desk
