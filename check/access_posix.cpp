// Access checks on POSIX systems: faccessat with the effective ids and the
// mode bits. Nothing here opens a file.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "access.h"
#include "file_error.h"
#include "posix_error_code.h"

namespace nivara::check {

std::string CanonicalFolder(const std::string& folder) {
    // With a null second argument realpath allocates the result itself, so it is copied into a
    // string and freed here.
    char* resolved = ::realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) {
        throw exchange::FileError(exchange::CodeForErrno(errno));
    }
    const std::string canonical = resolved;
    std::free(resolved);
    struct stat status{};
    // realpath succeeds for a plain file too, so a second look is needed to refuse anything but a
    // folder. A folder removed between the two calls ends in the same kPathNotFound.
    if (::stat(canonical.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw exchange::FileError(exchange::ErrorCode::kPathNotFound);
    }
    return canonical;
}

namespace {

FileKind KindOfMode(mode_t mode) {
    // S_IFMT drops the permission bits before the comparison: 0100644 leaves 0100000, which is
    // S_IFREG.
    switch (mode & S_IFMT) {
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

bool Granted(const std::string& path, int right) {
    // AT_EACCESS: the effective ids, which are the ones an open would use.
    return ::faccessat(AT_FDCWD, path.c_str(), right, AT_EACCESS) == 0;
}

std::string ReadLink(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink writes no terminating zero and returns the length, so the buffer is cut to it: a
    // link holding "data" returns 4. A failure gives an empty string.
    target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return target;
}

}  // namespace

FileKind KindAt(const std::string& path) {
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileKind::kMissing : FileKind::kUnknown;
    }
    return KindOfMode(status.st_mode);
}

PathFacts LookAt(const std::string& path) {
    PathFacts facts;
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0) {
        facts.kind = errno == ENOENT || errno == ENOTDIR ? FileKind::kMissing : FileKind::kUnknown;
        // errno is still the one lstat set, because nothing in between makes another system call.
        facts.lookError = facts.kind == FileKind::kUnknown ? exchange::CodeForErrno(errno) : 0;
        facts.throughKind = facts.kind;
        return facts;
    }
    facts.kind = facts.throughKind = KindOfMode(status.st_mode);
    if (facts.kind == FileKind::kLink) {
        facts.linkTarget = ReadLink(path);
        // stat follows the link and overwrites status, so the link count and mode bits used below
        // belong to the target. A dangling link returns with the rights at false and names at 1.
        facts.throughKind = ::stat(path.c_str(), &status) == 0 ? KindOfMode(status.st_mode) : FileKind::kMissing;
        if (facts.throughKind == FileKind::kMissing) {
            return facts;  // a dangling link
        }
    }
    facts.names = static_cast<unsigned long>(status.st_nlink);
    facts.mayRead = Granted(path, R_OK);
    facts.mayWrite = Granted(path, W_OK);
    facts.mayEnter = Granted(path, X_OK);
    // With mode 0664 the group bit 0020 survives the mask and gives true; 0644 leaves 0 and gives
    // false.
    facts.othersMayWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return facts;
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

std::string AccountName() {
    const uid_t self = ::geteuid();
    const struct passwd* entry = ::getpwuid(self);
    // getpwuid returns static storage, which is copied at once and must not be freed. An id
    // without an entry is given as its number, for example "1001".
    return entry != nullptr ? entry->pw_name : std::to_string(self);
}

bool IsAdministrator() { return ::geteuid() == 0; }

}  // namespace nivara::check
