/*
 * Starts the helper with CreateProcessW and exchanges its input and output through two anonymous
 * pipes. The constructor keeps this side's pipe ends and closes the child's; closing the input
 * later tells a holding helper to finish. Wait then collects the exit code and closes the
 * remaining handles, and repeated calls return the stored code.
 */
#include <windows.h>

#include <stdexcept>

#include "helper_process.h"
#include "win32_text.h"

namespace nivara::testing {

namespace {

std::wstring HelperPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Accepts either kind of slash: C:\build\seat_test.exe gives C:\build\order_file_helper.exe.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"order_file_helper.exe";
}

// Arguments here are paths and words without quotes or trailing backslashes.
std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

struct HelperProcess::Platform {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;
    HANDLE output = nullptr;
};

HelperProcess::HelperProcess(const std::vector<std::string>& arguments) : platform_(new Platform) {
    // Both ends of each pipe start out inheritable, which the child's ends need. This side's ends
    // then lose the flag; a child that inherited the write end of its own input would never see
    // that input end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &platform_->input, &inherit, 0) ||
        !::CreatePipe(&platform_->output, &childOutput, &inherit, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    ::SetHandleInformation(platform_->input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(platform_->output, HANDLE_FLAG_INHERIT, 0);

    const std::wstring program = HelperPath();
    // The program's name is repeated as the first word because the child takes argv[0] from the
    // command line; the mode then lands in argv[1].
    std::wstring commandLine = Quoted(program);
    for (const auto& argument : arguments) {
        commandLine += L" " + Quoted(exchange::WideFromUtf8(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    // The helper shares the test's error stream, so its messages appear with the test's output.
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    // TRUE lets the child inherit the pipe handles.
    const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &platform_->process);
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
    // The child's ends are already closed here, whether or not it started. If this process kept
    // the output's write end open, reading would not end when the helper dies.
    if (!started) {
        throw std::runtime_error("CreateProcessW failed");
    }
}

HelperProcess::~HelperProcess() {
    Wait();
    delete platform_;
}

bool HelperProcess::WaitReady() {
    std::string line;
    char byte = 0;
    DWORD count = 0;
    while (::ReadFile(platform_->output, &byte, 1, &count, nullptr) && count == 1 && byte != '\n') {
        // A C++ stream in text mode writes a newline as CR LF on Windows, so the CR is dropped
        // before the comparison.
        if (byte != '\r') {
            line.push_back(byte);
        }
    }
    return line == "ready";
}

void HelperProcess::Release() {
    if (platform_->input != nullptr) {
        ::CloseHandle(platform_->input);
        platform_->input = nullptr;
    }
}

int HelperProcess::Wait() {
    Release();
    if (platform_->process.hProcess != nullptr) {
        ::WaitForSingleObject(platform_->process.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(platform_->process.hProcess, &code);
        exitCode_ = static_cast<int>(code);
        ::CloseHandle(platform_->process.hProcess);
        ::CloseHandle(platform_->process.hThread);
        ::CloseHandle(platform_->output);
        // The null handle marks the process as collected and keeps its handles from being closed
        // twice.
        platform_->process.hProcess = nullptr;
    }
    return exitCode_;
}

int RunHelper(const std::vector<std::string>& arguments) { return HelperProcess(arguments).Wait(); }

}  // namespace nivara::testing
