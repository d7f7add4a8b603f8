// The file layer on Windows: the wide-character API, with Windows' own share
// modes. A reader asks for read access and lets others read; the writer asks
// for write access, creates or empties the file, and lets others read. Each
// side's share mode excludes the other's access, so a reader's open fails
// while the writer holds the file and the reverse, with
// ERROR_SHARING_VIOLATION (32). Every failure carries GetLastError() as it
// stands.
//
// The writer writes only a plain file at the order file's own name: anyone
// who can write the data folder could put a link there, and writing through
// it would empty whatever file the teacher's account may write. It opens the
// name itself (FILE_FLAG_OPEN_REPARSE_POINT), without emptying it, refuses a
// reparse point and a file with more than one name, a hard link
// (write_target_win32.h), and only then empties the file. The
// folders on the way, `data` included, may be links an administrator made.

#include <windows.h>

#include <string>

#include "file_error.h"
#include "file_layer.h"
#include "win32_text.h"
#include "write_target_win32.h"

namespace nivara::exchange {

const char* const kPathSeparator = "\\";

namespace {

DWORD LastErrorCode() {
    const DWORD error = ::GetLastError();
    return error != 0 ? error : static_cast<DWORD>(ErrorCode::kGeneralFailure);
}

[[noreturn]] void ThrowLastError() { throw FileError(static_cast<int>(LastErrorCode())); }

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowLastError();
    }
    return reinterpret_cast<std::intptr_t>(handle);
}

void CloseReporting(std::intptr_t& handle) {
    const HANDLE closing = AsHandle(handle);
    handle = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    if (!::CloseHandle(closing)) {
        ThrowLastError();
    }
}

void CloseQuietly(std::intptr_t handle) {
    if (AsHandle(handle) != INVALID_HANDLE_VALUE) {
        ::CloseHandle(AsHandle(handle));
    }
}

// Empties the file of `handle`, opened on the name itself, when it is a
// plain file; otherwise, or when that fails, the code to refuse it with.
DWORD EmptyPlainFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        return LastErrorCode();
    }
    if (const DWORD refusal = WriteTargetRefusal(information.dwFileAttributes, information.nNumberOfLinks)) {
        return refusal;
    }
    // The file pointer is at 0 after the open: the file ends there.
    return ::SetEndOfFile(handle) ? 0 : LastErrorCode();
}

// Opens the object at `path` itself for writing, creating a file when there
// is none, and empties it only when it is a plain file: nothing is emptied
// or written through a link.
std::intptr_t OpenPlainFileEmptied(const std::string& path) {
    const std::intptr_t handle = Open(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT);
    if (const DWORD refusal = EmptyPlainFile(AsHandle(handle))) {
        CloseQuietly(handle);
        throw FileError(static_cast<int>(refusal));
    }
    return handle;
}

}  // namespace

static_assert(ERROR_CANT_ACCESS_FILE == ErrorCode::kCantAccessFile, "one code for a link on every platform");

DWORD WriteTargetRefusal(DWORD attributes, DWORD links) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ERROR_CANT_ACCESS_FILE;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    return links > 1 ? ERROR_CANT_ACCESS_FILE : 0;
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    // MB_ERR_INVALID_CHARS: a byte that is not UTF-8 fails the conversion
    // rather than becoming U+FFFD, which would name another file.
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length <= 0 ||
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) != length) {
        throw FileError(ERROR_INVALID_NAME);
    }
    return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    // A lone surrogate (NTFS allows it in names) fails, as above.
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length <= 0 || ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, text.data(), length,
                                             nullptr, nullptr) != length) {
        throw FileError(ERROR_INVALID_NAME);
    }
    return text;
}

std::string CurrentDirectory() {
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        ThrowLastError();
    }
    std::wstring buffer(length, L'\0');
    const DWORD written = ::GetCurrentDirectoryW(length, buffer.data());
    if (written == 0 || written >= length) {
        ThrowLastError();
    }
    buffer.resize(written);
    return Utf8FromWide(buffer);
}

void CreateFolder(const std::string& path) {
    if (!::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) {
        ThrowLastError();
    }
}

// The reader follows links, at the name too: it reads a bounded first line
// and writes nothing, so a link can at most show it another word, which the
// files' writer could give it anyway; an administrator may link order files.
// kKeep is not carried out here yet: NTFS records last access lazily, if at all.
SharedReadFile::SharedReadFile(const std::string& path, AccessTime)
    : handle_(Open(path, GENERIC_READ, OPEN_EXISTING, 0)) {}

SharedReadFile::~SharedReadFile() { CloseQuietly(handle_); }

std::size_t SharedReadFile::Read(char* buffer, std::size_t size) {
    DWORD count = 0;
    const DWORD request = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!::ReadFile(AsHandle(handle_), buffer, request, &count, nullptr)) {
        ThrowLastError();
    }
    return count;
}

void SharedReadFile::Close() { CloseReporting(handle_); }

ExclusiveWriteFile::ExclusiveWriteFile(const std::string& path) : handle_(OpenPlainFileEmptied(path)) {}

ExclusiveWriteFile::~ExclusiveWriteFile() { CloseQuietly(handle_); }

void ExclusiveWriteFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD request = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(AsHandle(handle_), bytes.data(), request, &written, nullptr)) {
            ThrowLastError();
        }
        if (written == 0) {
            throw FileError(ErrorCode::kDiskFull);
        }
        bytes.remove_prefix(written);
    }
}

void ExclusiveWriteFile::Close() { CloseReporting(handle_); }

}  // namespace nivara::exchange
