// The sharing rule of the order files, between two handles of one process
// and between two real processes: readers together, a writer alone.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_layer.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::exchange {
namespace {

using testing::HeldChild;
using testing::RunInChild;
using testing::TempWorkDir;

int ReadCode(const std::string& path) {
    try {
        ReadOrderLine(path);
        return 0;
    } catch (const FileError& error) {
        return error.code();
    }
}

int WriteCode(const std::string& path) {
    try {
        WriteOrderLine(path, "on");
        return 0;
    } catch (const FileError& error) {
        return error.code();
    }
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
        HeldChild writer([&] { new ExclusiveWriteFile(path()); });  // held until the child ends
        EXPECT_EQ(ReadCode(path()), 32) << "reader blocked by a writer";
        EXPECT_EQ(WriteCode(path()), 32) << "writer blocked by a writer";
    }
    {
        HeldChild reader([&] { new SharedReadFile(path()); });
        EXPECT_EQ(WriteCode(path()), 32) << "writer blocked by a reader";
        EXPECT_EQ(ReadCode(path()), 0) << "two readers together";
        EXPECT_EQ(RunInChild([&] { return ReadCode(path()); }), 0) << "three readers together";
    }
    EXPECT_EQ(WriteCode(path()), 0) << "free again once the other process ended";
}

// One process rewrites all 21 files while several others read them as seats
// do. Once the files exist, every read either fails with a sharing violation
// or yields a whole word that was written: never an empty or torn line.
TEST(SharingStress, ReadersSeeWholeWordsOrSharingViolations) {
    TempWorkDir dir;
    dir.WriteOrders(0, kWrittenOrderFiles - 1, "off\r\n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto runUntilDeadline = [&](const std::function<int(int)>& step) {
        return [&, step] {
            for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                if (const int bad = step(i)) {
                    return bad;
                }
            }
            return 0;
        };
    };

    const std::string words[] = {"on", "off", "shutdown", "window on"};
    const auto writer = runUntilDeadline([&](int round) {
        for (int n = 0; n < kWrittenOrderFiles; ++n) {
            try {
                WriteOrderLine(OrderPathFor(dir.path(), n), words[round % 4]);
            } catch (const FileError& error) {
                if (error.code() != 32) {
                    return 10;
                }
            }
        }
        return 0;
    });
    const auto reader = runUntilDeadline([&](int round) {
        try {
            const auto line = ReadOrderLine(OrderPathFor(dir.path(), round % kReadOrderFiles));
            if (std::find(std::begin(words), std::end(words), line) == std::end(words)) {
                return 20;  // a torn, empty or foreign line
            }
        } catch (const FileError& error) {
            if (error.code() != 32) {
                return 21;
            }
        }
        return 0;
    });

    std::vector<std::function<int()>> bodies = {writer, reader, reader, reader, reader};
    std::vector<pid_t> pids;
    for (const auto& body : bodies) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::_exit(body());
        }
        pids.push_back(pid);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10: writer met another error, 20: torn line, 21: reader met another error";
    }
}

}  // namespace
}  // namespace nivara::exchange
