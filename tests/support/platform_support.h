#pragma once

// What the tests need to do differently on each platform.

#include <functional>
#include <string>

namespace nivara::testing {

// Takes away the right to write the file.
void MakeReadOnly(const std::string& path);

// Runs `body` where file permissions apply to it and returns its result: on
// POSIX as root in a child process dropped to the user "nobody".
int RunWherePermissionsApply(const std::function<int()>& body);

}  // namespace nivara::testing
