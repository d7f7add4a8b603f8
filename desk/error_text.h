#pragma once

// What the console's error box says for a failed file operation.

#include <string>

namespace nivara::desk {

// The message for a Windows-style error code, UTF-8: "ファイルが見つかりません"
// for 2 and so on; "I/O エラー (N)" for a code without a text of its own.
std::string FailureText(int code);

// The error report's text: `text` followed by "." when its last character
// sorts above "." (a letter, a digit, a Japanese character), as it stands
// otherwise ("… (32)" keeps its closing parenthesis last).
std::string ErrorReportText(const std::string& text);

}  // namespace nivara::desk
