// The file layer on Windows: the wide-character API, with Windows' own share
// modes. A reader asks for read access and lets others read; the writer asks
// for write access, creates or empties the file, and lets others read. Each
// side's share mode excludes the other's access, so a reader's open fails
// while the writer holds the file and the reverse, with
// ERROR_SHARING_VIOLATION (32). Every failure carries GetLastError() as it
// stands.

#include <windows.h>

#include <string>

#include "file_error.h"
#include "file_layer.h"
#include "win32_text.h"

namespace nivara::exchange {

const char* const kPathSeparator = "\\";

namespace {

[[noreturn]] void ThrowLastError() {
    const DWORD error = ::GetLastError();
    throw FileError(error != 0 ? static_cast<int>(error) : ErrorCode::kGeneralFailure);
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t Open(const std::string& path, DWORD access, DWORD disposition) {
    const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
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

}  // namespace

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

// kKeep is not carried out here yet: NTFS records last access lazily, if at all.
SharedReadFile::SharedReadFile(const std::string& path, AccessTime)
    : handle_(Open(path, GENERIC_READ, OPEN_EXISTING)) {}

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

ExclusiveWriteFile::ExclusiveWriteFile(const std::string& path) : handle_(Open(path, GENERIC_WRITE, CREATE_ALWAYS)) {}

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
