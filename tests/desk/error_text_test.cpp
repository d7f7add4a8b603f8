#include "error_text.h"

#include <gtest/gtest.h>

namespace nivara::desk {
namespace {

TEST(ErrorText, EveryCodeWithItsReport) {
    struct Case {
        int code;
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {2, "ファイルが見つかりません", "ファイルが見つかりません."},
        {3, "ファイル名の指定が間違っています", "ファイル名の指定が間違っています."},
        {4, "オープンしたファイルが多すぎます", "オープンしたファイルが多すぎます."},
        {5, "ファイルへのアクセスが拒否されました", "ファイルへのアクセスが拒否されました."},
        {100, "ファイルの末尾以降を読み込みました", "ファイルの末尾以降を読み込みました."},
        {101, "ディスクがいっぱいです", "ディスクがいっぱいです."},
        {106, "入力値が数値ではありません", "入力値が数値ではありません."},
        {167, "ファイルをロックできません", "ファイルをロックできません."},
        {32, "I/O エラー (32)", "I/O エラー (32)"},
        {112, "I/O エラー (112)", "I/O エラー (112)"},
        {0, "I/O エラー (0)", "I/O エラー (0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FailureText(c.code), c.text);
        // A code without a sentence of its own, such as 32, is shown as a number in brackets. Its
        // text ends in ")" and so gets no full stop.
        EXPECT_EQ(ErrorReportText(FailureText(c.code)), c.report);
    }
}

TEST(ErrorReportText, AddsAFullStopOnlyAfterACharacterAbove) {
    struct Case {
        const char* text;
        const char* report;
    };
    const Case cases[] = {
        {"", ""},           {"a", "a."},       {"9", "9."},           {"-", "-"},  {".", "."},    {"/", "/."},
        {"done)", "done)"}, {"ない", "ない."}, {"終了。", "終了。."}, {"é", "é."}, {"😀", "😀."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorReportText(c.text), c.report);
    }
}

}  // namespace
}  // namespace nivara::desk
