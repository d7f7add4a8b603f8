/*
 * Fits the tests to POSIX accounts and files: work folders go where an unprivileged user can reach
 * them, and bodies that depend on permissions run through RunUnprivileged. Sizes and memory use
 * come straight from system calls.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "child_process.h"
#include "platform_support.h"

namespace nivara::testing {

std::filesystem::path TemporaryFolder() {
    return ::geteuid() == 0 ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path();
}

void MakeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

int RunWherePermissionsApply(const std::function<int()>& body) { return RunUnprivileged(body); }

void MakeSparseFile(const std::string& path, std::uint64_t size) {
    // There is no O_TRUNC: a new file grows from nothing as a hole, while an existing one keeps
    // its bytes up to the new size.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!sized) {
        throw std::runtime_error("cannot size " + path);
    }
}

std::uint64_t PeakMemoryBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports this peak in kilobytes, so 2048 becomes 2097152 bytes.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace nivara::testing
