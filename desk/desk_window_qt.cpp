#include "desk_window_qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "broadcaster.h"
#include "error_text.h"
#include "file_error.h"
#include "order_file.h"

namespace nivara::desk {

namespace {

QFont Tahoma(int pixels) {
    QFont font("Tahoma");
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

void ShowErrorBox(const std::string& failureText) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(ErrorReportText(failureText)),
                    QMessageBox::Ok);
    box.setObjectName("ErrorBox");
    LabelInJapanese(box);
    box.exec();
}

}  // namespace

bool RunReportingFailure(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const exchange::FileError& error) {
        ShowErrorBox(FailureText(error.code()));
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
    return false;
}

TForm1::TForm1()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Button1(AddButton("Button1", "ニバラにする", {8, 8, 137, 25}, 16)),
      Button2(AddButton("Button2", "解除", {8, 56, 137, 25}, 16)),
      Button3(AddButton("Button3", "生徒機プログラムを終了", {8, 104, 137, 25}, 11)),
      Button0(AddButton("Button0", "Button0", {8, 135, 33, 17}, 0)) {
    setObjectName("Form1");
    setWindowTitle("ニバラ　制御プログラム");
    setFont(Tahoma(11));
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    move(0, 0);
    resize(153, 154);

    Button0->hide();  // never shown: neither mouse nor keyboard reaches it
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button0);
    Connect(Button1, &TForm1::Button1Click);
    Connect(Button2, &TForm1::Button2Click);
    Connect(Button3, &TForm1::Button3Click);
    Connect(Button0, &TForm1::Button0Click);

    // A failed first broadcast is reported; the window opens all the same.
    RunReportingFailure([this] { FormCreate(); });
}

QPushButton* TForm1::AddButton(const char* name, const QString& caption, QRect geometry, int fontPixels) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    if (fontPixels > 0) {
        button->setFont(Tahoma(fontPixels));
    }
    return button;
}

void TForm1::Connect(QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunReportingFailure([this, handler] { (this->*handler)(); }); });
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
    if (AskToEndSeats()) {
        OrderText = exchange::kShutdownWord;
        Button0Click();
    }
}

void TForm1::FormOnClose() {
    OrderText = exchange::kReleaseWord;
    Button0Click();
}

void TForm1::Button0Click() { BroadcastOrder(); }

bool TForm1::AskToEndSeats() {
    QMessageBox question(QMessageBox::NoIcon, "確認", "生徒機用プログラムを終了させますか？",
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName("QuestionBox");
    question.setDefaultButton(QMessageBox::Yes);
    LabelInJapanese(question);
    return question.exec() == QMessageBox::Yes;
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
