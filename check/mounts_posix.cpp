// The mount holding a folder on Linux: /proc/self/mountinfo, matched by the
// folder's device; where a FUSE file system keeps its locks: /proc/locks.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "file_error.h"
#include "mounts.h"
#include "posix_error_code.h"

namespace nivara::check {

namespace ex = nivara::exchange;

namespace {

bool Within(const std::string& folder, const std::string& mountPoint) {
    if (mountPoint == "/") {
        return true;
    }
    return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

}  // namespace

std::optional<MountFacts> MountHolding(const std::string& folder) {
    struct stat status{};
    if (::stat(folder.c_str(), &status) != 0) {
        throw ex::FileError(ex::CodeForErrno(errno));
    }
    std::ifstream mountInfo("/proc/self/mountinfo");
    // Bind mounts share a device: the deepest one over the folder is the one
    // its path goes through (a later line is mounted over an earlier one).
    // A btrfs subvolume's files carry a device of their own that no line
    // names: there the deepest mount over the folder's path tells.
    std::optional<MountFacts> overFolder;
    std::optional<MountFacts> sameDevice;
    std::optional<MountFacts> overPath;
    const auto deeper = [](const std::optional<MountFacts>& best, const MountFacts& facts) {
        return !best || facts.mountPoint.size() >= best->mountPoint.size();
    };
    for (std::string line; std::getline(mountInfo, line);) {
        const auto parsed = ParseMountInfoLine(line);
        if (!parsed) {
            continue;
        }
        const bool device = parsed->major == major(status.st_dev) && parsed->minor == minor(status.st_dev);
        const bool within = Within(folder, parsed->facts.mountPoint);
        if (device && within && deeper(overFolder, parsed->facts)) {
            overFolder = parsed->facts;
        }
        if (device && !sameDevice) {
            sameDevice = parsed->facts;
        }
        if (within && deeper(overPath, parsed->facts)) {
            overPath = parsed->facts;
        }
    }
    return overFolder ? overFolder : sameDevice ? sameDevice : overPath;
}

LockReach WhereLockIsKept(const std::string& lockedFile, const MountFacts& mount) {
    if (mount.fsType != "fuse" && mount.fsType.rfind("fuse.", 0) != 0) {
        return LockReach::kServer;  // the kernel's own clients carry locks to their servers
    }
    // A FUSE server that takes locks gets them without the kernel keeping a
    // copy; one that does not leaves them to the kernel, and /proc/locks lists
    // them ("1: OFDLCK ADVISORY READ -1 00:2f:1234 0 EOF", the device in hex).
    struct stat status{};
    if (::stat(lockedFile.c_str(), &status) != 0) {
        return LockReach::kUnknown;
    }
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%lu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    if (!locks) {
        return LockReach::kUnknown;
    }
    for (std::string line; std::getline(locks, line);) {
        std::stringstream fields(line);
        for (std::string field; fields >> field;) {
            if (field == device) {
                return LockReach::kThisMachineOnly;
            }
        }
    }
    return LockReach::kServer;
}

}  // namespace nivara::check
