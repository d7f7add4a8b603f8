#include <windows.h>

#include "platform_support.h"
#include "win32_text.h"

namespace nivara::testing {

void MakeReadOnly(const std::string& path) {
    ::SetFileAttributesW(exchange::WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

// WORKAROUND: Wine as root ignores the read-only attribute, because its server
// opens files with root's rights; the test script starts the server without
// the capabilities that override file permissions.
int RunWherePermissionsApply(const std::function<int()>& body) { return body(); }

}  // namespace nivara::testing
