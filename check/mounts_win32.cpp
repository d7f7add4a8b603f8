// The volume holding a folder on Windows: its root, the drive's type, the
// UNC path of a network drive and the file system's name, as the mount
// rules take them. Windows has no mount options that void the locks: the
// redirector carries every share mode and lock to the server.

#include <windows.h>

#include <winnetwk.h>

#include <vector>

#include "file_error.h"
#include "mounts.h"
#include "win32_text.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

std::string DriveTypeName(UINT type) {
    switch (type) {
        case DRIVE_REMOTE:
            return "remote";
        case DRIVE_FIXED:
            return "fixed";
        case DRIVE_REMOVABLE:
            return "removable";
        case DRIVE_CDROM:
            return "cdrom";
        case DRIVE_RAMDISK:
            return "ramdisk";
        default:
            return "unknown";
    }
}

bool IsUnc(const std::wstring& path) { return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\'; }

// The UNC path of a folder on a mapped network drive ("\\server\share\room1"
// for "Z:\room1"); nothing for a local one.
std::optional<std::wstring> UniversalName(const std::wstring& folder) {
    DWORD size = 1024;
    std::vector<BYTE> buffer(size);
    DWORD result = ::WNetGetUniversalNameW(folder.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (result == ERROR_MORE_DATA) {
        buffer.resize(size);
        result = ::WNetGetUniversalNameW(folder.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    }
    if (result != NO_ERROR) {
        return std::nullopt;
    }
    return std::wstring(reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buffer.data())->lpUniversalName);
}

}  // namespace

std::optional<MountFacts> MountHolding(const std::string& folder) {
    const std::wstring path = ex::WideFromUtf8(folder);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw ex::FileError(static_cast<int>(::GetLastError()));
    }
    std::vector<wchar_t> root(path.size() + 2);
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return std::nullopt;
    }
    const std::wstring rootPath(root.data());
    const UINT driveType = ::GetDriveTypeW(rootPath.c_str());
    // The file system is asked through the folder itself, not through the
    // root path: Wine 10 gives each Unix mount point as a mounted folder's
    // root ("Z:\tmp\") and then answers ERROR_DIR_NOT_ROOT for it there.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    wchar_t fileSystem[MAX_PATH + 1] = {};
    DWORD flags = 0;
    const BOOL told =
        ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, fileSystem, MAX_PATH + 1);
    ::CloseHandle(handle);
    if (!told) {
        return std::nullopt;
    }
    MountFacts facts;
    facts.fsType = ex::Utf8FromWide(fileSystem);
    facts.mountPoint = ex::Utf8FromWide(rootPath);
    facts.remote = driveType == DRIVE_REMOTE || IsUnc(rootPath);
    facts.source = IsUnc(path) ? folder : ex::Utf8FromWide(UniversalName(path).value_or(rootPath));
    facts.options.push_back(DriveTypeName(driveType));
    facts.options.push_back((flags & FILE_READ_ONLY_VOLUME) != 0 ? "ro" : "rw");
    return facts;
}

LockReach WhereLockIsKept(const std::string&, const MountFacts&) {
    // Share modes are kept by the file system that holds the file, and a
    // network drive's by its server: none stays on this machine alone.
    return LockReach::kServer;
}

}  // namespace nivara::check
