// The seat's start entry on Linux: the XDG autostart entry nivara-seat.desktop,
// in the user's autostart folder first, whose entry of the same name hides
// the system's. The folders may lie on a share (a home on a server): they are
// read by a worker under the share's deadline, and only a regular file of a
// bounded size is read, so a FIFO or a device at the entry's name cannot
// hold the check up.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "check_run.h"
#include "deadline.h"
#include "start_entry.h"

namespace nivara::check {

namespace {

// The autostart folders in the XDG order: the user's own first.
std::vector<std::string> AutostartFolders() {
    std::vector<std::string> folders;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (configHome != nullptr && *configHome == '/') {
        folders.push_back(std::string(configHome) + "/autostart");
    } else if (home != nullptr && *home == '/') {
        folders.push_back(std::string(home) + "/.config/autostart");
    }
    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    std::string dirs = configDirs != nullptr && *configDirs != '\0' ? configDirs : "/etc/xdg";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        if (colon > start) {
            folders.push_back(dirs.substr(start, colon - start) + "/autostart");
        }
        start = colon + 1;
    }
    return folders;
}

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::string ErrorWords(int error) {
    return "errno " + std::to_string(error) + ", " + std::generic_category().message(error);
}

bool IsProgram(const std::string& path) {
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// TryExec as the session looks for it: a path as it stands, a bare name on PATH.
std::optional<bool> ProgramFound(const std::string& program, const std::optional<std::string>& searchPath) {
    if (program.find('/') != std::string::npos) {
        return IsProgram(program);
    }
    if (!searchPath) {
        return std::nullopt;
    }
    for (const std::string& folder : Split(*searchPath, ':')) {
        if (IsProgram(folder + "/" + program)) {
            return true;
        }
    }
    return false;
}

// The entry at `file`, read when it is a regular file of a bounded size.
StartEntry ReadEntry(const std::string& file, const std::optional<std::string>& searchPath) {
    StartEntry entry{file, std::nullopt};
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        entry.read = EntryRead::kUnreadable;
        entry.readError = ErrorWords(errno);
        return entry;
    }
    struct stat status{};
    std::string text;
    if (::fstat(fd, &status) != 0) {
        entry.read = EntryRead::kUnreadable;
        entry.readError = ErrorWords(errno);
    } else if (!S_ISREG(status.st_mode)) {
        entry.read = EntryRead::kNotRegular;
    } else {
        char buffer[8192];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                entry.read = EntryRead::kUnreadable;
                entry.readError = ErrorWords(errno);
                break;
            }
            if (count == 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(count));
            if (text.size() > kMaxStartEntryBytes) {
                entry.read = EntryRead::kTooLong;
                break;
            }
        }
    }
    ::close(fd);
    if (entry.read != EntryRead::kRead) {
        return entry;
    }
    entry = StartEntryFrom(file, text);
    if (entry.folder && !entry.folder->empty() && entry.folder->front() == '/') {
        if (char* resolved = ::realpath(entry.folder->c_str(), nullptr)) {
            entry.resolvedFolder = resolved;
            std::free(resolved);
        }
    }
    if (entry.tryExec) {
        entry.tryExecFound = ProgramFound(*entry.tryExec, searchPath);
    }
    return entry;
}

std::optional<StartEntry> FindEntry(const std::vector<std::string>& folders,
                                    const std::optional<std::string>& searchPath) {
    for (const std::string& folder : folders) {
        const std::string file = folder + "/nivara-seat.desktop";
        struct stat status{};
        if (::stat(file.c_str(), &status) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                continue;  // none here, or a link to nothing, which the session passes over too
            }
            StartEntry unreadable{file, std::nullopt};
            unreadable.read = EntryRead::kUnreadable;
            unreadable.readError = ErrorWords(errno);
            return unreadable;
        }
        return ReadEntry(file, searchPath);
    }
    return std::nullopt;
}

}  // namespace

std::optional<StartEntry> SeatStartEntry() {
    const std::vector<std::string> folders = AutostartFolders();
    const std::optional<std::string> searchPath = Variable("PATH");
    // The worker gets copies: it may outlive this call when a folder hangs.
    const auto found = RunWithDeadline<std::optional<StartEntry>>(
        [folders, searchPath] { return FindEntry(folders, searchPath); }, ShareDeadline());
    if (!found) {
        std::string where;
        for (const std::string& folder : folders) {
            where += (where.empty() ? "" : ", ") + folder;
        }
        StartEntry unanswered{where, std::nullopt};
        unanswered.read = EntryRead::kUnanswered;
        return unanswered;
    }
    std::optional<StartEntry> entry = *found;
    if (entry) {
        if (const auto desktops = Variable("XDG_CURRENT_DESKTOP")) {
            entry->desktops = Split(*desktops, ':');
        }
    }
    return entry;
}

}  // namespace nivara::check
