/*
 * Starts the helper with fork and exec and talks to it through two pipes, one to its standard
 * input and one from its standard output. The helper's first line says whether it is ready,
 * closing its input tells it to finish, and waitpid then yields its exit code.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "helper_process.h"

namespace nivara::testing {

namespace {

std::string HelperPath() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        throw std::runtime_error("cannot find the test program");
    }
    std::string path(self, static_cast<std::size_t>(length));
    // Keeps everything up to the last slash: /build/seat_test gives /build/order_file_helper.
    return path.substr(0, path.rfind('/') + 1) + "order_file_helper";
}

}  // namespace

struct HelperProcess::Platform {
    pid_t pid = -1;
    int input = -1;   // the helper's standard input
    int output = -1;  // the helper's standard output
};

HelperProcess::HelperProcess(const std::vector<std::string>& arguments) : platform_(new Platform) {
    int toHelper[2];
    int fromHelper[2];
    if (::pipe(toHelper) != 0 || ::pipe(fromHelper) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string program = HelperPath();
    // These pointers refer to the strings in program and arguments, which must stay unchanged
    // until execv has run.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    platform_->pid = ::fork();
    // The child closes its copy of the input pipe's write end; otherwise it would keep its own
    // input open and never see the end. Exit code 127 means that execv failed.
    if (platform_->pid == 0) {
        ::dup2(toHelper[0], 0);
        ::dup2(fromHelper[1], 1);
        ::close(toHelper[1]);
        ::close(fromHelper[0]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toHelper[0]);
    ::close(fromHelper[1]);
    platform_->input = toHelper[1];
    platform_->output = fromHelper[0];
}

HelperProcess::~HelperProcess() {
    Wait();
    delete platform_;
}

bool HelperProcess::WaitReady() {
    std::string line;
    char byte = 0;
    // Reading single bytes takes nothing past the newline. If the helper ends without a full line,
    // the loop stops and the comparison decides.
    while (::read(platform_->output, &byte, 1) == 1 && byte != '\n') {
        line.push_back(byte);
    }
    return line == "ready";
}

void HelperProcess::Release() {
    if (platform_->input >= 0) {
        ::close(platform_->input);
        platform_->input = -1;
    }
}

int HelperProcess::Wait() {
    // A holding helper ends only when its input closes, so waiting without this would block
    // forever.
    Release();
    if (platform_->pid > 0) {
        int status = 0;
        while (::waitpid(platform_->pid, &status, 0) < 0) {
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::close(platform_->output);
        // Marks the child as collected, so a later call, such as the destructor's, just returns
        // the stored code.
        platform_->pid = -1;
    }
    return exitCode_;
}

int RunHelper(const std::vector<std::string>& arguments) { return HelperProcess(arguments).Wait(); }

}  // namespace nivara::testing
