#include "order_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "file_layer.h"

namespace nivara::exchange {

namespace {

constexpr char kLineFeed = '\x0A';
constexpr char kCarriageReturn = '\x0D';
constexpr char kEndOfText = '\x1A';  // the old text-file end marker

// Characters, not bytes: a UTF-8 continuation byte starts no character.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void RequireKeepablePath(const std::string& path) {
    if (CharacterCount(path) > kMaxPathCharacters) {
        throw FileError(ErrorCode::kPathNotFound);
    }
}

}  // namespace

FileError::FileError(int code) : std::runtime_error("file error " + std::to_string(code)), code_(code) {}

std::string OrderPathFor(const std::string& workDir, int n) {
    // Built in place: every poll builds one, and temporaries would cost more
    // than the poll's own arithmetic.
    const std::string number = std::to_string(n);
    std::string path;
    path.reserve(workDir.size() + 2 * std::strlen(kPathSeparator) + number.size() + 13);
    path.append(workDir).append(kPathSeparator).append("data").append(kPathSeparator);
    path.append("order").append(number).append(".ini");
    return path;
}

std::string ReadOrderLine(const std::string& path, AccessTime accessTime) {
    RequireKeepablePath(path);
    SharedReadFile file(path, accessTime);
    // One fixed buffer: the line is held only once its end is seen, so no
    // file, however long, makes the read take more than this.
    char buffer[kMaxOrderLineBytes];
    std::size_t lineLength = 0;
    for (std::size_t filled = 0;;) {
        if (filled == sizeof buffer) {
            throw FileError(ErrorCode::kLineTooLong);  // a prefix is no line: its word could be any
        }
        const std::size_t count = file.Read(buffer + filled, sizeof buffer - filled);
        const char* const start = buffer + filled;
        const char* const end =
            std::find_if(start, start + count, [](char byte) { return byte == kLineFeed || byte == kEndOfText; });
        lineLength = static_cast<std::size_t>(end - buffer);
        filled += count;
        if (count == 0 || end != start + count) {
            break;
        }
    }
    file.Close();
    std::string line;
    line.reserve(lineLength);
    std::copy_if(buffer, buffer + lineLength, std::back_inserter(line),
                 [](char byte) { return byte != kCarriageReturn; });
    return line;
}

void WriteOrderLine(const std::string& path, const std::string& word) {
    RequireKeepablePath(path);
    ExclusiveWriteFile file(path);
    file.Write(word + "\r\n");
    file.Close();
}

std::string CaptureWorkDir() {
    try {
        return CurrentDirectory();
    } catch (const FileError&) {
        return ".";
    }
}

}  // namespace nivara::exchange
