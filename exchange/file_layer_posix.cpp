// The file layer on POSIX systems.
//
// Windows share modes are emulated with open file description locks on the
// whole file: a reader holds a shared lock, the writer an exclusive one, and
// an open that finds the lock busy fails as a sharing violation. The writer
// empties the file only once its lock is held, so no reader can see a file
// truncated or half written. The locks are advisory: they bind the programs
// of this system, which is all the order files need.
//
// On a network folder every call is a round trip, so between open and close
// there is only what the file's use needs: the lock and the read (or the
// truncation and the write). The open never waits (O_NONBLOCK), so a pipe or
// a device in place of an order file gets the reader's bounded read (a
// folder fails the read).
//
// The writer writes only a plain file at the order file's own name: anyone
// who can write the data folder could put a link there, and writing through
// it would empty whatever file the teacher's account may write. Its open
// does not follow a symbolic link at the final name (O_NOFOLLOW), while the
// folders on the way, `data` included, may be links an administrator made.
// A hard link is no different from the file it shares, so the writer asks
// the open file itself (fstat): a file with more than one name, or anything
// but a regular file (a pipe, a device, a socket), is left as it is, before
// anything is emptied or written. All of these give kCantAccessFile. An
// order file this system wrote has one name; NFS servers do not apply
// Linux's protected_hardlinks, so a client that may write `data` can give
// it another.
//
// errno becomes a Windows-style code (posix_error_code.h).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "file_error.h"
#include "file_layer.h"
#include "posix_error_code.h"

namespace nivara::exchange {

const char* const kPathSeparator = "/";

int CodeForErrno(int error) {
    switch (error) {
        case ENOENT:
            return ErrorCode::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ErrorCode::kPathNotFound;
        case EMFILE:
        case ENFILE:
            return ErrorCode::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ErrorCode::kAccessDenied;
        // WORKAROUND: the CIFS client reports the server's sharing violation
        // (a Windows machine holds the file) as EBUSY, newer kernels as
        // ETXTBSY; it is the same conflict as a lock found busy.
        case EBUSY:
        case ETXTBSY:
            return ErrorCode::kSharingViolation;
        case ENOLCK:
            return ErrorCode::kLockFailed;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ErrorCode::kDiskFull;
        case EEXIST:
            return ErrorCode::kAlreadyExists;
        case EIO:
            return ErrorCode::kIoDevice;
        case ENXIO:  // opening a pipe nobody reads, a socket, a device without its driver
            return ErrorCode::kCantAccessFile;
        case ESTALE:
        case ENOTCONN:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case ECONNRESET:
            return ErrorCode::kNetworkError;
        default:
            return ErrorCode::kGeneralFailure;
    }
}

namespace {

bool IsFolder(const std::string& path) {
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat status{};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Windows tells a missing file (2) from a missing folder (3); ENOENT does not.
// ELOOP is both a link at the name that O_NOFOLLOW refuses and a loop of
// links among the folders on the way (`data` pointing at itself); only the
// first is a link at the order file's name, and lstat tells them apart, on
// the failure path only. A link at the name that loops is such a link too.
[[noreturn]] void ThrowOpenFailure(int error, const std::string& path) {
    if (error == ENOENT && !IsFolder(ParentOf(path))) {
        throw FileError(ErrorCode::kPathNotFound);
    }
    if (error == ELOOP && IsLink(path)) {
        throw FileError(ErrorCode::kCantAccessFile);
    }
    throw FileError(CodeForErrno(error));
}

// Takes a lock on the whole file without waiting; false with errno set when
// the lock is busy or refused.
bool LockWholeFile(int fd, short type) {
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    lock.l_pid = 0;  // kernels without OFD locks: fall back to process locks
#endif
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// Opens `path` and takes the lock that stands for its share mode.
int OpenLocked(const std::string& path, int flags, short lockType) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        ThrowOpenFailure(errno, path);
    }
    if (!LockWholeFile(fd, lockType)) {
        const int failure = (errno == EAGAIN || errno == EACCES) ? ErrorCode::kSharingViolation : CodeForErrno(errno);
        ::close(fd);
        throw FileError(failure);
    }
    return fd;
}

void CloseReporting(std::intptr_t& handle) {
    const int fd = static_cast<int>(handle);
    handle = -1;
    // The descriptor is gone after close() whatever it returns; never retry.
    if (::close(fd) != 0) {
        throw FileError(CodeForErrno(errno));
    }
}

void CloseQuietly(std::intptr_t handle) {
    if (handle >= 0) {
        ::close(static_cast<int>(handle));
    }
}

}  // namespace

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            throw FileError(CodeForErrno(errno));
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0) {
        throw FileError(errno == ENOENT ? ErrorCode::kPathNotFound : CodeForErrno(errno));
    }
}

namespace {

int OpenForReading(const std::string& path, AccessTime accessTime) {
    if (accessTime == AccessTime::kKeep) {
        try {
            return OpenLocked(path, O_RDONLY | O_NOATIME, F_RDLCK);
        } catch (const FileError& error) {
            // O_NOATIME is refused (EPERM) to all but the owner and root.
            if (error.code() != ErrorCode::kAccessDenied) {
                throw;
            }
        }
    }
    return OpenLocked(path, O_RDONLY, F_RDLCK);
}

}  // namespace

// The reader follows links, at the name too: it reads a bounded first line
// and writes nothing, so a link can at most show it another word, which the
// files' writer could give it anyway; an administrator may link order files.
SharedReadFile::SharedReadFile(const std::string& path, AccessTime accessTime)
    : handle_(OpenForReading(path, accessTime)) {}

SharedReadFile::~SharedReadFile() { CloseQuietly(handle_); }

std::size_t SharedReadFile::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(handle_), buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            throw FileError(CodeForErrno(errno));
        }
    }
}

void SharedReadFile::Close() { CloseReporting(handle_); }

ExclusiveWriteFile::ExclusiveWriteFile(const std::string& path)
    // O_CREAT without O_TRUNC: the file is emptied only once the lock is held.
    // O_NOFOLLOW: a link at the name is refused, and a dangling one creates nothing.
    : handle_(OpenLocked(path, O_WRONLY | O_CREAT | O_NOFOLLOW, F_WRLCK)) {
    const int fd = static_cast<int>(handle_);
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        CloseQuietly(handle_);
        throw FileError(CodeForErrno(error));
    }
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1) {
        CloseQuietly(handle_);
        throw FileError(ErrorCode::kCantAccessFile);
    }
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        CloseQuietly(handle_);
        throw FileError(CodeForErrno(error));
    }
}

ExclusiveWriteFile::~ExclusiveWriteFile() { CloseQuietly(handle_); }

void ExclusiveWriteFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(CodeForErrno(errno));
        }
        if (count == 0) {
            throw FileError(ErrorCode::kDiskFull);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void ExclusiveWriteFile::Close() { CloseReporting(handle_); }

}  // namespace nivara::exchange
