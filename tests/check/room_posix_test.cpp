// The room read from real files: every kind at an order file's name, and no
// access time moved by the reading.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "order_file.h"
#include "room.h"
#include "temp_work_dir.h"

namespace nivara::check {
namespace {

using nivara::testing::TempWorkDir;

struct timespec AccessTimeOf(const std::string& path) {
    struct stat status{};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_atim;
}

TEST(ReadRoom, ReadsRegularFilesAndNamesEveryOtherKindWithoutOpeningIt) {
    TempWorkDir dir;
    dir.WriteOrders(0, 20, "off\r\n");
    const std::string data = dir / "data";
    std::filesystem::remove(data + "/order3.ini");
    std::filesystem::remove(data + "/order4.ini");
    std::filesystem::create_symlink(data + "/order0.ini", data + "/order4.ini");
    std::filesystem::remove(data + "/order5.ini");
    ASSERT_EQ(::mkfifo((data + "/order5.ini").c_str(), 0644), 0);
    std::filesystem::remove(data + "/order6.ini");
    std::filesystem::create_directory(data + "/order6.ini");
    TempWorkDir::WriteBytes(data + "/order7.ini", "on\r\nsecond line\r\n");

    const auto files = ReadRoom(dir.path(), dir.path(), SystemRoomReader(std::nullopt)).files;
    ASSERT_EQ(files.size(), 21u);
    EXPECT_EQ(files[3].facts.kind, FileKind::kMissing);
    EXPECT_EQ(files[4].facts.kind, FileKind::kLink);
    EXPECT_EQ(files[4].facts.linkTarget, data + "/order0.ini");
    EXPECT_EQ(files[5].facts.kind, FileKind::kFifo);
    EXPECT_EQ(files[6].facts.kind, FileKind::kFolder);
    for (int n : {3, 4, 5, 6}) {
        EXPECT_FALSE(files[static_cast<std::size_t>(n)].line.has_value()) << n;
    }
    EXPECT_EQ(files[7].line, std::optional<std::string>("on"));
    EXPECT_EQ(files[20].line, std::optional<std::string>("off"));
}

TEST(ReadRoom, LeavesTheAccessTimesOfTheFilesItReads) {
    TempWorkDir dir;
    dir.WriteOrders(0, 20, "off\r\n");
    // A day and more old: any read under relatime would move it.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (int n = 0; n <= 20; ++n) {
        ASSERT_EQ(::utimensat(AT_FDCWD, exchange::OrderPathFor(dir.path(), n).c_str(), old, 0), 0);
    }
    const std::string probe = exchange::OrderPathFor(dir.path(), 0);
    const auto files = ReadRoom(dir.path(), dir.path(), SystemRoomReader(std::nullopt)).files;
    for (int n = 0; n <= 20; ++n) {
        const auto& file = files[static_cast<std::size_t>(n)];
        EXPECT_EQ(AccessTimeOf(exchange::OrderPathFor(dir.path(), n)).tv_sec, old[0].tv_sec) << n;
        // The owner (this test) may keep the times (O_NOATIME).
        EXPECT_EQ(file.line, std::optional<std::string>("off")) << n;
    }
    // A seat's own read moves it: the test would see a reading that does.
    exchange::ReadOrderLine(probe);
    EXPECT_NE(AccessTimeOf(probe).tv_sec, old[0].tv_sec) << "this file system keeps no access times";
}

// Hard links at order names, between two of them or to a file elsewhere,
// are told by their count of names; data reached through a link is looked
// at through it, the link named with its target.
TEST(ReadRoom, CountsTheNamesOfEachFileAndLooksThroughALinkAtData) {
    TempWorkDir dir;
    dir.WriteOrders(0, 20, "off\r\n");
    const std::string data = dir / "data";
    std::filesystem::remove(data + "/order3.ini");
    std::filesystem::create_hard_link(data + "/order2.ini", data + "/order3.ini");
    TempWorkDir::WriteBytes(dir / "precious", "a teacher's file\n");
    std::filesystem::remove(data + "/order9.ini");
    std::filesystem::create_hard_link(dir / "precious", data + "/order9.ini");
    std::filesystem::rename(data, dir / "real-data");
    std::filesystem::create_directory_symlink(dir / "real-data", data);

    std::filesystem::create_directory_symlink(dir.path(), dir / "room");
    const RoomSnapshot room = ReadRoom(dir / "room", dir.path(), SystemRoomReader(std::nullopt));
    EXPECT_EQ(room.folder.kind, FileKind::kLink);
    EXPECT_EQ(room.folder.linkTarget, dir.path());
    EXPECT_EQ(room.data.kind, FileKind::kLink);
    EXPECT_EQ(room.data.throughKind, FileKind::kFolder);
    EXPECT_EQ(room.data.linkTarget, dir / "real-data");
    EXPECT_TRUE(room.data.mayWrite);  // this test owns the folder the link leads to
    for (const OrderFileState& file : room.files) {
        const bool linked = file.number == 2 || file.number == 3 || file.number == 9;
        EXPECT_EQ(file.facts.names, linked ? 2u : 1u) << file.number;
        EXPECT_EQ(file.line, std::optional<std::string>(file.number == 9 ? "a teacher's file" : "off")) << file.number;
    }
    EXPECT_TRUE(room.files[0].lockedFirst);
    EXPECT_EQ(room.lockReach, LockReach::kUnknown);  // no mount was named
}

}  // namespace
}  // namespace nivara::check
