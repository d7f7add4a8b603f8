/*
 * Runs a callable in a forked copy of the test process and passes its int back as the exit status.
 * Only the low 8 bits survive that trip: a result of 256 comes back as 0.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace nivara::testing {

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt waitpid while the child is still running, so the call is repeated.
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
        // 99 stays in place when the body throws, so the exception never unwinds into the parent's
        // test code copied by fork.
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
        // The group goes first: once the user is changed, the process may no longer change its
        // group. 98 reports a failed drop, and the body is then not run.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            return 98;
        }
        return body();
    });
}

}  // namespace nivara::testing
