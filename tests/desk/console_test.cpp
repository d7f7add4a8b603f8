/*
 * Runs the console's handlers without a window, with the question and the error box replaced by a
 * script that answers and records. RunReportingFailure wraps a handler and returns false after
 * passing its failure to the error box, while CloseWithoutBox hands the failure text back to its
 * caller. FormCreate has to come first, as it fills the order files with "off" that the later
 * steps build on.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "broadcaster.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::desk {
namespace {

using testing::TempWorkDir;

// A window that answers the question as told and records its boxes.
class ScriptedConsole : public ConsoleHandlers {
public:
    // The answer is No until a test changes it, so a shutdown cannot be written by oversight.
    bool answerYes = false;
    int questions = 0;
    std::vector<std::string> errorBoxes;

protected:
    bool AskToEndSeats() override {
        ++questions;
        return answerYes;
    }
    void ShowErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
};

class ConsoleTest : public ::testing::Test {
protected:
    std::string File(int n) const { return TempWorkDir::ReadBytes(exchange::OrderPathFor(dir_.path(), n)); }

    TempWorkDir dir_;
    // Must stand after dir_: members are built in order of declaration, and this one needs the
    // path. It is also destroyed first, before the folder object goes.
    testing::CurrentDirectoryScope inDir_{dir_.path()};
    ScriptedConsole console_;
};

TEST_F(ConsoleTest, CloseWithoutBoxReleasesOrGivesTheReportText) {
    ASSERT_TRUE(console_.RunReportingFailure([this] { console_.FormCreate(); }));
    ASSERT_TRUE(console_.RunReportingFailure([this] { console_.Button1Click(); }));
    EXPECT_EQ(console_.CloseWithoutBox(), "");
    EXPECT_EQ(File(0), "off\r\n");
    EXPECT_EQ(File(20), "off\r\n");

    // With the folder gone the next write fails, which is the one way here to make the release
    // fail.
    std::filesystem::remove_all(std::filesystem::path(dir_.path()) / "data");
    EXPECT_EQ(console_.CloseWithoutBox(), "ファイル名の指定が間違っています.");
    EXPECT_TRUE(console_.errorBoxes.empty()) << "no box at a close that cannot wait";
}

TEST_F(ConsoleTest, TheQuestionGuardsTheShutdownAndFailuresReachTheErrorBox) {
    console_.RunReportingFailure([this] { console_.FormCreate(); });
    console_.RunReportingFailure([this] { console_.Button3Click(); });
    EXPECT_EQ(console_.questions, 1);
    // The file still holds what FormCreate wrote.
    EXPECT_EQ(File(7), "off\r\n") << "No changes nothing";

    console_.answerYes = true;
    console_.RunReportingFailure([this] { console_.Button3Click(); });
    EXPECT_EQ(File(7), "shutdown\r\n");

    std::filesystem::remove_all(std::filesystem::path(dir_.path()) / "data");
    EXPECT_FALSE(console_.RunReportingFailure([this] { console_.Button2Click(); }));
    // Exactly one box is expected, so the earlier successful clicks must not have shown any.
    EXPECT_EQ(console_.errorBoxes, std::vector<std::string>{"ファイル名の指定が間違っています."});
    EXPECT_EQ(OrderText, "off") << "the word stays set after a failure";
}

}  // namespace
}  // namespace nivara::desk
