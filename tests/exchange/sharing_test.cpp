// The sharing rule of the order files, between two handles of one process
// and between two real processes: readers together, a writer alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "failure_code.h"
#include "file_layer.h"
#include "helper_process.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::exchange {
namespace {

using testing::HelperProcess;
using testing::RunHelper;
using testing::TempWorkDir;

int ReadCode(const std::string& path) {
    return testing::FailureCode([&] { ReadOrderLine(path); });
}

int WriteCode(const std::string& path) {
    return testing::FailureCode([&] { WriteOrderLine(path, "on"); });
}

class Sharing : public ::testing::Test {
protected:
    void SetUp() override { dir_.WriteOrders(0, 0, "off\r\n"); }
    std::string path() const { return OrderPathFor(dir_.path(), 0); }

    TempWorkDir dir_;
};

TEST_F(Sharing, InOneProcessWithTwoHandles) {
    {
        ExclusiveWriteFile writer(path());
        EXPECT_EQ(ReadCode(path()), 32);
        EXPECT_EQ(WriteCode(path()), 32);
        writer.Write("on\r\n");
        writer.Close();
    }
    {
        SharedReadFile reader(path());
        EXPECT_EQ(ReadCode(path()), 0) << "readers share";
        EXPECT_EQ(WriteCode(path()), 32);
        reader.Close();
    }
    EXPECT_EQ(ReadOrderLine(path()), "on");
}

TEST_F(Sharing, BetweenTwoProcesses) {
    {
        HelperProcess writer({"hold-write", path()});
        ASSERT_TRUE(writer.WaitReady());
        EXPECT_EQ(ReadCode(path()), 32) << "reader blocked by a writer";
        EXPECT_EQ(WriteCode(path()), 32) << "writer blocked by a writer";
    }
    {
        HelperProcess reader({"hold-read", path()});
        ASSERT_TRUE(reader.WaitReady());
        EXPECT_EQ(WriteCode(path()), 32) << "writer blocked by a reader";
        EXPECT_EQ(ReadCode(path()), 0) << "two readers together";
        EXPECT_EQ(RunHelper({"read", path()}), 0) << "three readers together";
    }
    EXPECT_EQ(WriteCode(path()), 0) << "free again once the other process ended";
    {
        ExclusiveWriteFile writer(path());
        EXPECT_EQ(RunHelper({"read", path()}), 32) << "another process's reader blocked by our writer";
    }
}

// One process rewrites all 21 files while several others read them as seats
// do. Once the files exist, every read either fails with a sharing violation
// or yields a whole word that was written: never an empty or torn line.
TEST(SharingStress, ReadersSeeWholeWordsOrSharingViolations) {
    TempWorkDir dir;
    dir.WriteOrders(0, kWrittenOrderFiles - 1, "off\r\n");
    const std::string milliseconds = "2000";
    std::vector<std::unique_ptr<HelperProcess>> helpers;
    helpers.push_back(
        std::make_unique<HelperProcess>(std::vector<std::string>{"stress-write", dir.path(), milliseconds}));
    for (int i = 0; i < 4; ++i) {
        helpers.push_back(
            std::make_unique<HelperProcess>(std::vector<std::string>{"stress-read", dir.path(), milliseconds}));
    }
    for (auto& helper : helpers) {
        EXPECT_EQ(helper->Wait(), 0) << "10: writer met another error, 20: torn line, 21: reader met another error";
    }
}

}  // namespace
}  // namespace nivara::exchange
