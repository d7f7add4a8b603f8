#pragma once

// The mount rules of docs/network-folders.md as one table: which file
// systems and options keep the sharing rule between the console and the
// seats, which void it, and which make a seat slow to see a new order.

#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "texts.h"

namespace nivara::check {

// A mounted file system, as the rules need it.
struct MountFacts {
    std::string fsType;                // "nfs", "nfs4", "cifs", "ext4", "fuse.sshfs", ...; on Windows "NTFS", ...
    std::string source;                // "fileserver:/export", "//server/share", "/dev/sda1", a UNC path
    std::string mountPoint;            // where it is mounted (a drive's root on Windows)
    std::vector<std::string> options;  // mount and file-system options together: "rw", "vers=3", "nolock", ...
    bool remote = false;               // a network or FUSE file system: other machines may share it
};

// One line of Linux's /proc/self/mountinfo (proc(5)), with the device
// numbers it names; nothing for a line that is not one.
struct MountInfoLine {
    unsigned major = 0;
    unsigned minor = 0;
    MountFacts facts;
};
std::optional<MountInfoLine> ParseMountInfoLine(const std::string& line);

// Whether a Linux file-system type is a network or FUSE one.
bool IsRemoteFileSystem(const std::string& fsType);

// Whether it is a FUSE one ("fuse", "fuse.sshfs", ...).
bool IsFuseFileSystem(const std::string& fsType);

// The value of option `name` ("vers" for "vers=3"), or nothing; a bare
// option ("nolock") gives "".
std::optional<std::string> OptionValue(const MountFacts& mount, const std::string& name);

// Whether the locks taken on this mount reach its server (mounts.h): only a
// FUSE file system can keep them on this machine without saying so.
enum class LockReach { kServer, kThisMachineOnly, kUnknown };

// The mount findings of `folder` on `mount`: one per rule that applies (a
// FAIL or a WARN), or one OK when none does. `locks`: where the lock test's
// lock was kept; `dataPresent`: whether data stands in the folder.
Findings JudgeMount(const std::string& folder, const MountFacts& mount, Role role, LockReach locks, bool dataPresent,
                    Language language);

}  // namespace nivara::check
