#include "desk_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace nivara::desk {

namespace {

QFont Tahoma(int pixels) {
    QFont font(kFontName);
    font.setPixelSize(pixels);
    return font;
}

// Qt's boxes speak the desktop's language; this console speaks Japanese
// wherever it runs, as a Japanese Windows desktop labels these buttons.
void LabelInJapanese(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const char*> labels[] = {
        {QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}, {QMessageBox::Ok, "OK"}};
    for (const auto& [button, text] : labels) {
        if (QAbstractButton* shown = box.button(button)) {
            shown->setText(text);
            shown->setIcon(QIcon());  // Windows' boxes show no button icons
        }
    }
}

}  // namespace

TForm1::TForm1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Button1(AddButton(kConsoleButtons[0])),
      Button2(AddButton(kConsoleButtons[1])),
      Button3(AddButton(kConsoleButtons[2])),
      Button0(AddButton(kConsoleButtons[3])) {
    setObjectName("Form1");
    setWindowTitle(kFormCaption);
    setFont(Tahoma(kFormFontPixels));
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    move(0, 0);
    resize(kClientWidth, kClientHeight);

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button0);

    // A failed first broadcast is reported; the window opens all the same.
    RunReportingFailure([this] { FormCreate(); });
}

QPushButton* TForm1::AddButton(const ConsoleButton& layout) {
    auto* button = new QPushButton(layout.caption, this);
    button->setObjectName(layout.name);
    button->setGeometry(layout.left, layout.top, layout.width, layout.height);
    if (layout.fontPixels > 0) {
        button->setFont(Tahoma(layout.fontPixels));
    }
    button->setVisible(layout.visible);
    connect(button, &QPushButton::clicked, this,
            [this, click = layout.click] { RunReportingFailure([this, click] { (this->*click)(); }); });
    return button;
}

bool TForm1::AskToEndSeats() {
    QMessageBox question(QMessageBox::NoIcon, kQuestionTitle, kQuestionText, QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName("QuestionBox");
    question.setDefaultButton(QMessageBox::Yes);
    LabelInJapanese(question);
    return question.exec() == QMessageBox::Yes;
}

void TForm1::ShowErrorBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("ErrorBox");
    LabelInJapanese(box);
    box.exec();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The seats are released before the console goes; when that fails the
    // close is abandoned, and closing again tries again.
    if (RunReportingFailure([this] { FormOnClose(); })) {
        event->accept();
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

}  // namespace nivara::desk
