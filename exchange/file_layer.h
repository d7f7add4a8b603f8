#pragma once

// The operating system's file layer, as the order files need it. One
// implementation per platform (file_layer_posix.cpp, file_layer_win32.cpp);
// paths are UTF-8 text everywhere.
//
// Sharing follows the Windows rule for order files: any number of readers
// may hold a file together, a writer holds it alone. An open that meets the
// other side fails with ErrorCode::kSharingViolation; nobody waits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivara::exchange {

// The process's current directory as the system names it (absolute).
// Throws FileError when the system cannot name it.
std::string CurrentDirectory();

// Creates one folder. Throws FileError, with kAlreadyExists when something
// is there already.
void CreateFolder(const std::string& path);

// The separator that the platform puts between folder names.
extern const char* const kPathSeparator;

// Whether reading a file may move its access time. A seat's reads move it as
// the system's rule says (on Linux: relatime, at most once a day unless the
// file changed); kKeep asks the system to leave it, for a reader that must
// leave no trace. Where the system refuses that to this account (on Linux:
// neither the file's owner nor root), the file is read as with kMove.
enum class AccessTime { kMove, kKeep };

// An existing file opened for reading; other readers are let in, writers are not.
class SharedReadFile {
public:
    // Throws FileError: missing file or folder, a folder in place of the
    // file, no access, a writer holds it. Never waits, whatever is at `path`.
    explicit SharedReadFile(const std::string& path, AccessTime accessTime = AccessTime::kMove);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // Reads up to `size` bytes; returns 0 at the end of the file. Throws FileError.
    std::size_t Read(char* buffer, std::size_t size);

    // Closes the file, reporting what the system says. The destructor closes
    // a file not closed yet and swallows that report.
    void Close();

private:
    std::intptr_t handle_;
};

// A file created, or emptied when it exists, for writing; it is held alone
// from the open on, so no reader sees it half written.
class ExclusiveWriteFile {
public:
    // Throws FileError: missing folder, no access, a reader or writer holds
    // it; kCantAccessFile for anything at `path` but a plain file with one
    // name (a symbolic or hard link, a pipe, a device), left as it is.
    explicit ExclusiveWriteFile(const std::string& path);
    ~ExclusiveWriteFile();
    ExclusiveWriteFile(const ExclusiveWriteFile&) = delete;
    ExclusiveWriteFile& operator=(const ExclusiveWriteFile&) = delete;

    // Writes all of `bytes`. Throws FileError (a full disk among others).
    void Write(std::string_view bytes);

    // As SharedReadFile::Close; on a network folder a failed write often
    // shows up only here.
    void Close();

private:
    std::intptr_t handle_;
};

}  // namespace nivara::exchange
