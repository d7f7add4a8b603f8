// The programs on Linux: /proc for the running ones, the executable's own
// folder for the installed ones (the seat's start entry: start_entry_posix.cpp).

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "processes.h"

namespace nivara::check {

namespace {

std::optional<std::string> LinkTarget(const std::string& link) {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0 || static_cast<std::size_t>(length) == buffer.size()) {
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string AccountOf(uid_t uid) {
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

}  // namespace

std::vector<ProgramProcess> RunningPrograms() {
    std::vector<ProgramProcess> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        if (name != "NivaraSeat" && name != "NivaraDesk") {
            continue;
        }
        struct stat status{};
        if (::stat(base.c_str(), &status) != 0) {
            continue;  // ended meanwhile
        }
        // The kernel names the working folder without asking its file
        // system, so a dead share cannot hold this up; it refuses another
        // account's (EACCES) unless this one may trace it.
        found.push_back({name, pid, AccountOf(status.st_uid), LinkTarget(base + "/cwd")});
    }
    ::closedir(proc);
    return found;
}

bool InstalledBesideCheck(const std::string& program) {
    const auto self = LinkTarget("/proc/self/exe");
    if (!self) {
        return false;
    }
    const std::string folder = self->substr(0, self->find_last_of('/') + 1);
    return ::access((folder + program).c_str(), X_OK) == 0;
}

}  // namespace nivara::check
