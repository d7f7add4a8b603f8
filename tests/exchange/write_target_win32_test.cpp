// Which objects the Windows writer writes at an order file's name. Under
// Wine a Unix symbolic link looks like the plain file it points at, so the
// decision on the handle's attributes is tested on its own, and a real link
// where the system makes one.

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

TEST(WriteTarget, RefusesEveryReparsePointAndAFolder) {
    struct Case {
        const char* name;
        DWORD attributes;
        DWORD refusal;
    };
    const Case cases[] = {
        {"a plain file", FILE_ATTRIBUTE_NORMAL, 0},
        {"a file to archive", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"a hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, 0},
        {"a compressed, indexed file", FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 0},
        {"a symbolic link to a file", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, ERROR_CANT_ACCESS_FILE},
        {"a link to a folder, a junction, a mount point", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
         ERROR_CANT_ACCESS_FILE},
        {"a folder", FILE_ATTRIBUTE_DIRECTORY, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteTargetRefusal(c.attributes), c.refusal);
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

}  // namespace
}  // namespace nivara::exchange
