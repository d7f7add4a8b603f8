#include <windows.h>

#include "platform_support.h"

namespace nivara::testing {

void MakeReadOnly(const std::string& path) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY);
}

// WORKAROUND: Wine as root ignores the read-only attribute, because its server
// opens files with root's rights; the test script starts the server without
// the capabilities that override file permissions.
int RunWherePermissionsApply(const std::function<int()>& body) { return body(); }

}  // namespace nivara::testing
