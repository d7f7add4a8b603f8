#pragma once

// Text at the boundary of the Windows API: UTF-8 inside the programs, UTF-16
// for the wide-character API. Windows builds only.

#include <string>

namespace nivara::exchange {

// Both convert exactly or fail: text that is not UTF-8 (an invalid byte, an
// overlong or truncated sequence, an encoded surrogate), or UTF-16 with a
// lone surrogate, throws FileError(ERROR_INVALID_NAME, 123), never a text
// with U+FFFD in place of what could not be read. A path that fails so is
// refused as a name the system cannot have, before any file is touched.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace nivara::exchange
