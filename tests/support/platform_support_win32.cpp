#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include <stdexcept>

#include "platform_support.h"
#include "win32_text.h"

namespace nivara::testing {

std::filesystem::path TemporaryFolder() { return std::filesystem::temp_directory_path(); }

void MakeReadOnly(const std::string& path) {
    ::SetFileAttributesW(exchange::WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

// WORKAROUND: Wine as root ignores the read-only attribute, because its server
// opens files with root's rights; the test script starts the server without
// the capabilities that override file permissions.
int RunWherePermissionsApply(const std::function<int()>& body) { return body(); }

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    const HANDLE file = ::CreateFileW(exchange::WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path);
    }
    DWORD ignored = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    if (!sized) {
        throw std::runtime_error("cannot size " + path);
    }
}

std::uint64_t PeakMemoryBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

}  // namespace nivara::testing
