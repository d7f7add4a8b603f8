#include "deadline.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nivara::check {

namespace {
std::atomic<bool> gHanging{false};
}

bool SomeWorkHangs() { return gHanging.load(); }

void detail::MarkHanging() { gHanging.store(true); }

void EndNow(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    // exit() would run the destructors of what a hanging piece still uses.
    std::_Exit(status);
}

}  // namespace nivara::check
