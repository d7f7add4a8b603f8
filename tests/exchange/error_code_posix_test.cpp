#include <gtest/gtest.h>

#include <cerrno>

#include "file_error.h"
#include "posix_error_code.h"

namespace nivara::exchange {
namespace {

TEST(CodeForErrno, GivesTheDocumentedWindowsCodes) {
    struct Case {
        int error;
        int code;
    };
    const Case cases[] = {
        {ENOENT, ErrorCode::kFileNotFound},       {ENOTDIR, ErrorCode::kPathNotFound},
        {ENAMETOOLONG, ErrorCode::kPathNotFound}, {ELOOP, ErrorCode::kPathNotFound},
        {EMFILE, ErrorCode::kTooManyOpenFiles},   {ENFILE, ErrorCode::kTooManyOpenFiles},
        {EACCES, ErrorCode::kAccessDenied},       {EPERM, ErrorCode::kAccessDenied},
        {EROFS, ErrorCode::kAccessDenied},        {EISDIR, ErrorCode::kAccessDenied},
        {EBUSY, ErrorCode::kSharingViolation},    // CIFS: a Windows machine holds the file
        {ETXTBSY, ErrorCode::kSharingViolation},  // the same, on newer kernels
        {ENOLCK, ErrorCode::kLockFailed},         // NFS: the lock manager is gone
        {ESTALE, ErrorCode::kNetworkError},       {ENOTCONN, ErrorCode::kNetworkError},
        {ETIMEDOUT, ErrorCode::kNetworkError},    {EHOSTDOWN, ErrorCode::kNetworkError},
        {ENETUNREACH, ErrorCode::kNetworkError},  {ENOSPC, ErrorCode::kDiskFull},
        {EDQUOT, ErrorCode::kDiskFull},           {EFBIG, ErrorCode::kDiskFull},
        {EEXIST, ErrorCode::kAlreadyExists},      {EIO, ErrorCode::kIoDevice},
        {ENXIO, ErrorCode::kCantAccessFile},  // a pipe nobody reads, a socket, a device at the name
        {EINVAL, ErrorCode::kGeneralFailure},     {EAGAIN, ErrorCode::kGeneralFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(CodeForErrno(c.error), c.code);
    }
}

}  // namespace
}  // namespace nivara::exchange
