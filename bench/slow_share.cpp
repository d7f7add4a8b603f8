// A slow file server on this machine: a FUSE passthrough that serves a
// folder with a set delay on every operation, as a loaded server a network
// away would answer, and counts the operations by type. Locks pass through
// to the folder underneath as open file description locks, one per open of
// the client, so the share-mode emulation of the order files meets a real
// lock on the server's side.
//
//   slow_share [--delay-us N] [--no-cache] [--no-locks] [--lock-fails] [--counts FILE] FOLDER MOUNTPOINT
//              [FUSE OPTIONS]
//
//   --delay-us N   wait N microseconds before answering each operation (default 2000)
//   --no-cache     the kernel keeps no attributes or names (timeouts 0);
//                  otherwise it keeps them for 1 s, as libfuse does by default
//   --counts FILE  where SIGRTMIN writes the operations counted so far
//   --no-locks     take no locks: the client's kernel keeps them on its own
//                  machine, as it does for sshfs and other FUSE file systems
//                  without locks
//   --lock-fails   refuse every lock with ENOLCK, as an NFS client does when
//                  the lock manager does not answer
//
// Signals: SIGUSR1 stops answering (every operation, under way or new, waits;
// the client's interrupts still end a call with EINTR, as an NFS client gives
// up a call on a fatal signal), SIGUSR2 answers again, SIGRTMIN writes the
// counts. SIGRTMIN+1 is libfuse's, for the interrupts.
// It runs in the foreground until unmounted (fusermount3 -u, umount) or
// ended with SIGTERM.

#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Operation {
    kGetattr,
    kLookupMiss,  // not an operation of its own: getattr of a missing name
    kReaddir,
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kTruncate,
    kFlush,
    kRelease,
    kFsync,
    kLock,
    kMkdir,
    kUnlink,
    kRmdir,
    kRename,
    kChmod,
    kUtimens,
    kStatfs,
    kReadlink,
    kSymlink,
    kMknod,
    kOperationCount,
};

constexpr const char* kOperationNames[kOperationCount] = {
    "getattr", "getattr_missing", "readdir", "open",     "create",  "read",   "write", "truncate",
    "flush",   "release",         "fsync",   "lock",     "mkdir",   "unlink", "rmdir", "rename",
    "chmod",   "utimens",         "statfs",  "readlink", "symlink", "mknod",
};

std::string gFolder;
std::string gCountsPath;
long gDelayUs = 2000;
bool gCache = true;
bool gLocks = true;
bool gLockFails = false;
std::array<std::atomic<long>, kOperationCount> gCounts{};
std::atomic<bool> gStopped{false};

// What libfuse sends a thread whose call the client interrupted.
const int kInterruptSignal = SIGRTMIN + 1;

std::string Backing(const char* path) { return gFolder + path; }

// Every operation starts here: counted, held while the server is stopped
// (until the client interrupts the call), then delayed.
int Begin(Operation operation) {
    gCounts[operation].fetch_add(1, std::memory_order_relaxed);
    while (gStopped.load()) {
        if (fuse_interrupted() != 0) {
            return -EINTR;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (gDelayUs > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(gDelayUs));
    }
    return 0;
}

int Result(int returned) { return returned < 0 ? -errno : returned; }

int GetAttr(const char* path, struct stat* status, fuse_file_info* fi) {
    if (const int stop = Begin(kGetattr)) {
        return stop;
    }
    const int result =
        fi != nullptr ? ::fstat(static_cast<int>(fi->fh), status) : ::lstat(Backing(path).c_str(), status);
    if (result != 0 && errno == ENOENT) {
        gCounts[kLookupMiss].fetch_add(1, std::memory_order_relaxed);
    }
    return Result(result);
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (const int stop = Begin(kReaddir)) {
        return stop;
    }
    DIR* dir = ::opendir(Backing(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir)) {
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    ::closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if (const int stop = Begin(kOpen)) {
        return stop;
    }
    const int fd = ::open(Backing(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    if (const int stop = Begin(kCreate)) {
        return stop;
    }
    const int fd = ::open(Backing(path).c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    if (const int stop = Begin(kRead)) {
        return stop;
    }
    return Result(static_cast<int>(::pread(static_cast<int>(fi->fh), buffer, size, offset)));
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    if (const int stop = Begin(kWrite)) {
        return stop;
    }
    return Result(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buffer, size, offset)));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (const int stop = Begin(kTruncate)) {
        return stop;
    }
    return Result(fi != nullptr ? ::ftruncate(static_cast<int>(fi->fh), size)
                                : ::truncate(Backing(path).c_str(), size));
}

// libfuse follows every flush with an unlock of the closing owner's locks,
// within the same client request: that unlock is no operation of its own.
thread_local bool tUnlockOfFlush = false;

int Flush(const char*, fuse_file_info*) {
    if (const int stop = Begin(kFlush)) {
        return stop;
    }
    tUnlockOfFlush = true;
    return 0;
}

int Release(const char*, fuse_file_info* fi) {
    // Never held back: the client does not wait for it, and its lock must go.
    gCounts[kRelease].fetch_add(1, std::memory_order_relaxed);
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int Fsync(const char*, int, fuse_file_info* fi) {
    if (const int stop = Begin(kFsync)) {
        return stop;
    }
    return Result(::fsync(static_cast<int>(fi->fh)));
}

// The client's lock, whatever its owner, becomes an open file description
// lock on this open's own descriptor: one owner per open, as the client's
// own OFD locks are.
int Lock(const char*, fuse_file_info* fi, int command, struct flock* lock) {
    const bool ofFlush = tUnlockOfFlush && command == F_SETLK && lock->l_type == F_UNLCK;
    tUnlockOfFlush = false;
    if (!ofFlush) {
        if (const int stop = Begin(kLock)) {
            return stop;
        }
    }
    if (gLockFails && lock->l_type != F_UNLCK) {
        return -ENOLCK;
    }
    const int ofd = command == F_GETLK ? F_OFD_GETLK : command == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK;
    lock->l_pid = 0;
    return Result(::fcntl(static_cast<int>(fi->fh), ofd, lock));
}

int MakeDir(const char* path, mode_t mode) {
    if (const int stop = Begin(kMkdir)) {
        return stop;
    }
    return Result(::mkdir(Backing(path).c_str(), mode));
}

int Unlink(const char* path) {
    if (const int stop = Begin(kUnlink)) {
        return stop;
    }
    return Result(::unlink(Backing(path).c_str()));
}

int RemoveDir(const char* path) {
    if (const int stop = Begin(kRmdir)) {
        return stop;
    }
    return Result(::rmdir(Backing(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (const int stop = Begin(kRename)) {
        return stop;
    }
    if (flags != 0) {
        return -EINVAL;
    }
    return Result(::rename(Backing(from).c_str(), Backing(to).c_str()));
}

int Chmod(const char* path, mode_t mode, fuse_file_info*) {
    if (const int stop = Begin(kChmod)) {
        return stop;
    }
    return Result(::chmod(Backing(path).c_str(), mode));
}

int Utimens(const char* path, const timespec times[2], fuse_file_info*) {
    if (const int stop = Begin(kUtimens)) {
        return stop;
    }
    return Result(::utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char* path, struct statvfs* status) {
    if (const int stop = Begin(kStatfs)) {
        return stop;
    }
    return Result(::statvfs(Backing(path).c_str(), status));
}

int ReadLink(const char* path, char* buffer, size_t size) {
    if (const int stop = Begin(kReadlink)) {
        return stop;
    }
    const ssize_t length = ::readlink(Backing(path).c_str(), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

int Symlink(const char* target, const char* path) {
    if (const int stop = Begin(kSymlink)) {
        return stop;
    }
    return Result(::symlink(target, Backing(path).c_str()));
}

int MakeNode(const char* path, mode_t mode, dev_t device) {
    if (const int stop = Begin(kMknod)) {
        return stop;
    }
    return Result(S_ISFIFO(mode) ? ::mkfifo(Backing(path).c_str(), mode)
                                 : ::mknod(Backing(path).c_str(), mode, device));
}

void* Init(fuse_conn_info*, fuse_config* config) {
    const double timeout = gCache ? 1.0 : 0.0;
    config->entry_timeout = timeout;
    config->attr_timeout = timeout;
    config->negative_timeout = timeout;
    config->use_ino = 1;
    // The kernel's INTERRUPT must reach Begin() through fuse_interrupted():
    // a caller with a fatal signal (a program that ends while a call of its
    // hangs) waits for the answer uninterruptibly, so without it the program
    // would never end while the server is stopped. libfuse 3.17 answers the
    // INTERRUPT with ENOSYS unless intr is set, and the kernel then sends no
    // more of them on this mount; 3.14 passed them on without it. The signal
    // wakes a call that sleeps; it must be none of those the server takes.
    config->intr = 1;
    config->intr_signal = kInterruptSignal;
    return nullptr;
}

void WriteCounts() {
    if (gCountsPath.empty()) {
        return;
    }
    const std::string temporary = gCountsPath + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        return;
    }
    for (int i = 0; i < kOperationCount; ++i) {
        std::fprintf(out, "%s %ld\n", kOperationNames[i], gCounts[i].load());
    }
    if (std::fclose(out) == 0) {
        std::rename(temporary.c_str(), gCountsPath.c_str());
    }
}

// The signals are blocked in every thread and taken here, where anything may be done.
void HandleSignals(sigset_t signals) {
    for (;;) {
        int signal = 0;
        if (::sigwait(&signals, &signal) != 0) {
            continue;
        }
        if (signal == SIGUSR1) {
            gStopped = true;
        } else if (signal == SIGUSR2) {
            gStopped = false;
        } else {
            WriteCounts();
        }
    }
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: slow_share [--delay-us N] [--no-cache] [--no-locks] [--lock-fails] [--counts FILE] FOLDER "
                 "MOUNTPOINT [FUSE OPTIONS]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--delay-us" && i + 1 < argc) {
            gDelayUs = std::atol(argv[++i]);
        } else if (argument == "--no-cache") {
            gCache = false;
        } else if (argument == "--no-locks") {
            gLocks = false;
        } else if (argument == "--lock-fails") {
            gLockFails = true;
        } else if (argument == "--counts" && i + 1 < argc) {
            gCountsPath = argv[++i];
        } else {
            rest.push_back(argument);
        }
    }
    if (rest.size() < 2) {
        Usage();
    }
    char* folder = ::realpath(rest[0].c_str(), nullptr);
    if (folder == nullptr) {
        std::perror(rest[0].c_str());
        return 1;
    }
    gFolder = folder;
    std::free(folder);

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGRTMIN);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // libfuse installs no handler for an interrupt signal set in Init(), and
    // the signal's default action would end the server: one that does
    // nothing but wake the thread.
    struct sigaction wake{};
    wake.sa_handler = [](int) {};
    sigemptyset(&wake.sa_mask);
    sigaction(kInterruptSignal, &wake, nullptr);
    std::thread(HandleSignals, signals).detach();

    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    operations.flush = Flush;
    operations.release = Release;
    operations.fsync = Fsync;
    operations.lock = gLocks ? Lock : nullptr;
    operations.mkdir = MakeDir;
    operations.unlink = Unlink;
    operations.rmdir = RemoveDir;
    operations.rename = Rename;
    operations.chmod = Chmod;
    operations.utimens = Utimens;
    operations.statfs = StatFs;
    operations.readlink = ReadLink;
    operations.symlink = Symlink;
    operations.mknod = MakeNode;
    operations.init = Init;

    // Foreground, many threads (a seat's call never waits for another's
    // answer), readable by every user of the machine.
    std::vector<std::string> fuseArguments = {argv[0], rest[1], "-f", "-o", "max_threads=256,fsname=slow_share"};
    if (::geteuid() == 0) {
        fuseArguments.back() += ",allow_other";
    }
    fuseArguments.insert(fuseArguments.end(), rest.begin() + 2, rest.end());
    std::vector<char*> fuseArgv;
    for (auto& argument : fuseArguments) {
        fuseArgv.push_back(argument.data());
    }
    const int status = fuse_main(static_cast<int>(fuseArgv.size()), fuseArgv.data(), &operations, nullptr);
    WriteCounts();
    return status;
}
