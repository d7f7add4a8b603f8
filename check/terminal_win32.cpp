// The terminal on Windows: the user's interface language, the wide command
// line, and output that reads right both on a console (WriteConsoleW, UTF-16,
// whatever the console's code page) and redirected to a file or a pipe
// (UTF-8 bytes).

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <iterator>

#include "terminal.h"
#include "win32_text.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

void WriteTo(DWORD which, const std::string& text) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) {
        return;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        std::wstring wide;
        try {
            wide = ex::WideFromUtf8(text);
        } catch (...) {
            wide.clear();
        }
        // WriteConsoleW takes a limited number of characters at a time.
        constexpr std::size_t kChunk = 8192;
        for (std::size_t start = 0; start < wide.size(); start += kChunk) {
            const DWORD count = static_cast<DWORD>(std::min(kChunk, wide.size() - start));
            DWORD written = 0;
            if (!::WriteConsoleW(handle, wide.data() + start, count, &written, nullptr)) {
                return;
            }
        }
        if (!wide.empty()) {
            return;
        }
    }
    for (std::size_t start = 0; start < text.size();) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size() - start, 1 << 20));
        if (!::WriteFile(handle, text.data() + start, count, &written, nullptr) || written == 0) {
            return;
        }
        start += written;
    }
}

}  // namespace

Charset TerminalCharset() { return Charset::kUtf8; }

std::string HostName() {
    wchar_t name[256] = L"";
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    try {
        return ex::Utf8FromWide(std::wstring(name, size));
    } catch (...) {
        return {};
    }
}

std::string UserName() {
    wchar_t name[257] = L"";  // UNLEN + 1
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!::GetUserNameW(name, &size) || size == 0) {
        return {};
    }
    try {
        return ex::Utf8FromWide(std::wstring(name, size - 1));  // the size counts the final null
    } catch (...) {
        return {};
    }
}

Language UserLanguage() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese : Language::kEnglish;
}

std::vector<std::string> CommandLineArguments(int, char**) {
    // main's char** is in the ANSI code page, which cannot hold every name:
    // the wide command line can.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        try {
            arguments.push_back(ex::Utf8FromWide(wide[i]));
        } catch (...) {
            // Not text (a lone surrogate): no folder or option has that name.
            // Passed on empty, which the arguments refuse with the usage line.
            arguments.emplace_back();
        }
    }
    ::LocalFree(wide);
    return arguments;
}

void WriteOut(const std::string& text) { WriteTo(STD_OUTPUT_HANDLE, text); }

void WriteError(const std::string& text) { WriteTo(STD_ERROR_HANDLE, text); }

}  // namespace nivara::check
