#pragma once

// Runs a piece of a test in a real second process, as a second machine's
// program would run, optionally as an unprivileged user.

#include <functional>

namespace nivara::testing {

// Forks, runs `body` in the child and returns the child's exit status
// (body's result), or -1 when the child died otherwise.
int RunInChild(const std::function<int()>& body);

// As RunInChild, but the child first drops to the user "nobody" when it runs
// as root, so that file permissions apply to it.
int RunUnprivileged(const std::function<int()>& body);

}  // namespace nivara::testing
