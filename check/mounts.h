#pragma once

// The file system holding a folder, as the mount rules (mount_rules.h) need
// it. One implementation per platform: mounts_posix.cpp reads Linux's
// /proc/self/mountinfo; mounts_win32.cpp asks for the drive's type, its
// UNC path and its file system's name.

#include <optional>
#include <string>

#include "mount_rules.h"

namespace nivara::check {

// The mount holding `folder`, matched by the folder's device; nothing when
// the system does not tell. Throws FileError when `folder` cannot be looked
// at. May hang on a share that stops answering: call it on a worker.
std::optional<MountFacts> MountHolding(const std::string& folder);

// Where the lock this process holds on `lockedFile` while this is called is
// kept: with the server, or by this machine's kernel only (a FUSE file
// system that does not carry locks to its server). kUnknown where the
// system does not tell.
LockReach WhereLockIsKept(const std::string& lockedFile, const MountFacts& mount);

}  // namespace nivara::check
