#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace nivara::testing {

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        int result = 99;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    return WaitFor(pid);
}

int RunUnprivileged(const std::function<int()>& body) {
    return RunInChild([&] {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            return 98;
        }
        return body();
    });
}

HeldChild::HeldChild(const std::function<void()>& body) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        char byte = 'n';
        try {
            body();
            byte = 'y';
        } catch (...) {
        }
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);  // returns when the parent releases or dies
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    char byte = 'n';
    const bool gotReady = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    if (!gotReady) {
        Release();
        throw std::runtime_error("the held child failed to set up");
    }
}

HeldChild::~HeldChild() { Release(); }

void HeldChild::Release() {
    if (pid_ > 0) {
        ::close(releaseFd_);
        WaitFor(pid_);
        pid_ = -1;
    }
}

}  // namespace nivara::testing
