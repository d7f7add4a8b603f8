#pragma once

// What the tests need to do differently on each platform.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace nivara::testing {

// Where the tests' work folders go: the system's temporary folder; on POSIX
// as root /tmp, which the child dropped to "nobody" can enter (root's TMPDIR
// may be private to root, as pam_tmpdir makes it).
std::filesystem::path TemporaryFolder();

// Takes away the right to write the file.
void MakeReadOnly(const std::string& path);

// Runs `body` where file permissions apply to it and returns its result: on
// POSIX as root in a child process dropped to the user "nobody".
int RunWherePermissionsApply(const std::function<int()>& body);

// Creates a file of `size` bytes that takes no room on disk (all zeros).
void MakeSparseFile(const std::string& path, std::uint64_t size);

// The most memory the process has held at once since it started, in bytes.
std::uint64_t PeakMemoryBytes();

}  // namespace nivara::testing
