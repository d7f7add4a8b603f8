// Access checks on Windows: the file's attributes, and the system's own
// access check (AccessCheck) of this process's token against the file's
// security descriptor. Nothing here opens a file: the descriptor is asked
// for by name.

#include <windows.h>

#include <aclapi.h>
#include <lmcons.h>

#include <vector>

#include "access.h"
#include "file_error.h"
#include "win32_text.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

// The name as the wide-character API takes it; a name that is not UTF-8
// names nothing on Windows.
std::wstring Wide(const std::string& path) {
    try {
        return ex::WideFromUtf8(path);
    } catch (...) {
        return {};
    }
}

// The attributes at `path`, the name itself looked at (a reparse point is
// not followed); INVALID_FILE_ATTRIBUTES with the error where there are none.
DWORD AttributesAt(const std::wstring& path, DWORD& error) {
    error = ERROR_SUCCESS;
    if (path.empty()) {
        error = ERROR_INVALID_NAME;
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return attributes;
    }
    error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
        // A file held open without sharing still shows in its folder's listing.
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            error = ERROR_SUCCESS;
            attributes = found.dwFileAttributes;
        }
    }
    return attributes;
}

// The owner and the DACL of `path`; empty when the system does not give them.
std::vector<BYTE> SecurityOf(const std::wstring& path) {
    constexpr SECURITY_INFORMATION kWanted =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    ::GetFileSecurityW(path.c_str(), kWanted, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    std::vector<BYTE> descriptor(size);
    if (!::GetFileSecurityW(path.c_str(), kWanted, descriptor.data(), size, &size)) {
        return {};
    }
    return descriptor;
}

GENERIC_MAPPING FileMapping() { return {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS}; }

// This process's token as AccessCheck wants it: an impersonation token.
HANDLE ImpersonationToken() {
    HANDLE process = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process)) {
        return nullptr;
    }
    HANDLE impersonation = nullptr;
    if (!::DuplicateToken(process, SecurityImpersonation, &impersonation)) {
        impersonation = nullptr;
    }
    ::CloseHandle(process);
    return impersonation;
}

// This process's own account, as a SID in a buffer of its own.
std::vector<BYTE> OwnSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool got = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    if (!got) {
        return {};
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const BYTE* start = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(start, start + ::GetLengthSid(sid));
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return ::IsWellKnownSid(sid, type) != FALSE; }

bool IsOnReadOnlyVolume(const std::wstring& path) {
    std::vector<wchar_t> root(path.size() + 2);
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return false;
    }
    DWORD flags = 0;
    return ::GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace

// Absolute by the system's own rules (drive-relative names, "..", "/"), the
// trailing backslash off as a working folder has it. Links are not resolved:
// Windows keeps a working folder, and a shortcut its start folder, as named.
// Compared as written, case included.
std::string CanonicalFolder(const std::string& folder) {
    const std::wstring name = ex::WideFromUtf8(folder);
    const DWORD length = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    const DWORD written = length == 0 ? 0 : ::GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        throw ex::FileError(static_cast<int>(::GetLastError()));
    }
    full.resize(written);
    while (full.size() > 3 && full.back() == L'\\') {
        full.pop_back();
    }
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw ex::FileError(ex::ErrorCode::kPathNotFound);
    }
    return ex::Utf8FromWide(full);
}

FileKind KindAt(const std::string& path) {
    DWORD error = ERROR_SUCCESS;
    const DWORD attributes = AttributesAt(Wide(path), error);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::kMissing : FileKind::kUnknown;
    }
    // A reparse point (a symbolic link, a junction, a mount point) leads
    // elsewhere, as a link does.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return FileKind::kLink;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileKind::kFolder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return FileKind::kDevice;
    }
    return FileKind::kRegular;
}

bool MayWrite(const std::string& path) {
    const std::wstring name = Wide(path);
    DWORD error = ERROR_SUCCESS;
    const DWORD attributes = AttributesAt(name, error);
    if (attributes == INVALID_FILE_ATTRIBUTES || IsOnReadOnlyVolume(name)) {
        return false;
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The read-only attribute refuses writing a file whatever its rights
    // say; on a folder Windows ignores it.
    if (!folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    std::vector<BYTE> descriptor = SecurityOf(name);
    const HANDLE token = ImpersonationToken();
    if (descriptor.empty() || token == nullptr) {
        if (token != nullptr) {
            ::CloseHandle(token);
        }
        return false;
    }
    // A folder: adding a file to it; a file: writing it.
    DWORD desired = folder ? FILE_ADD_FILE : FILE_GENERIC_WRITE;
    GENERIC_MAPPING mapping = FileMapping();
    ::MapGenericMask(&desired, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const BOOL checked =
        ::AccessCheck(descriptor.data(), token, desired, &mapping, &privileges, &privilegesSize, &granted, &allowed);
    ::CloseHandle(token);
    return checked && allowed;
}

// Counted as someone else: any account or group granted a right to write
// the contents (or the rights themselves) besides the owner, this account,
// the Administrators and SYSTEM. Deny entries are not weighed against the
// allow entries: this may warn of a right that a deny entry takes back, but
// it never misses one. Share permissions on a server are not seen.
bool OthersMayWrite(const std::string& path) {
    std::vector<BYTE> descriptor = SecurityOf(Wide(path));
    if (descriptor.empty()) {
        return false;
    }
    PSECURITY_DESCRIPTOR security = descriptor.data();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted)) {
        return false;
    }
    if (!present || dacl == nullptr) {
        return true;  // no DACL: everyone may do everything
    }
    PSID owner = nullptr;
    if (!::GetSecurityDescriptorOwner(security, &owner, &defaulted)) {
        owner = nullptr;
    }
    std::vector<BYTE> self = OwnSid();
    const GENERIC_MAPPING mapping = FileMapping();
    constexpr DWORD kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(dacl, index, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        DWORD mask = allowed->Mask;
        GENERIC_MAPPING map = mapping;
        ::MapGenericMask(&mask, &map);
        if ((mask & kWriting) == 0) {
            continue;
        }
        const PSID sid = &allowed->SidStart;
        if ((owner != nullptr && ::EqualSid(sid, owner)) || (!self.empty() && ::EqualSid(sid, self.data())) ||
            IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinLocalSystemSid) ||
            IsWellKnown(sid, WinCreatorOwnerSid)) {
            continue;
        }
        return true;
    }
    return false;
}

// One look at a name: its attributes, then, opened for its attributes only
// (no data, sharing everything, so the console's writer is never kept
// out) and through a reparse point, what it leads to and its count of
// names. A folder's listing right is told by listing it; reading a file is
// left to the read, whose own error tells.
PathFacts LookAt(const std::string& path) {
    PathFacts facts;
    const std::wstring name = Wide(path);
    DWORD error = ERROR_SUCCESS;
    const DWORD attributes = AttributesAt(name, error);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        facts.kind = facts.throughKind = missing ? FileKind::kMissing : FileKind::kUnknown;
        facts.lookError = missing ? 0 : static_cast<int>(error);
        return facts;
    }
    facts.kind = facts.throughKind = KindAt(path);
    const HANDLE handle =
        ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (::GetFileInformationByHandle(handle, &information)) {
            facts.names = information.nNumberOfLinks;
            if (facts.kind == FileKind::kLink) {
                facts.throughKind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder
                                                                                                   : FileKind::kRegular;
            }
        }
        if (facts.kind == FileKind::kLink) {
            wchar_t target[MAX_PATH * 4];
            const DWORD length = ::GetFinalPathNameByHandleW(handle, target, MAX_PATH * 4, FILE_NAME_NORMALIZED);
            if (length > 0 && length < MAX_PATH * 4) {
                std::wstring text(target, length);
                if (text.rfind(L"\\\\?\\UNC\\", 0) == 0) {
                    text = L"\\" + text.substr(7);
                } else if (text.rfind(L"\\\\?\\", 0) == 0) {
                    text = text.substr(4);
                }
                try {
                    facts.linkTarget = ex::Utf8FromWide(text);
                } catch (...) {
                }
            }
        }
        ::CloseHandle(handle);
    } else if (facts.kind == FileKind::kLink) {
        facts.throughKind = FileKind::kMissing;  // a link that leads nowhere
        return facts;
    }
    if (facts.throughKind == FileKind::kFolder) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((name + L"\\*").c_str(), &found);
        facts.mayRead = search != INVALID_HANDLE_VALUE || ::GetLastError() == ERROR_FILE_NOT_FOUND;
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
        }
        facts.mayEnter = true;  // every account may pass through folders (the bypass-traverse privilege)
    } else {
        facts.mayRead = true;
    }
    facts.mayWrite = MayWrite(path);
    facts.othersMayWrite = OthersMayWrite(path);
    return facts;
}

std::string AccountName() {
    wchar_t name[UNLEN + 1];
    DWORD size = UNLEN + 1;
    if (!::GetUserNameW(name, &size) || size == 0) {
        return "?";
    }
    try {
        return ex::Utf8FromWide(std::wstring(name, size - 1));
    } catch (...) {
        return "?";
    }
}

bool IsAdministrator() {
    // The Administrators group counts only in an elevated token: under UAC a
    // member's everyday token holds it for denying only.
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    BOOL member = FALSE;
    return ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, buffer, &size) &&
           ::CheckTokenMembership(nullptr, buffer, &member) && member;
}

}  // namespace nivara::check
