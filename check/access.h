#pragma once

// What this account may do at a path, found without doing it: access checks
// and the file's status only, never an open for writing. One implementation
// per platform (access_posix.cpp, access_win32.cpp). Every call may hang on
// a share that stops answering: call them on a worker.

#include <string>

namespace nivara::check {

// `folder` as the system names it: absolute, links resolved, so that it
// compares with a process's working folder and a start entry's. Throws
// exchange::FileError when it is missing or no folder.
std::string CanonicalFolder(const std::string& folder);

// What is at a path, the name itself looked at (a link is a link).
enum class FileKind { kMissing, kRegular, kLink, kFifo, kFolder, kDevice, kSocket, kOther, kUnknown };

FileKind KindAt(const std::string& path);

// Whether this account, with its effective ids, may write the existing
// `path` (a folder: create and delete in it), as the system's access check
// answers. Root passes it for nearly anything on a writable file system
// whatever the mode says, so for root this says little of a student's
// account: the rights finding says so instead of judging (rights.h).
bool MayWrite(const std::string& path);

// Whether accounts other than the owner (the group, everyone) may write `path`.
bool OthersMayWrite(const std::string& path);

// All that the check needs to know of one name, from one look at it: the
// name itself (a link is a link) and, through a link, what it leads to.
struct PathFacts {
    FileKind kind = FileKind::kMissing;
    int lookError = 0;                          // kind kUnknown: the FileError code of the look
    std::string linkTarget;                     // kind kLink: the path the link holds
    FileKind throughKind = FileKind::kMissing;  // what the name leads to: kind itself unless a link
    unsigned long names = 1;                    // the names (hard links) of the file it leads to
    // This account's rights on what the name leads to, as the system's
    // access check answers (see MayWrite for root); enter: a folder's x.
    bool mayRead = false;
    bool mayWrite = false;
    bool mayEnter = false;
    bool othersMayWrite = false;  // the group or everyone, by the mode (see OthersMayWrite)
};

PathFacts LookAt(const std::string& path);

// This account's name, as the process list shows it.
std::string AccountName();

// Whether this account is root (an administrator).
bool IsAdministrator();

}  // namespace nivara::check
