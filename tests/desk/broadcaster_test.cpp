/*
 * Broadcasts words to real order files in a temporary work folder and checks what the files hold
 * afterwards, both after a success and after a failure part of the way. The fixture makes that
 * folder the current directory, PrepareOrderFolder then sets up the data folder, and BroadcastCode
 * puts the word in OrderText and broadcasts it. OrderText, OrderPath and WorkDir are shared by the
 * whole process and outlive a test. After a broadcast OrderPath names the last file that was
 * tried, which is how the tests tell where it stopped.
 */
#include "broadcaster.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_layer.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::desk {
namespace {

using exchange::FileError;
using exchange::OrderPathFor;
using testing::TempWorkDir;

class BroadcastTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // Runs before dir_ is destroyed, so the process has left the folder by then.
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::string Content(int n) const { return TempWorkDir::ReadBytes(OrderPathFor(dir_.path(), n)); }

    // The code of the failure that a broadcast of `word` passes on; 0 when it succeeds.
    static int BroadcastCode(const std::string& word) {
        OrderText = word;
        try {
            BroadcastOrder();
        } catch (const FileError& error) {
            // Only a FileError becomes a code; any other exception escapes and fails the test.
            return error.code();
        }
        return 0;
    }

    TempWorkDir dir_;
    std::filesystem::path previous_;
};

TEST_F(BroadcastTest, FirstStartCreatesTheFolderAndWritesAll21Files) {
    PrepareOrderFolder();
    // Both sides are resolved first, so two spellings of the same folder, for instance through a
    // link, compare as equal.
    EXPECT_EQ(std::filesystem::canonical(WorkDir), std::filesystem::canonical(dir_.path()));
    ASSERT_EQ(BroadcastCode("off"), 0);
    for (int n = 0; n <= 20; ++n) {
        EXPECT_EQ(Content(n), "off\r\n") << "file " << n;
    }
    EXPECT_EQ(OrderPath, OrderPathFor(WorkDir, 20));
    EXPECT_FALSE(std::filesystem::exists(OrderPathFor(WorkDir, 21)));
}

TEST_F(BroadcastTest, StartWithTheFolderPresentOverwritesEveryFile) {
    // The old contents are longer than "on" and its line end, so a write that did not cut the file
    // short would leave a visible rest.
    dir_.WriteOrders(0, 20, "shutdown\r\nsecond line\r\n");
    PrepareOrderFolder();
    ASSERT_EQ(BroadcastCode("on"), 0);
    for (int n = 0; n <= 20; ++n) {
        EXPECT_EQ(Content(n), "on\r\n") << "file " << n;
    }
}

TEST_F(BroadcastTest, StopsAtTheFirstFailureAndLeavesTheRestUntouched) {
    PrepareOrderFolder();
    ASSERT_EQ(BroadcastCode("off"), 0);
    {
        // While this handle is open, writing file 7 fails with code 32. The block closes it again
        // before the contents are read below.
        exchange::SharedReadFile seatHoldsFile7(OrderPathFor(WorkDir, 7));
        EXPECT_EQ(BroadcastCode("on"), 32);
    }
    EXPECT_EQ(OrderText, "on");
    EXPECT_EQ(OrderPath, OrderPathFor(WorkDir, 7));
    for (int n = 0; n <= 20; ++n) {
        // Files 0 to 6 have the new word, and 7 to 20 keep the old one.
        EXPECT_EQ(Content(n), n < 7 ? "on\r\n" : "off\r\n") << "file " << n;
    }
}

TEST_F(BroadcastTest, MissingDataFolderFailsAtTheFirstFileWithCode3) {
    PrepareOrderFolder();
    std::filesystem::remove_all(dir_ / "data");
    EXPECT_EQ(BroadcastCode("on"), 3);
    EXPECT_EQ(OrderPath, OrderPathFor(WorkDir, 0));
    // The broadcast does not bring the folder back by itself.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(BroadcastTest, FolderThatCannotBeCreatedIsIgnoredUntilTheBroadcast) {
    // A plain file named "data" prevents a folder of that name. The preparation keeps quiet about
    // it, and the first write then reports code 3, as for a missing folder.
    TempWorkDir::WriteBytes(dir_ / "data", "a file in the folder's place");
    EXPECT_NO_THROW(PrepareOrderFolder());
    EXPECT_EQ(BroadcastCode("off"), 3);
}

}  // namespace
}  // namespace nivara::desk
