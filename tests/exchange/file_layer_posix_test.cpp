// What the writer makes of everything that can stand at an order file's name
// on a POSIX system. Only a plain file with one name is written; a link at
// the name (symbolic or hard) or an object that is no plain file is refused
// with kCantAccessFile, a folder with kAccessDenied, and nothing is emptied,
// written or created through it. The folders on the way may be links.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "failure_code.h"
#include "file_error.h"
#include "order_file.h"
#include "temp_work_dir.h"

namespace nivara::exchange {
namespace {

using testing::TempWorkDir;

// What a link's target must keep: its bytes, its size and its time.
struct Snapshot {
    std::string bytes;
    // Stays -1 when the path cannot be examined, so a missing file never compares equal to an
    // empty one, whose size is 0.
    off_t size = -1;
    timespec modified{};

    static Snapshot Of(const std::string& path) {
        Snapshot snapshot;
        struct stat status{};
        if (::stat(path.c_str(), &status) == 0) {
            snapshot.bytes = TempWorkDir::ReadBytes(path);
            snapshot.size = status.st_size;
            snapshot.modified = status.st_mtim;
        }
        return snapshot;
    }
    bool operator==(const Snapshot& other) const {
        return bytes == other.bytes && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// Returns void because the ASSERT macros leave the function with a plain return.
void MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes path.size() + 1 bytes: a path that just filled
    // sun_path would put its NUL one byte past the end.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the socket's name stays in the folder
}

int WriteCode(const std::string& path) {
    return testing::FailureCode([&] { WriteOrderLine(path, "on"); });
}

TEST(OrderFileWriter, WritesOnlyAPlainFileAtTheName) {
    struct Case {
        const char* name;
        // Makes what stands at `order` (data/order3.ini) in `dir`.
        std::function<void(const TempWorkDir& dir, const std::string& order)> make;
        int code;
        const char* linkTo = "";      // a relative link at the name, which must stay as it is
        const char* keeps = nullptr;  // the bytes a refused file with another name must keep
    };
    int reader = -1;  // the reader of the FIFO case
    const Case cases[] = {
        {"a plain file", [](const TempWorkDir&, const std::string& p) { TempWorkDir::WriteBytes(p, "off\r\n"); }, 0},
        {"nothing yet", [](const TempWorkDir&, const std::string&) {}, 0},
        {"a relative link to a file outside data",
         [](const TempWorkDir&, const std::string& p) { std::filesystem::create_symlink("../teacher/grades.txt", p); },
         ErrorCode::kCantAccessFile, "../teacher/grades.txt"},
        {"an absolute link",
         [](const TempWorkDir& d, const std::string& p) {
             std::filesystem::create_symlink(d / "teacher/grades.txt", p);
         },
         ErrorCode::kCantAccessFile},
        {"a dangling link",
         [](const TempWorkDir&, const std::string& p) { std::filesystem::create_symlink("../teacher/new.txt", p); },
         ErrorCode::kCantAccessFile, "../teacher/new.txt"},
        {"a link to itself",
         [](const TempWorkDir&, const std::string& p) { std::filesystem::create_symlink("order3.ini", p); },
         ErrorCode::kCantAccessFile, "order3.ini"},
        {"a link to a folder",
         [](const TempWorkDir&, const std::string& p) { std::filesystem::create_symlink("../teacher", p); },
         ErrorCode::kCantAccessFile, "../teacher"},
        {"a hard link to a file outside data",
         [](const TempWorkDir& d, const std::string& p) {
             std::filesystem::create_hard_link(d / "teacher/grades.txt", p);
         },
         ErrorCode::kCantAccessFile, "", "the teacher's grades\n"},
        {"a hard link between two order files",
         [](const TempWorkDir& d, const std::string& p) {
             const std::string other = OrderPathFor(d.path(), 2);
             TempWorkDir::WriteBytes(other, "off\r\n");
             std::filesystem::create_hard_link(other, p);
         },
         ErrorCode::kCantAccessFile, "", "off\r\n"},
        {"a file whose other name is gone",
         [](const TempWorkDir& d, const std::string& p) {
             const std::string other = OrderPathFor(d.path(), 2);
             TempWorkDir::WriteBytes(other, "off\r\n");
             std::filesystem::create_hard_link(other, p);
             std::filesystem::remove(other);
         },
         0},
        {"a FIFO with a reader",
         [&](const TempWorkDir&, const std::string& p) {
             ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
             reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         ErrorCode::kCantAccessFile},
        {"a FIFO nobody reads",
         [](const TempWorkDir&, const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         ErrorCode::kCantAccessFile},
        {"a socket", [](const TempWorkDir&, const std::string& p) { MakeSocket(p); }, ErrorCode::kCantAccessFile},
        {"a folder", [](const TempWorkDir&, const std::string& p) { std::filesystem::create_directory(p); },
         ErrorCode::kAccessDenied},
        {"data a link to the real folder",
         [](const TempWorkDir& d, const std::string& p) {
             std::filesystem::rename(d / "data", d / "shared-data");
             std::filesystem::create_directory_symlink("shared-data", d / "data");
             TempWorkDir::WriteBytes(p, "off\r\n");
         },
         0},
        {"data a link to itself: a loop on the way, not a link at the name",
         [](const TempWorkDir& d, const std::string&) {
             std::filesystem::remove(d / "data");
             std::filesystem::create_symlink("data", d / "data");
         },
         ErrorCode::kPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        dir.MakeDataFolder();
        std::filesystem::create_directory(dir / "teacher");
        const std::string grades = dir / "teacher/grades.txt";
        TempWorkDir::WriteBytes(grades, "the teacher's grades\n");
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, grades.c_str(), old, 0), 0);
        const Snapshot before = Snapshot::Of(grades);
        const std::string order = OrderPathFor(dir.path(), 3);
        c.make(dir, order);

        EXPECT_EQ(WriteCode(order), c.code);
        EXPECT_TRUE(Snapshot::Of(grades) == before) << "the file a link could reach changed";
        EXPECT_FALSE(std::filesystem::exists(dir / "teacher/new.txt")) << "created through a dangling link";
        if (c.code == 0) {
            EXPECT_EQ(TempWorkDir::ReadBytes(order), "on\r\n");
        }
        if (c.code == ErrorCode::kCantAccessFile) {
            const auto status = std::filesystem::symlink_status(order);
            EXPECT_TRUE(std::filesystem::is_symlink(status) || std::filesystem::is_fifo(status) ||
                        std::filesystem::is_socket(status) || std::filesystem::hard_link_count(order) > 1)
                << "the object at the name was replaced";
        }
        if (c.keeps != nullptr) {
            EXPECT_EQ(TempWorkDir::ReadBytes(order), c.keeps) << "a file with another name was emptied or written";
        }
        if (*c.linkTo != '\0') {
            EXPECT_EQ(std::filesystem::read_symlink(order).string(), c.linkTo);
        }
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes were written into the FIFO";
            ::close(reader);
            reader = -1;
        }
    }
}

}  // namespace
}  // namespace nivara::exchange
