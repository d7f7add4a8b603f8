#include "order_file.h"

#include <algorithm>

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
    return workDir + kPathSeparator + "data" + kPathSeparator + "order" + std::to_string(n) + ".ini";
}

std::string ReadOrderLine(const std::string& path) {
    RequireKeepablePath(path);
    SharedReadFile file(path);
    std::string line;
    char buffer[4096];
    bool lineEnded = false;
    while (!lineEnded) {
        const std::size_t count = file.Read(buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const char byte = buffer[i];
            if (byte == kLineFeed || byte == kEndOfText) {
                lineEnded = true;
                break;
            }
            if (byte != kCarriageReturn) {
                line.push_back(byte);
            }
        }
    }
    file.Close();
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
