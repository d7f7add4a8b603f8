#pragma once

// The room as one look at the folder finds it: the folder, data and each of
// the 21 order files looked at once, each regular file read as a seat reads
// it (exchange::ReadOrderLine, a shared lock taken and released) and the
// read timed. The lock test, the rights and the speed are all judged from
// this one snapshot, so they cannot disagree and a slow share pays once.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access.h"
#include "finding.h"
#include "mount_rules.h"
#include "texts.h"

namespace nivara::check {

struct OrderFileState {
    int number = 0;
    PathFacts facts;                       // facts.kind: what stands at the name
    std::optional<std::string> line;       // the first line, when it was read
    int errorCode = 0;                     // why it could not be read: the read's FileError code, or the access check's
    std::chrono::nanoseconds readTime{0};  // how long the read took, when it was read
    bool lockedFirst = false;              // the lock test's file: the first one a lock was tried on
};

struct RoomSnapshot {
    PathFacts folder;  // the folder as named, a link left a link
    PathFacts data;
    std::vector<OrderFileState> files;  // all 21; not looked at when data cannot be entered
    // Where the lock on the lock test's file was kept (mounts.h); kUnknown
    // when no lock was had.
    LockReach lockReach = LockReach::kUnknown;
};

// What looking at the room needs from the system; the real ones are LookAt,
// exchange::ReadOrderLine with AccessTime::kKeep and WhereLockIsKept under
// a held lock.
struct RoomReader {
    std::function<PathFacts(const std::string& path)> lookAt;
    std::function<std::string(const std::string& path)> readLine;  // throws exchange::FileError
    // Takes a shared lock on `path` and says where it is kept; throws
    // exchange::FileError when no lock could be had.
    std::function<LockReach(const std::string& path)> lockReach;
    // Told after every answer of the share, so that a deadline can tell a
    // slow share from one that stopped answering. May be empty.
    std::function<void()> answered;
};
// `mount`: the mount holding the folder, for where its locks are kept.
RoomReader SystemRoomReader(const std::optional<MountFacts>& mount);

// Looks at `named` (the folder as given, for its link) and at data and the
// order files under `folder` (the canonical folder).
RoomSnapshot ReadRoom(const std::string& named, const std::string& folder, const RoomReader& reader);

// Whether a seat's account can reach the order files in data: it must be a
// folder this account may enter.
bool DataCanBeEntered(const RoomSnapshot& room);

// The room's findings: one FAIL for data when this account cannot enter or
// list it; a FAIL for each file that is not a regular file of its own (a
// link, a hard link, a pipe ...); one FAIL per error for the files a seat
// could not read, naming their numbers; and one summary of the words
// ("all 21 off", "on in 0–6, off from 7: ...").
Findings JudgeRoom(const RoomSnapshot& room, const std::string& account, Language language);

// The summary alone, in words.
std::string SummarizeWords(const std::vector<OrderFileState>& files, Language language);

// A read's error in words: "access denied", "no line end within 4096 bytes" ...
std::string ReadErrorWords(int code, Language language);

}  // namespace nivara::check
