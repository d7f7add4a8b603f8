// libFuzzer target: any bytes as an order file. ReadOrderLine must give what
// an in-memory reading of the line rules gives, and the poll's matching must
// give the action of that line, never crash.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "order_file.h"
#include "poller.h"

namespace {

// The line rules, read from memory: the bytes before the first line feed or
// 0x1A, carriage returns dropped; false when no end comes within the bound.
bool ExpectedLine(const std::uint8_t* data, std::size_t size, std::string& line) {
    std::size_t i = 0;
    for (; i < size && data[i] != 0x0A && data[i] != 0x1A; ++i) {
        if (data[i] != 0x0D) {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    return i < nivara::exchange::kMaxOrderLineBytes;
}

const std::string& OrderFile() {
    static const std::string path = [] {
        char name[] = "/tmp/nivara-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(OrderFile().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    std::string expected;
    const bool fits = ExpectedLine(data, size, expected);
    std::string line;
    try {
        line = nivara::exchange::ReadOrderLine(OrderFile());
    } catch (const nivara::exchange::FileError& error) {
        if (fits || error.code() != nivara::exchange::ErrorCode::kLineTooLong) {
            std::abort();
        }
        return 0;
    }
    if (!fits || line != expected) {
        std::abort();
    }
    const auto action = nivara::seat::ActionFor(line);
    const bool known = line == "on" || line == "off" || line == "shutdown" || line == "window on";
    if (!known && action != nivara::seat::OrderAction::HideWindow) {
        std::abort();
    }
    return 0;
}
