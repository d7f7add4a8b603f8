// The Windows file layer's text conversion: exact, or a failure with a
// documented code, never a silently altered path.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "file_error.h"
#include "file_layer.h"
#include "order_file.h"
#include "temp_work_dir.h"
#include "win32_text.h"

namespace nivara::exchange {
namespace {

using testing::TempWorkDir;

TEST(Win32Text, ConvertsUtf8BothWaysExactly) {
    const std::string texts[] = {"data\\order0.ini", "\xe3\x83\x8b\xe3\x83\x90\xe3\x83\xa9", "\xf0\x9f\x94\x92"};
    const std::wstring wides[] = {L"data\\order0.ini", L"\u30cb\u30d0\u30e9", L"\U0001F512"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WideFromUtf8(texts[i]), wides[i]);
        EXPECT_EQ(Utf8FromWide(wides[i]), texts[i]);
    }
}

TEST(Win32Text, RefusesWhatIsNotUtf8WithInvalidName) {
    const std::string utf8Cases[] = {
        "\xff",               // never a UTF-8 byte
        "abc\x80",            // a continuation byte alone
        "order\xe3\x83",      // a sequence cut short
        "\xc0\xaf",           // overlong "/"
        "\xed\xa0\x80",       // an encoded surrogate
        "data\\\x83\x6a.ini"  // Shift_JIS, not UTF-8
    };
    for (const std::string& text : utf8Cases) {
        SCOPED_TRACE(text);
        try {
            WideFromUtf8(text);
            ADD_FAILURE() << "converted";
        } catch (const FileError& error) {
            EXPECT_EQ(error.code(), ERROR_INVALID_NAME);
        }
    }
    const std::wstring loneSurrogate = {L'a', static_cast<wchar_t>(0xD800), L'b'};
    try {
        Utf8FromWide(loneSurrogate);
        ADD_FAILURE() << "converted a lone surrogate";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), ERROR_INVALID_NAME);
    }
}

// The replaced path would name a file that exists: the invalid one must
// reach neither it nor any other.
TEST(Win32Text, AnInvalidPathNeverNamesTheReplacedFile) {
    TempWorkDir dir;
    dir.MakeDataFolder();
    const std::string replaced = dir / "data/order\xef\xbf\xbd.ini";  // U+FFFD
    WriteOrderLine(replaced, "on");                                   // through the wide API, as the layer names it
    const std::string invalid = dir / "data/order\xff.ini";

    try {
        ReadOrderLine(invalid);
        ADD_FAILURE() << "read the file with U+FFFD in its name";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), ERROR_INVALID_NAME);
    }
    try {
        WriteOrderLine(invalid, "off");
        ADD_FAILURE() << "wrote a file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), ERROR_INVALID_NAME);
    }
    EXPECT_EQ(ReadOrderLine(replaced), "on");
}

}  // namespace
}  // namespace nivara::exchange
