/*
 * Drives the real window in a temporary work folder and checks the order files, the word in
 * OrderText and the message boxes a user would see. A click on a button does not return while a
 * modal box is up, so a BoxAnswerer must be created before the step that opens the box; its timer
 * fires inside the box's own event loop. Tests that end the console queue the close or the signal
 * first and then enter the event loop, whose exit code is the result.
 */
#include "desk_window_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <optional>

#include "broadcaster.h"
#include "file_layer.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::desk {
namespace {

using testing::TempWorkDir;

// What a modal message box showed, as the person in front of it saw it.
struct SeenBox {
    // Stays false when no box came up, in which case the other fields hold their defaults. Tests
    // check it before they trust the rest.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Answers the next modal message box with `answer` and records what it showed.
class BoxAnswerer {
public:
    // The watch begins at once, so the object only has to exist before the box opens.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) { Watch(); }
    const SeenBox& seen() const { return seen_; }

private:
    void Watch() {
        // The context object ties the timer to this answerer: once it is destroyed the pending
        // call is dropped, and the captured `this` is not used after its end.
        QTimer::singleShot(10, &context_, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No message box is up yet, so look again in 10 ms. The cast also gives null for a
            // modal widget of another kind, which is then left alone.
            if (box == nullptr) {
                Watch();
                return;
            }
            // All is copied before the click below, because the click closes the box and the
            // pointer may not outlive it. After a click the watch is not renewed, so one answerer
            // handles one box.
            seen_.shown = true;
            seen_.title = box->windowTitle();
            seen_.text = box->text();
            seen_.icon = box->icon();
            for (QAbstractButton* button : box->buttons()) {
                seen_.buttons << button->text();
            }
            if (box->defaultButton() != nullptr) {
                seen_.defaultButton = box->defaultButton()->text();
            }
            // The box must offer the chosen button; for one it lacks, button() returns null.
            box->button(answer_)->click();
        });
    }

    QMessageBox::StandardButton answer_;
    SeenBox seen_;
    // Declared last and so destroyed first, while seen_ still exists.
    QObject context_;  // stops the watch when the answerer goes
};

class DeskWindowTest : public ::testing::Test {
protected:
    // The word every one of the 21 files holds, or "(mixed)".
    std::string AllFiles() const {
        // File 0 is the measure for the other twenty. The bytes are compared and returned with
        // their line end, so callers expect "off\r\n" and not "off".
        const std::string first = TempWorkDir::ReadBytes(exchange::OrderPathFor(dir_.path(), 0));
        for (int n = 1; n <= 20; ++n) {
            if (TempWorkDir::ReadBytes(exchange::OrderPathFor(dir_.path(), n)) != first) {
                return "(mixed)";
            }
        }
        return first;
    }

    TempWorkDir dir_;
    testing::CurrentDirectoryScope inDir_{dir_.path()};
};

TEST_F(DeskWindowTest, StartReleasesEverySeatBeforeTheWindowShows) {
    // The files start with another word, so "off" can only have come from the constructor.
    dir_.WriteOrders(0, 20, "on\r\n");
    TForm1 form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(AllFiles(), "off\r\n");
    EXPECT_EQ(OrderText, "off");
}

TEST_F(DeskWindowTest, WindowAndButtonsAreLaidOutAsDesigned) {
    TForm1 form;
    // The window must be shown before the visibility checks below: a child of a hidden window
    // never counts as visible.
    form.show();
    EXPECT_EQ(form.windowTitle(), "ニバラ　制御プログラム");
    EXPECT_EQ(form.size(), QSize(153, 154));
    EXPECT_EQ(form.pos(), QPoint(0, 0));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(form.font().family(), "Tahoma");
    EXPECT_EQ(form.font().pixelSize(), 11);
    // The background has the colour of button faces, not the style's usual window colour.
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

    struct ButtonCase {
        QPushButton* button;
        QRect geometry;
        const char* caption;
        int fontPixels;
        bool visible;
    };
    const ButtonCase cases[] = {
        {form.Button1, {8, 8, 137, 25}, "ニバラにする", 16, true},
        {form.Button2, {8, 56, 137, 25}, "解除", 16, true},
        {form.Button3, {8, 104, 137, 25}, "生徒機プログラムを終了", 11, true},
        {form.Button0, {8, 135, 33, 17}, "Button0", 11, false},
    };
    // Button0 is hidden but still enabled, and it fits inside the window: its lower edge is at 135
    // + 17 = 152 of 154 pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->geometry(), c.geometry);
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->font().family(), "Tahoma");
        EXPECT_EQ(c.button->font().pixelSize(), c.fontPixels);
        EXPECT_EQ(c.button->isVisible(), c.visible);
        EXPECT_TRUE(c.button->isEnabled());
    }
    // The Tab key follows this chain. The hidden Button0 has its place in it too, behind the three
    // visible ones.
    EXPECT_EQ(form.Button1->nextInFocusChain(), form.Button2);
    EXPECT_EQ(form.Button2->nextInFocusChain(), form.Button3);
    EXPECT_EQ(form.Button3->nextInFocusChain(), form.Button0);
}

TEST_F(DeskWindowTest, ButtonsBroadcastTheirWords) {
    TForm1 form;
    form.show();
    // The broadcast is finished when click() returns, so the files can be read straight away.
    form.Button1->click();
    EXPECT_EQ(AllFiles(), "on\r\n");
    EXPECT_EQ(OrderText, "on");
    form.Button2->click();
    EXPECT_EQ(AllFiles(), "off\r\n");
    EXPECT_EQ(OrderText, "off");
}

TEST_F(DeskWindowTest, EndingTheSeatsAsksFirst) {
    TForm1 form;
    form.show();
    // Puts "on" in the files first. After the start they hold "off", and an unwanted release would
    // then go unnoticed when the answer is No.
    form.Button1->click();
    {
        // The block ends this watch before the next answerer starts, so the two cannot compete for
        // the second box.
        BoxAnswerer no(QMessageBox::No);
        form.Button3->click();
        ASSERT_TRUE(no.seen().shown);
        EXPECT_EQ(no.seen().title, "確認");
        EXPECT_EQ(no.seen().text, "生徒機用プログラムを終了させますか？");
        EXPECT_EQ(no.seen().icon, QMessageBox::NoIcon);
        EXPECT_EQ(no.seen().buttons.size(), 2);
        EXPECT_TRUE(no.seen().buttons.contains("はい(&Y)"));
        EXPECT_TRUE(no.seen().buttons.contains("いいえ(&N)"));
        EXPECT_EQ(no.seen().defaultButton, "はい(&Y)");
    }
    EXPECT_EQ(AllFiles(), "on\r\n") << "No changes no file";
    EXPECT_EQ(OrderText, "on");
    {
        BoxAnswerer yes(QMessageBox::Yes);
        form.Button3->click();
        ASSERT_TRUE(yes.seen().shown);
    }
    EXPECT_EQ(AllFiles(), "shutdown\r\n");
    EXPECT_EQ(OrderText, "shutdown");
}

TEST_F(DeskWindowTest, ClosingReleasesEverySeat) {
    TForm1 form;
    form.show();
    form.Button1->click();
    // Queued and not called directly, so that the close happens inside the running event loop and
    // can end it. An exit request made before exec() has no effect.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    // An upper limit: if the close does not end the loop, this does after two seconds, with a
    // status other than 0.
    QTimer::singleShot(2000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "closing did not end the console";
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(AllFiles(), "off\r\n");
}

TEST_F(DeskWindowTest, FailedBroadcastIsReportedAndTheConsoleGoesOn) {
    TForm1 form;
    form.show();
    // Removed only after the window is built, because the start writes the files as well and would
    // already have failed.
    std::filesystem::remove_all(dir_ / "data");
    {
        BoxAnswerer ok(QMessageBox::Ok);
        form.Button1->click();
        ASSERT_TRUE(ok.seen().shown);
        EXPECT_EQ(ok.seen().title, "ニバラ制御");
        EXPECT_EQ(ok.seen().text, "ファイル名の指定が間違っています.");
        EXPECT_EQ(ok.seen().icon, QMessageBox::Critical);
        EXPECT_EQ(ok.seen().buttons, QStringList{"OK"});
    }
    EXPECT_EQ(OrderText, "on") << "the word stays set after a failure";
    EXPECT_TRUE(form.isVisible());

    dir_.WriteOrders(0, 20, "off\r\n");
    // Stays open across the next two blocks, so both the click and the release at closing fail at
    // file 3. Code 32 has no sentence of its own and is shown as a number.
    exchange::SharedReadFile seatReadsFile3(exchange::OrderPathFor(dir_.path(), 3));
    {
        BoxAnswerer ok(QMessageBox::Ok);
        form.Button1->click();
        EXPECT_EQ(ok.seen().text, "I/O エラー (32)");
    }
    {
        BoxAnswerer ok(QMessageBox::Ok);
        // close() returns false when the window refuses the close event.
        EXPECT_FALSE(form.close()) << "a failed release keeps the console open";
        EXPECT_EQ(ok.seen().text, "I/O エラー (32)");
    }
    EXPECT_TRUE(form.isVisible());
    // Needed before the second attempt, which would otherwise fail on the same file again.
    seatReadsFile3.Close();
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QTimer::singleShot(2000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the second close did not end the console";
    EXPECT_EQ(AllFiles(), "off\r\n");
}

TEST_F(DeskWindowTest, FolderThatCannotBeCreatedIsReportedThenTheWindowOpens) {
    TempWorkDir::WriteBytes(dir_ / "data", "a file in the folder's place");
    // Created before the window, because the box already appears inside the constructor.
    BoxAnswerer ok(QMessageBox::Ok);
    TForm1 form;
    ASSERT_TRUE(ok.seen().shown);
    EXPECT_EQ(ok.seen().text, "ファイル名の指定が間違っています.");
    form.show();
    EXPECT_TRUE(form.isVisible());
    // The first answerer is used up, so the second failure needs its own.
    BoxAnswerer again(QMessageBox::Ok);
    form.Button2->click();
    EXPECT_EQ(again.seen().text, "ファイル名の指定が間違っています.");
}

// The signals a desktop ends the console with: each is a close that
// shows no box. The console ends with status 0 when the seats were released,
// 1 when the release failed; a box that is up goes with it.
TEST_F(DeskWindowTest, EndSignalsReleaseTheSeatsAndEndTheConsole) {
    struct SignalCase {
        int signalNumber;
        bool seatHoldsFile5;
        bool questionUp;
    };
    const SignalCase cases[] = {
        {SIGTERM, false, false}, {SIGINT, false, false}, {SIGHUP, false, false},
        {SIGTERM, true, false},  {SIGHUP, true, false},  {SIGINT, false, true},
    };
    // Each round builds a new window, whose start sets all the files to "off" again, so the rounds
    // do not depend on one another's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signalNumber << (c.seatHoldsFile5 ? ", file 5 held" : "")
                                          << (c.questionUp ? ", question up" : ""));
        TForm1 form;
        form.show();
        form.Button1->click();
        // Declared outside the condition so that the file stays held until the end of the round
        // and not just to the end of the if block.
        std::optional<exchange::SharedReadFile> seatReadsFile5;
        if (c.seatHoldsFile5) {
            seatReadsFile5.emplace(exchange::OrderPathFor(dir_.path(), 5));
        }
        // The signal is raised from inside the event loop, as it would arrive at a running
        // console.
        QTimer::singleShot(0, &form, [&] {
            if (c.questionUp) {
                // Set before the click, which blocks while the question is up. The 50 ms let the
                // box appear first, and the timer then fires in the question's loop.
                QTimer::singleShot(50, [&] { std::raise(c.signalNumber); });
                form.Button3->click();  // the question's own loop gets the signal
            } else {
                std::raise(c.signalNumber);
            }
        });
        // Status 2 is neither of the expected results, so a console that did not end can be told
        // from a failed release, which gives 1.
        QTimer::singleShot(2000, [] { QCoreApplication::exit(2); });
        const int expected = c.seatHoldsFile5 ? 1 : 0;
        EXPECT_EQ(QCoreApplication::exec(), expected);
        EXPECT_EQ(form.EndStatus(), expected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box stayed up";
        if (c.seatHoldsFile5) {
            // The release runs in file order and stops at file 5: file 4 is already "off", while
            // file 6 still has the "on" of the click.
            EXPECT_EQ(TempWorkDir::ReadBytes(exchange::OrderPathFor(dir_.path(), 4)), "off\r\n");
            EXPECT_EQ(TempWorkDir::ReadBytes(exchange::OrderPathFor(dir_.path(), 6)), "on\r\n");
        } else {
            // When the question was up, the signal must not count as a Yes, so the files are
            // released and do not hold "shutdown".
            EXPECT_EQ(AllFiles(), "off\r\n") << "not shutdown, and nothing left on";
        }
    }
}

}  // namespace
}  // namespace nivara::desk
