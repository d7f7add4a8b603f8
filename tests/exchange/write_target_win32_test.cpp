// Which objects the Windows writer writes at an order file's name. Under
// Wine a Unix symbolic link looks like the plain file it points at, so the
// decision on the handle's attributes and number of names is tested on its
// own, and a real link where the system makes one: a hard link Wine makes
// and counts as Windows does.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "failure_code.h"
#include "file_error.h"
#include "order_file.h"
#include "temp_work_dir.h"
#include "win32_text.h"
#include "write_target_win32.h"

namespace nivara::exchange {
namespace {

using testing::TempWorkDir;

TEST(WriteTarget, RefusesEveryReparsePointAHardLinkAndAFolder) {
    struct Case {
        const char* name;
        DWORD attributes;
        DWORD links;
        DWORD refusal;
    };
    const Case cases[] = {
        {"a plain file", FILE_ATTRIBUTE_NORMAL, 1, 0},
        {"a file to archive", FILE_ATTRIBUTE_ARCHIVE, 1, 0},
        {"a hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, 1, 0},
        {"a compressed, indexed file", FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 1, 0},
        {"a file with two names: a hard link", FILE_ATTRIBUTE_ARCHIVE, 2, ERROR_CANT_ACCESS_FILE},
        {"a file with many names", FILE_ATTRIBUTE_NORMAL, 1024, ERROR_CANT_ACCESS_FILE},
        {"a symbolic link to a file", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, 1, ERROR_CANT_ACCESS_FILE},
        {"a link to a folder, a junction, a mount point", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 1,
         ERROR_CANT_ACCESS_FILE},
        {"a folder", FILE_ATTRIBUTE_DIRECTORY, 1, ERROR_ACCESS_DENIED},
        {"a folder with subfolders, as Wine counts them", FILE_ATTRIBUTE_DIRECTORY, 4, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteTargetRefusal(c.attributes, c.links), c.refusal);
    }
}

TEST(WriteTarget, RefusesARealSymbolicLinkAtTheName) {
    TempWorkDir dir;
    dir.MakeDataFolder();
    const std::string grades = dir / "grades.txt";
    TempWorkDir::WriteBytes(grades, "the teacher's grades\r\n");
    const std::string order = OrderPathFor(dir.path(), 3);
    if (!::CreateSymbolicLinkW(WideFromUtf8(order).c_str(), WideFromUtf8(grades).c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic link can be made here (error " << ::GetLastError() << ")";
    }
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(order).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "a symbolic link shows as a plain file here (Wine): the refusal is tested above";
    }
    EXPECT_EQ(testing::FailureCode([&] { WriteOrderLine(order, "on"); }), ErrorCode::kCantAccessFile);
    EXPECT_EQ(TempWorkDir::ReadBytes(grades), "the teacher's grades\r\n");
}

// A hard link at the name and one between two order files, each refused
// with the code of a link, and neither file emptied.
TEST(WriteTarget, RefusesARealHardLinkAtTheName) {
    struct Case {
        const char* name;
        const char* other;  // the file's other name, in the room's folder
        const char* bytes;
    };
    const Case cases[] = {
        {"a hard link to a teacher's file", "grades.txt", "the teacher's grades\r\n"},
        {"a hard link between two order files", "data/order2.ini", "off\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        dir.MakeDataFolder();
        const std::string other = dir / c.other;
        TempWorkDir::WriteBytes(other, c.bytes);
        const std::string order = OrderPathFor(dir.path(), 3);
        if (!::CreateHardLinkW(WideFromUtf8(order).c_str(), WideFromUtf8(other).c_str(), nullptr)) {
            GTEST_SKIP() << "no hard link can be made here (error " << ::GetLastError() << ")";
        }
        EXPECT_EQ(testing::FailureCode([&] { WriteOrderLine(order, "on"); }), ErrorCode::kCantAccessFile);
        EXPECT_EQ(TempWorkDir::ReadBytes(other), c.bytes);
        EXPECT_EQ(TempWorkDir::ReadBytes(order), c.bytes);
    }
}

}  // namespace
}  // namespace nivara::exchange
