#pragma once

// Text at the boundary of the Windows API: UTF-8 inside the programs, UTF-16
// for the wide-character API. Windows builds only.

#include <string>

namespace nivara::exchange {

// Throws FileError(ERROR_INVALID_NAME) for text that is not UTF-8.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace nivara::exchange
