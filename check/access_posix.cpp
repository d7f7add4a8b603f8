// Access checks on POSIX systems: faccessat with the effective ids, the mode
// bits and the mount's access-time rule. Nothing here opens a file.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "access.h"
#include "file_error.h"
#include "posix_error_code.h"

namespace nivara::check {

std::string CanonicalFolder(const std::string& folder) {
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        throw exchange::FileError(exchange::CodeForErrno(errno));
    }
    const std::string canonical = resolved;
    std::free(resolved);
    struct stat status{};
    if (::stat(canonical.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw exchange::FileError(exchange::ErrorCode::kPathNotFound);
    }
    return canonical;
}

FileKind KindAt(const std::string& path) {
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileKind::kMissing : FileKind::kUnknown;
    }
    switch (status.st_mode & S_IFMT) {
        case S_IFREG:
            return FileKind::kRegular;
        case S_IFLNK:
            return FileKind::kLink;
        case S_IFIFO:
            return FileKind::kFifo;
        case S_IFDIR:
            return FileKind::kFolder;
        case S_IFCHR:
        case S_IFBLK:
            return FileKind::kDevice;
        case S_IFSOCK:
            return FileKind::kSocket;
        default:
            return FileKind::kOther;
    }
}

bool MayWrite(const std::string& path) {
    // AT_EACCESS: the effective ids, which are the ones an open would use.
    // AT_SYMLINK_NOFOLLOW: following a link would move its access time.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool OthersMayWrite(const std::string& path) {
    struct stat status{};
    return ::lstat(path.c_str(), &status) == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

namespace {

bool After(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

}  // namespace

bool ReadKeepsTimes(const std::string& path, bool remote) {
    struct stat status{};
    struct statvfs volume{};
    if (::stat(path.c_str(), &status) != 0 || ::statvfs(path.c_str(), &volume) != 0) {
        return false;
    }
    if ((volume.f_flag & ST_NOATIME) != 0) {
        return true;
    }
    // O_NOATIME (exchange::AccessTime::kKeep) is granted to the owner and to
    // root; a network or FUSE server keeps its own times whatever it asks.
    const uid_t self = ::geteuid();
    if (!remote && (self == 0 || self == status.st_uid)) {
        return true;
    }
    // Otherwise the kernel's relatime rule: a read moves the access time only
    // when it is not after the last change or is a day old.
    if ((volume.f_flag & ST_RELATIME) == 0) {
        return false;
    }
    const std::time_t now = std::time(nullptr);
    return After(status.st_atim, status.st_mtim) && After(status.st_atim, status.st_ctim) &&
           now - status.st_atim.tv_sec < 24 * 60 * 60 - 60;  // a minute short of the day: this read takes time
}

std::string AccountName() {
    const uid_t self = ::geteuid();
    const struct passwd* entry = ::getpwuid(self);
    return entry != nullptr ? entry->pw_name : std::to_string(self);
}

bool IsAdministrator() { return ::geteuid() == 0; }

}  // namespace nivara::check
