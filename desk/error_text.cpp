/*
 * Maps file error codes to Japanese messages and ends a report with a full stop where needed,
 * judging by the decoded last character, not the last byte.
 */
#include "error_text.h"

namespace nivara::desk {

std::string FailureText(int code) {
    switch (code) {
        case 2:
            return "ファイルが見つかりません";
        case 3:
            return "ファイル名の指定が間違っています";
        case 4:
            return "オープンしたファイルが多すぎます";
        case 5:
            return "ファイルへのアクセスが拒否されました";
        case 100:
            return "ファイルの末尾以降を読み込みました";
        case 101:
            return "ディスクがいっぱいです";
        case 106:
            return "入力値が数値ではありません";
        case 167:  // the lock manager of a network folder is gone (ENOLCK)
            return "ファイルをロックできません";
        default:
            return "I/O エラー (" + std::to_string(code) + ")";
    }
}

namespace {

// The code point of the last UTF-8 character of a non-empty text.
char32_t LastCharacter(const std::string& text) {
    // The text must not be empty, or size() - 1 would wrap around; ErrorReportText tests for that
    // first.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    const int continuationBytes = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the lead byte's payload bits: for E3 81 A4 it is 0x0F, leaving 3, and the
    // loop then gives 0xC1 and U+3064.
    char32_t code = continuationBytes == 0 ? lead : lead & (0x3F >> continuationBytes);
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return code;
}

}  // namespace

std::string ErrorReportText(const std::string& text) {
    // The comparison is strict, so a text already ending in "." gets no second one.
    if (!text.empty() && LastCharacter(text) > U'.') {
        return text + ".";
    }
    return text;
}

}  // namespace nivara::desk
