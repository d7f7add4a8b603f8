/*
 * Checks how order files are named, read and written, using real files in temporary folders.
 * Reader tests put raw bytes on disk and compare the line that comes back, while writer tests look
 * at the raw bytes, so that an error in one side cannot hide behind the other. Failing calls go
 * through FailureCode, which turns the failure into a number that can be compared with a Windows
 * error code. Apart from the path test, each test makes its own TempWorkDir, so no files are
 * carried from one to the next.
 */
#include "order_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "failure_code.h"
#include "file_layer.h"
#include "platform_support.h"
#include "temp_work_dir.h"

namespace nivara::exchange {
namespace {

using testing::FailureCode;
using testing::TempWorkDir;

TEST(OrderPathFor, ConcatenatesWithoutTouchingSeparators) {
    const std::string s = kPathSeparator;
    EXPECT_EQ(OrderPathFor("room", 0), "room" + s + "data" + s + "order0.ini");
    EXPECT_EQ(OrderPathFor("room", 7), "room" + s + "data" + s + "order7.ini");
    EXPECT_EQ(OrderPathFor("room", 20), "room" + s + "data" + s + "order20.ini");
    // A root already ends in a separator and one more is added: "/" gives "//data/order3.ini".
    const std::string root = s == "/" ? "/" : "C:\\";
    EXPECT_EQ(OrderPathFor(root, 3), root + s + "data" + s + "order3.ini") << "a root keeps its separator";
}

// The texts are std::string so that they can hold NUL bytes; those cases pass an explicit length,
// since a plain literal would end at the first NUL.
struct LineCase {
    const char* name;
    std::string bytes;
    std::string line;
};

// A line ends at the first line feed, at 0x1A or at the end of the file, and carriage returns are
// dropped wherever they stand. The bound counts bytes read, not characters kept: "on",
// kMaxOrderLineBytes - 3 carriage returns and 0x1A make exactly kMaxOrderLineBytes bytes, so the
// end is still found and the line is "on".
TEST(ReadOrderLine, FollowsTheLineRules) {
    const LineCase cases[] = {
        {"line feed alone", "on\n", "on"},
        {"carriage return and line feed", "on\r\n", "on"},
        {"no line end", "on", "on"},
        {"carriage return inside the line", "o\rn\n", "on"},
        {"empty file", "", ""},
        {"empty line", "\r\n", ""},
        {"0x1A before the line feed", "o\x1An\r\n", "o"},
        {"0x1A first",
         "\x1A"
         "on\r\n",
         ""},
        {"further lines are not read", "on\r\noff\r\nshutdown\r\n", "on"},
        {"trailing space kept", "on \r\n", "on "},
        {"upper case kept", "ON\r\n", "ON"},
        {"two words", "window on\r\n", "window on"},
        {"bytes above 0x7F", "\x83\x6A\x83\x6F\x83\x89\xFF\r\n", "\x83\x6A\x83\x6F\x83\x89\xFF"},
        {"NUL bytes", std::string("o\0n\n", 4), std::string("o\0n", 3)},
        {"the longest line: its end is the last byte read", std::string(kMaxOrderLineBytes - 1, 'x') + "\nnext",
         std::string(kMaxOrderLineBytes - 1, 'x')},
        {"the longest line with no line end", std::string(kMaxOrderLineBytes - 1, 'x'),
         std::string(kMaxOrderLineBytes - 1, 'x')},
        {"0x1A as the last byte read",
         "on" + std::string(kMaxOrderLineBytes - 3, '\r') + "\x1A" + std::string(9000, 'x'), "on"},
    };
    TempWorkDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "order.ini";
        TempWorkDir::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadOrderLine(path), c.line);
    }
}

// Nothing past the bound is read: a prefix of a longer line is no line, so
// the read fails rather than hand on a word the file may not hold.
TEST(ReadOrderLine, FailsWhenNoLineEndComesWithinTheBound) {
    // The second case is a whole file of exactly kMaxOrderLineBytes bytes: it fails, while one
    // byte less is accepted above. In the third, dropping the carriage returns would leave a valid
    // "on", but they use up the bound before the line feed comes.
    const std::string cases[] = {
        std::string(kMaxOrderLineBytes, 'x') + "\r\n",
        std::string(kMaxOrderLineBytes, 'x'),
        "on" + std::string(kMaxOrderLineBytes, '\r') + "\n",
    };
    TempWorkDir dir;
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        TempWorkDir::WriteBytes(dir / "order.ini", bytes);
        EXPECT_EQ(FailureCode([&] { ReadOrderLine(dir / "order.ini"); }), ErrorCode::kLineTooLong);
    }
}

// A student who can write one file must not stall the room: a huge file
// without a line feed costs one bounded read and no memory.
TEST(ReadOrderLine, SparseFileOfGibibytesFailsWithinTheBound) {
    TempWorkDir dir;
    const auto path = dir / "order.ini";
    // 4 GiB, shifted as a 64-bit value because the result does not fit in 32 bits. The holes of a
    // sparse file read as NUL bytes, which end no line, so the reader runs up to its bound.
    testing::MakeSparseFile(path, std::uint64_t{4} << 30);
    // The peak does not fall when memory is freed, so even a buffer held briefly during one of the
    // reads would show in the difference.
    const auto before = testing::PeakMemoryBytes();
    for (int read = 0; read < 20; ++read) {
        ASSERT_EQ(FailureCode([&] { ReadOrderLine(path); }), ErrorCode::kLineTooLong);
    }
    EXPECT_LT(testing::PeakMemoryBytes() - before, std::uint64_t{16} << 20) << "the read held the file";
}

TEST(WriteOrderLine, WritesTheWordAndCrLfOverAnyOldContent) {
    TempWorkDir dir;
    const auto path = dir / "order.ini";
    WriteOrderLine(path, "shutdown");
    EXPECT_EQ(TempWorkDir::ReadBytes(path), "shutdown\r\n");
    // The shorter word checks that old content is cut off. Otherwise the file would hold
    // "on\r\ndown\r\n", which ReadOrderLine would still read as "on"; only the comparison of raw
    // bytes notices it.
    WriteOrderLine(path, "on");
    EXPECT_EQ(TempWorkDir::ReadBytes(path), "on\r\n");
    EXPECT_EQ(ReadOrderLine(path), "on");
}

TEST(OrderFileErrors, CarryWindowsCodes) {
    TempWorkDir dir;
    dir.MakeDataFolder();
    TempWorkDir::WriteBytes(dir / "plainfile", "x");
    std::filesystem::create_directory(dir / "data/order5.ini");
    const std::string tooLong = dir.path() + "/" + std::string(kMaxPathCharacters, 'a');

    struct ErrorCase {
        const char* name;
        // The lambdas capture dir and tooLong by reference, so they must run while both still
        // exist.
        std::function<void()> operation;
        int code;
    };
    // A missing file gives 2 but a missing folder gives 3. POSIX reports ENOENT for both, so errno
    // alone cannot tell these cases apart.
    const ErrorCase cases[] = {
        {"read, data folder missing", [&] { ReadOrderLine(dir / "missing/order0.ini"); }, 3},
        {"write, data folder missing", [&] { WriteOrderLine(dir / "missing/order0.ini", "on"); }, 3},
        {"read, file missing", [&] { ReadOrderLine(dir / "data/order0.ini"); }, 2},
        {"read, a path component is a file", [&] { ReadOrderLine(dir / "plainfile/order0.ini"); }, 3},
        {"write, a path component is a file", [&] { WriteOrderLine(dir / "plainfile/order0.ini", "on"); }, 3},
        {"read, a folder in place of the file", [&] { ReadOrderLine(dir / "data/order5.ini"); }, 5},
        {"write, a folder in place of the file", [&] { WriteOrderLine(dir / "data/order5.ini", "on"); }, 5},
        {"read, path too long", [&] { ReadOrderLine(tooLong); }, 3},
        {"write, path too long", [&] { WriteOrderLine(tooLong, "on"); }, 3},
        {"create the folder twice", [&] { CreateFolder(dir / "data"); }, 183},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureCode(c.operation), c.code);
    }
    EXPECT_FALSE(std::filesystem::exists(tooLong.substr(0, kMaxPathCharacters))) << "a too long path was cut short";
}

TEST(OrderFileErrors, ReadOnlyFileRefusesTheWriterWithAccessDenied) {
    TempWorkDir dir;
    dir.WriteOrders(0, 0, "off\r\n");
    const auto path = OrderPathFor(dir.path(), 0);
    testing::MakeReadOnly(path);
    // Root passes over permission bits, so the write has to run where they count; otherwise it
    // would succeed and the test would prove nothing.
    const int code =
        testing::RunWherePermissionsApply([&] { return FailureCode([&] { WriteOrderLine(path, "on"); }); });
    EXPECT_EQ(code, 5);
    // The refused write must not have emptied the file first.
    EXPECT_EQ(TempWorkDir::ReadBytes(path), "off\r\n");
}

TEST(WorkDir, IsTheAbsoluteCurrentDirectory) {
    TempWorkDir dir;
    // Called at once, so that the directory scope ends before the checks run and before dir is
    // removed.
    const auto captured = [&] {
        const testing::CurrentDirectoryScope inDir(dir.path());
        return CaptureWorkDir();
    }();
    // Both sides are resolved, since the temporary folder may be reached through a link that the
    // captured path no longer shows.
    EXPECT_EQ(std::filesystem::canonical(captured), std::filesystem::canonical(dir.path()));
    // Checked separately, because canonical would turn a relative path into an absolute one and
    // hide the difference.
    EXPECT_TRUE(std::filesystem::path(captured).is_absolute());
}

}  // namespace
}  // namespace nivara::exchange
