// The programs on Windows: the process list (Toolhelp), the packages' install
// folders, and the seat's shortcut in the Startup folder that the seat's MSI
// installs.

#include <windows.h>

#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <vector>

#include "processes.h"
#include "terminal.h"
#include "win32_text.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

std::string Utf8OrEmpty(const std::wstring& wide) {
    try {
        return ex::Utf8FromWide(wide);
    } catch (...) {
        return {};
    }
}

// The account a process runs as; where this account may not open it (another
// user's process, without administrator rights), that is said instead.
std::string AccountOf(DWORD pid) {
    const std::string hidden = Say(UserLanguage(), "hidden from this account", "このアカウントには見えません");
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        return hidden;
    }
    HANDLE token = nullptr;
    const bool opened = ::OpenProcessToken(process, TOKEN_QUERY, &token);
    ::CloseHandle(process);
    if (!opened) {
        return hidden;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool got = size != 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    if (!got) {
        return hidden;
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use)) {
        return Utf8OrEmpty(name);
    }
    // An account without a name here (a domain out of reach): its SID.
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) {
        return hidden;
    }
    const std::string sidText = Utf8OrEmpty(text);
    ::LocalFree(text);
    return sidText;
}

std::wstring OwnFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            const std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L'\\') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::wstring> KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        ::CoTaskMemFree(path);
        return std::nullopt;
    }
    std::wstring folder(path);
    ::CoTaskMemFree(path);
    return folder;
}

// The start-in folder of the shortcut `link`, as it stands (without the
// trailing backslash that Windows Installer leaves on a folder's path);
// nothing when it names none.
std::optional<std::string> ShortcutFolder(const std::wstring& link) {
    // COM for this call only; a thread that has it already keeps its own.
    const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::string> folder;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t directory[MAX_PATH + 1] = {};
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetWorkingDirectory(directory, MAX_PATH + 1)) && directory[0] != L'\0') {
                std::wstring text(directory);
                while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) {
                    text.pop_back();
                }
                folder = Utf8OrEmpty(text);
            }
            file->Release();
        }
        shellLink->Release();
    }
    if (SUCCEEDED(initialized)) {
        ::CoUninitialize();
    }
    return folder;
}

}  // namespace

ProcessList RunningPrograms() {
    ProcessList found;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        found.othersHiddenBy = "the process list cannot be read";
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        for (const wchar_t* program : {L"NivaraSeat", L"NivaraDesk"}) {
            if (::lstrcmpiW(entry.szExeFile, (std::wstring(program) + L".exe").c_str()) != 0) {
                continue;
            }
            // Windows keeps another process's working folder in that
            // process's own memory only, which a check does not read:
            // hidden, never guessed.
            found.processes.push_back({Utf8OrEmpty(program), static_cast<long>(entry.th32ProcessID),
                                       AccountOf(entry.th32ProcessID), std::nullopt, WorkDirUnseen::kHidden});
        }
    }
    ::CloseHandle(snapshot);
    return found;
}

// The zip holds every executable in one folder; the MSIs put each program in
// a folder of its own under Program Files (NivaraSeat\, NivaraDesk\) and the
// check in Nivara\ beside them.
bool InstalledBesideCheck(const std::string& program) {
    const std::wstring folder = OwnFolder();
    if (folder.empty()) {
        return false;
    }
    const std::wstring name = ex::WideFromUtf8(program);
    return IsFile(folder + name + L".exe") || IsFile(folder + L"..\\" + name + L"\\" + name + L".exe");
}

// The user's own Startup folder first, then the all-users one where the
// seat's MSI puts its shortcut: a shortcut of the same name in the user's
// starts a second seat, in its own folder.
std::optional<StartEntry> SeatStartEntry() {
    for (REFKNOWNFOLDERID id : {FOLDERID_Startup, FOLDERID_CommonStartup}) {
        const auto folder = KnownFolder(id);
        if (!folder) {
            continue;
        }
        const std::wstring link = *folder + L"\\NivaraSeat.lnk";
        if (!IsFile(link)) {
            continue;
        }
        return StartEntry{Utf8OrEmpty(link), ShortcutFolder(link)};
    }
    return std::nullopt;
}

}  // namespace nivara::check
