// A second program for the sharing tests: see helper_process.h.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "file_layer.h"
#include "order_file.h"

namespace ex = nivara::exchange;

namespace {

// Opens the path as a File and keeps it open until standard input ends. The pointer lives outside
// the try block so that the file stays open during the wait; returning destroys it. On failure the
// first line is "failed" and the code, which WaitReady turns into false.
template <typename File>
int Hold(const std::string& path) {
    std::unique_ptr<File> file;
    try {
        file = std::make_unique<File>(path);
    } catch (const ex::FileError& error) {
        std::cout << "failed " << error.code() << std::endl;
        return 1;
    }
    // Output to a pipe is buffered, so endl's flush is needed: without it the test would wait for
    // a line still held here.
    std::cout << "ready" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {  // until the test closes our input
    }
    return 0;
}

// The line itself is dropped; only success or the failure's code reaches the test.
int ReadOnce(const std::string& path) {
    try {
        ex::ReadOrderLine(path);
        return 0;
    } catch (const ex::FileError& error) {
        return error.code();
    }
}

// The writer and the reader share this list, so a word added here is both written and recognised.
// The writer's round % 4 has to match the number of words.
const char* const kWords[] = {"on", "off", "shutdown", "window on"};

// Rewrites all 21 files, round after round; only sharing violations may fail.
int StressWrite(const std::string& dir, std::chrono::steady_clock::time_point until) {
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
        for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
            try {
                // A whole round writes one word to all files: round 5 writes "off", since 5 % 4 is
                // 1.
                ex::WriteOrderLine(ex::OrderPathFor(dir, n), kWords[round % 4]);
            } catch (const ex::FileError& error) {
                // A clash with a reader is expected, so this file is skipped until the next round;
                // other codes end the run.
                if (error.code() != ex::ErrorCode::kSharingViolation) {
                    return 10;
                }
            }
        }
    }
    return 0;
}

// Reads as seats do: every read is a whole written word or a sharing violation.
int StressRead(const std::string& dir, std::chrono::steady_clock::time_point until) {
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        try {
            // The index wraps around, so the reads go through the files in turn until the time is
            // up.
            const auto line = ex::ReadOrderLine(ex::OrderPathFor(dir, i % ex::kReadOrderFiles));
            bool known = false;
            for (const char* word : kWords) {
                // The match is on the whole line, so a partial word such as "shut", or an empty
                // line, counts as torn.
                known = known || line == word;
            }
            if (!known) {
                std::cerr << "torn line: '" << line << "'" << std::endl;
                // 20 stands for wrong content and 21 for an unexpected failure, so the test can
                // tell them apart.
                return 20;
            }
        } catch (const ex::FileError& error) {
            if (error.code() != ex::ErrorCode::kSharingViolation) {
                return 21;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: order_file_helper hold-read|hold-write|read PATH | stress-write|stress-read DIR MS\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string path = argv[2];
    if (mode == "hold-read") {
        return Hold<ex::SharedReadFile>(path);
    }
    if (mode == "hold-write") {
        return Hold<ex::ExclusiveWriteFile>(path);
    }
    if (mode == "read") {
        return ReadOnce(path);
    }
    // Without a third argument the deadline is now, and a stress mode ends almost at once. The
    // steady clock keeps the duration right even if the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(argc > 3 ? std::atoi(argv[3]) : 0);
    if (mode == "stress-write") {
        return StressWrite(path, until);
    }
    if (mode == "stress-read") {
        return StressRead(path, until);
    }
    return 2;
}
