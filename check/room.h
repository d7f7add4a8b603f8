#pragma once

// The room as the order files hold it: each of the 21 files' kind and first
// line, read as a seat reads it (exchange::ReadOrderLine, a shared lock
// taken and released), and a summary in words.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access.h"
#include "finding.h"
#include "texts.h"

namespace nivara::check {

struct OrderFileState {
    int number = 0;
    FileKind kind = FileKind::kMissing;
    std::optional<std::string> line;  // the first line, when it was read
    int errorCode = 0;                // the read's FileError code, when it failed
    bool skipped = false;             // a regular file left unread: the read would move its access time
};

// What reading the room needs from the system: the kind at a path, whether
// a read there keeps the file's times, and the read itself. The real ones
// are KindAt, ReadKeepsTimes and exchange::ReadOrderLine with AccessTime::kKeep.
struct RoomReader {
    std::function<FileKind(const std::string& path)> kindAt;
    std::function<bool(const std::string& path)> readKeepsTimes;
    std::function<std::string(const std::string& path)> readLine;  // throws exchange::FileError
};
RoomReader SystemRoomReader(bool remote);

// Reads data/order0.ini ... data/order20.ini under `folder`. Only regular
// files are read: a link, a pipe or a device is named, never opened.
std::vector<OrderFileState> ReadRoom(const std::string& folder, const RoomReader& reader);

// The room's findings: FAIL for each file that is not a regular file, or
// that a seat could not read, and one summary of the words
// ("all 21 off", "on in 0–6, off from 7: ...").
Findings JudgeRoom(const std::vector<OrderFileState>& files, Language language);

// The summary alone, in words.
std::string SummarizeWords(const std::vector<OrderFileState>& files, Language language);

}  // namespace nivara::check
