// Faults of the machine and of the shared folder, with the real library:
// each must give its documented code or action, lose nothing, and crash
// nothing.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "broadcaster.h"
#include "child_process.h"
#include "error_text.h"
#include "file_layer.h"
#include "order_file.h"
#include "poller.h"
#include "temp_work_dir.h"

namespace nivara {
namespace {

using exchange::FileError;
using exchange::OrderPathFor;
using testing::TempWorkDir;

// The code of the failure that a broadcast of `word` in `workDir` passes on.
int BroadcastCode(const std::string& workDir, const std::string& word) {
    // BroadcastOrder takes its input from these globals, so both are set on every call. They keep
    // their values afterwards.
    desk::WorkDir = workDir;
    desk::OrderText = word;
    try {
        desk::BroadcastOrder();
    } catch (const FileError& error) {
        return error.code();
    }
    // 0 means that the broadcast finished without a FileError; other exceptions are not caught
    // here.
    return 0;
}

// The broadcast writes the files in ascending order and stops at the first failure. With
// order7.ini read-only, files 0 to 6 already say "on", while 7 to 20 must keep "off".
TEST(Faults, ReadOnlyOrderFileStopsTheBroadcastWithAccessDenied) {
    TempWorkDir dir;
    dir.WriteOrders(0, 20, "off\r\n");
    if (::geteuid() == 0) {  // the broadcast runs as "nobody": hand it the folder
        constexpr uid_t kNobody = 65534;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        // The recursive iterator yields what is inside the folder but not the folder itself, so
        // that one is handed over separately.
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    }
    // Replaces the whole mode with read-only for everyone, so that even the owner is refused.
    std::filesystem::permissions(OrderPathFor(dir.path(), 7), std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::group_read |
                                                                  std::filesystem::perms::others_read);

    // Run without privileges because root could write the file despite its mode. The failure code
    // comes back as the result, and the message is built from it here.
    const int code = testing::RunUnprivileged([&] { return BroadcastCode(dir.path(), "on"); });
    EXPECT_EQ(code, 5);
    EXPECT_EQ(desk::ErrorReportText(desk::FailureText(code)), "ファイルへのアクセスが拒否されました.");
    for (int n = 0; n <= 20; ++n) {
        EXPECT_EQ(TempWorkDir::ReadBytes(OrderPathFor(dir.path(), n)), n < 7 ? "on\r\n" : "off\r\n") << "file " << n;
    }
}

// A small tmpfs, mounted for the test and gone after it.
class SmallDisk {
public:
    // A constructor cannot skip the test, so it only notes why there is no mount. Callers must
    // check that skipReason() is empty before they use the path as a small disk.
    SmallDisk() {
        if (::geteuid() != 0) {
            reason_ = "mounting a small file system needs root";
        } else if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
            reason_ = "tmpfs could not be mounted here";
        } else {
            mounted_ = true;
        }
    }
    // The body runs before dir_ is destroyed, so the mount is gone when the temporary folder is
    // removed; a folder that is still a mount point cannot be deleted. MNT_DETACH works even if
    // something still has a file open there.
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(dir_.path().c_str(), MNT_DETACH);
        }
    }
    const std::string& skipReason() const { return reason_; }
    const std::string& path() const { return dir_.path(); }

    // Writes a file until the disk refuses more.
    void Fill() const {
        std::ofstream filler(dir_.path() + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing after each block makes a full disk show at once instead of staying in the
        // stream's buffer. At 256 KiB and 4096 bytes a block, the loop ends after at most 64
        // blocks.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    TempWorkDir dir_;
    bool mounted_ = false;
    std::string reason_;
};

TEST(Faults, FullDiskFailsTheBroadcastWithCode112) {
    SmallDisk disk;
    if (!disk.skipReason().empty()) {
        GTEST_SKIP() << disk.skipReason();
    }
    // Needed so that the broadcast reaches the full disk; without the folder it would fail with
    // the code for a missing path instead.
    std::filesystem::create_directory(disk.path() + "/data");
    disk.Fill();
    EXPECT_EQ(BroadcastCode(disk.path(), "on"), 112);
    EXPECT_EQ(desk::ErrorReportText(desk::FailureText(112)), "I/O エラー (112)");
    EXPECT_EQ(desk::OrderPath, OrderPathFor(disk.path(), 0)) << "the broadcast stops at the first file";
    // An empty file needs no data block on tmpfs, so creating it works and only the write of the
    // line is refused.
    EXPECT_EQ(TempWorkDir::ReadBytes(OrderPathFor(disk.path(), 0)), "") << "created, then refused its line";
    EXPECT_FALSE(std::filesystem::exists(OrderPathFor(disk.path(), 1)));

    std::filesystem::remove(disk.path() + "/filler");
    // Starts again from file 0, so the empty file left by the failed broadcast gets its line too.
    EXPECT_EQ(BroadcastCode(disk.path(), "on"), 0) << "the next click after space is freed";
    for (int n = 0; n <= 20; ++n) {
        EXPECT_EQ(TempWorkDir::ReadBytes(OrderPathFor(disk.path(), n)), "on\r\n") << "file " << n;
    }
}

TEST(Faults, TooManyOpenFilesGivesCode4) {
    TempWorkDir dir;
    dir.WriteOrders(0, 20, "on\r\n");
    // Runs in a child because the lowered limit and the used-up descriptors would otherwise spoil
    // the tests that follow. Each passed check adds its own bit: 1 + 2 + 4 = 7, while 5 would mean
    // that only the broadcast went wrong.
    const int codes = testing::RunInChild([&] {
        // WORKAROUND: UBSan checks a thrown error's dynamic type by reading
        // /proc/self/maps, which needs a free descriptor; a first failure
        // while descriptors remain fills its cache.
        try {
            exchange::ReadOrderLine(dir / "missing");
        } catch (const FileError& error) {
            (void)error.code();
        }
        const rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            // Lies outside the sums 0 to 7, so a failed setup cannot pass for a test result.
            return 90;
        }
        std::vector<int> held;
        // Duplicates descriptor 0 until the limit of 16 refuses another, so that the calls below
        // find none free.
        for (int fd; (fd = ::dup(0)) >= 0;) {
            held.push_back(fd);
        }
        int result = 0;
        try {
            exchange::ReadOrderLine(OrderPathFor(dir.path(), 0));
        } catch (const FileError& error) {
            result += error.code() == 4 ? 1 : 0;
        }
        result += BroadcastCode(dir.path(), "off") == 4 ? 2 : 0;
        seat::WorkDir = dir.path();
        // The poll reports an action instead of a code: a file it cannot open must hide the
        // window.
        result += seat::PollOrder() == seat::OrderAction::HideWindow ? 4 : 0;
        return result;
    });
    EXPECT_EQ(codes, 7) << "1: read gave 4, 2: broadcast gave 4, 4: the poll hid";
}

TEST(Faults, OddOrderFilesHideTheWindow) {
    TempWorkDir dir;
    seat::WorkDir = dir.path();
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(42);
    std::string garbage(4096, '\0');
    for (auto& byte : garbage) {
        byte = static_cast<char>(random());
    }
    // Besides garbage and a 16 MiB line, two cases read as an empty line: 0x1A ends it at once,
    // and the carriage returns are dropped. In the last one the NUL is kept, so the line is "on\0"
    // and does not match "on". Its length is passed because the literal would otherwise stop at
    // the NUL.
    const std::string cases[] = {garbage, std::string(16 << 20, 'o') + "n\r\n", "\x1A", "\r\r\r\n",
                                 std::string("on\0\r\n", 5)};
    for (const auto& bytes : cases) {
        // All 21 files get the same bytes, so the result does not depend on which one the poll
        // reads.
        dir.WriteOrders(0, 20, bytes);
        EXPECT_EQ(seat::PollOrder(), seat::OrderAction::HideWindow);
    }
    std::filesystem::remove_all(dir / "data");
    std::filesystem::create_directories(dir / "data");
    for (int n = 0; n < 20; ++n) {
        std::filesystem::create_directory(OrderPathFor(dir.path(), n));
    }
    EXPECT_EQ(seat::PollOrder(), seat::OrderAction::HideWindow) << "folders in place of files";
    EXPECT_EQ(BroadcastCode(dir.path(), "on"), 5) << "the console cannot write over a folder";
}

// A seat must recover by itself: WorkDir is set once, the missing folder hides the window without
// an exception, and the next poll after the files return shows it locked again.
TEST(Faults, DataFolderRemovedAndRecreatedWhileASeatPolls) {
    TempWorkDir dir;
    seat::WorkDir = dir.path();
    dir.WriteOrders(0, 20, "on\r\n");
    EXPECT_EQ(seat::PollOrder(), seat::OrderAction::ShowLocked);
    std::filesystem::remove_all(dir / "data");
    EXPECT_EQ(seat::PollOrder(), seat::OrderAction::HideWindow);
    dir.WriteOrders(0, 20, "on\r\n");
    EXPECT_EQ(seat::PollOrder(), seat::OrderAction::ShowLocked);
}

}  // namespace
}  // namespace nivara
