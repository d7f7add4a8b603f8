// The programs on Linux: /proc for the running ones, the executable's own
// folder for the installed ones (the seat's start entry: start_entry_posix.cpp).

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "mount_rules.h"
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

// A process's working folder, or why it cannot be named.
void ReadWorkDir(const std::string& link, ProgramProcess& process) {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length >= 0 && static_cast<std::size_t>(length) < buffer.size()) {
        process.workDir = std::string(buffer.data(), static_cast<std::size_t>(length));
        return;
    }
    const int error = length < 0 ? errno : ENAMETOOLONG;
    process.unseen = error == EACCES || error == EPERM   ? WorkDirUnseen::kHidden
                     : error == ENOENT || error == ESRCH ? WorkDirUnseen::kEnded
                     : error == ENAMETOOLONG             ? WorkDirUnseen::kTooLong
                                                         : WorkDirUnseen::kOther;
}

// A process's name (/proc/PID/comm); nothing with the reason in `error`.
std::optional<std::string> ProcessName(const std::string& base, int& error) {
    const int file = ::open((base + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        error = errno;
        return std::nullopt;
    }
    char name[64];
    const ssize_t length = ::read(file, name, sizeof name);
    error = length < 0 ? errno : 0;
    ::close(file);
    if (length < 0) {
        return std::nullopt;
    }
    std::string text(name, static_cast<std::size_t>(length));
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// What hides other accounts' processes from this one: /proc mounted with
// hidepid (proc(5)), unless this account is root or in the exempt group.
std::string HiddenBy() {
    if (::geteuid() == 0) {
        return {};
    }
    // The last line for /proc is the mount on top, the one /proc names.
    std::optional<MountFacts> proc;
    std::ifstream mountInfo("/proc/self/mountinfo");
    for (std::string line; std::getline(mountInfo, line);) {
        const auto parsed = ParseMountInfoLine(line);
        if (parsed && parsed->facts.mountPoint == "/proc" && parsed->facts.fsType == "proc") {
            proc = parsed->facts;
        }
    }
    const auto hidepid = proc ? OptionValue(*proc, "hidepid") : std::nullopt;
    if (!hidepid || *hidepid == "0" || *hidepid == "off") {
        return {};
    }
    if (const auto gid = OptionValue(*proc, "gid")) {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
        const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
        for (int i = 0; i < count; ++i) {
            if (std::to_string(groups[static_cast<std::size_t>(i)]) == *gid) {
                return {};
            }
        }
        if (std::to_string(::getegid()) == *gid) {
            return {};
        }
    }
    return "hidepid=" + *hidepid + " on /proc";
}

std::string AccountOf(uid_t uid) {
    const struct passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

}  // namespace

ProcessList RunningPrograms() {
    ProcessList found;
    found.othersHiddenBy = HiddenBy();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        found.othersHiddenBy = "/proc cannot be read";
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        const std::string base = std::string("/proc/") + entry->d_name;
        int error = 0;
        const auto name = ProcessName(base, error);
        if (!name) {
            // Ended meanwhile is no process; refused (hidepid=1) is one that
            // might be a seat.
            found.unnamed += error != ENOENT && error != ESRCH;
            continue;
        }
        if (*name != "NivaraSeat" && *name != "NivaraDesk") {
            continue;
        }
        struct stat status{};
        if (::stat(base.c_str(), &status) != 0) {
            continue;  // ended meanwhile
        }
        // The kernel names the working folder without asking its file
        // system, so a dead share cannot hold this up; it refuses another
        // account's (EACCES) unless this one may trace it.
        ProgramProcess process{*name, pid, AccountOf(status.st_uid), std::nullopt};
        ReadWorkDir(base + "/cwd", process);
        found.processes.push_back(std::move(process));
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
