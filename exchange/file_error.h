#pragma once

#include <stdexcept>

namespace nivara::exchange {

// Windows-style error codes. Every platform reports file failures with these,
// so that the console's messages read the same everywhere.
namespace ErrorCode {
constexpr int kFileNotFound = 2;  // the folder exists, the file does not
constexpr int kPathNotFound = 3;  // a folder on the way is missing or is a file; path too long
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;       // no right, read-only file or file system, a folder in place of a file
constexpr int kSharingViolation = 32;  // another process holds the file in a mode that excludes ours
constexpr int kLockFailed = 167;       // no lock could be had: the lock manager of a network folder is gone
constexpr int kLineTooLong = 234;      // no line end within the bytes an order line may take
constexpr int kNetworkError = 59;      // the connection to a network folder broke or went stale
constexpr int kDiskFull = 112;         // no space left, quota exceeded, file too large
constexpr int kAlreadyExists = 183;    // creating a folder that is already there
constexpr int kIoDevice = 1117;        // the device reported an input/output error
// Something other than a plain file sits at the name the writer opens: a
// link (symbolic link, junction, mount point), a pipe, a device, a socket.
// Windows' ERROR_CANT_ACCESS_FILE, what it reports for a reparse point that
// an open will not follow. A folder at the name is kAccessDenied, as Windows has it.
constexpr int kCantAccessFile = 1920;
constexpr int kGeneralFailure = 31;  // any other refusal of the file layer
}  // namespace ErrorCode

// A refused file operation. `code()` is one of ErrorCode's values, or on
// Windows whatever GetLastError() said.
class FileError : public std::runtime_error {
public:
    explicit FileError(int code);

    int code() const noexcept { return code_; }

private:
    int code_;
};

}  // namespace nivara::exchange
