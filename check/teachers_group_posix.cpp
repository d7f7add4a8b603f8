#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "teachers_group.h"

namespace nivara::check {

namespace {

bool InGroup(gid_t group) {
    if (::getegid() == group) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    if (count <= 0 || ::getgroups(count, groups.data()) != count) {
        return false;
    }
    for (const gid_t member : groups) {
        if (member == group) {
            return true;
        }
    }
    return false;
}

std::string GroupName(gid_t group) {
    std::vector<char> buffer(16384);
    struct group entry{};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->gr_name;
    }
    return std::to_string(group);
}

}  // namespace

std::string OwnWritersGroup(const std::string& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IWOTH) != 0 || (status.st_mode & S_IWGRP) == 0) {
        return "";
    }
    // With an access ACL the group bits are its mask, which may let named
    // accounts write too: not the plain group this judges.
    if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) {
        return "";
    }
    return InGroup(status.st_gid) ? GroupName(status.st_gid) : "";
}

}  // namespace nivara::check
