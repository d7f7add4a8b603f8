#pragma once

// The order files: the only channel between the teacher console and the
// seats. The console writes one order word into data/order0.ini ...
// data/order20.ini under the shared work folder; each seat reads one of them.

#include <string>

#include "file_error.h"
#include "file_layer.h"

namespace nivara::exchange {

// The order words, matched exactly: whole line, case-sensitive, no trimming.
inline constexpr const char* kLockWord = "on";
inline constexpr const char* kReleaseWord = "off";
inline constexpr const char* kShutdownWord = "shutdown";
inline constexpr const char* kWindowWord = "window on";

// File numbers: the console writes 0 ... 20, a seat reads 0 ... 19.
inline constexpr int kWrittenOrderFiles = 21;
inline constexpr int kReadOrderFiles = 20;

// The longest path, in characters, that the file layer keeps. A longer order
// path fails as ErrorCode::kPathNotFound instead of naming another file.
inline constexpr std::size_t kMaxPathCharacters = 259;

// workDir + separator "data" separator "order" N ".ini", concatenated as they
// stand: a work folder that ends in a separator gives two in a row.
std::string OrderPathFor(const std::string& workDir, int n);

// The most bytes ReadOrderLine reads of a file: far beyond any order word,
// small enough that no file can make a poll slow or its memory grow.
inline constexpr std::size_t kMaxOrderLineBytes = 4096;

// The first line of an existing file: every byte before the first line feed,
// carriage returns dropped, cut at a byte 0x1A; what there is when the file
// ends before a line feed. Lines after the first are never read, and nothing
// past the first kMaxOrderLineBytes bytes: a line whose end does not come
// within them fails with ErrorCode::kLineTooLong. Throws FileError for a
// failed open, read or close; the file is closed in every case. `accessTime`
// as for SharedReadFile (file_layer.h).
std::string ReadOrderLine(const std::string& path, AccessTime accessTime = AccessTime::kMove);

// Creates or empties the file at `path` and writes `word` and CR LF. Throws
// FileError for a failed create, write or close; the file is closed in every case.
void WriteOrderLine(const std::string& path, const std::string& word);

// The work folder of a program: its current directory, captured at start.
// When the system cannot name it (the folder was deleted under the process)
// this is ".", so every order path built from it fails as a missing folder
// rather than naming a folder somewhere else.
std::string CaptureWorkDir();

}  // namespace nivara::exchange
