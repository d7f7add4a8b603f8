#pragma once

// The order-file helper (order_file_helper), run as a real second process:
// it stands for a program on another machine. It lies beside the test
// program that starts it.
//
//   hold-read PATH | hold-write PATH   open the file, say "ready", hold it until released
//   read PATH                          read it once; the exit code is the failure's code, 0 for none
//   stress-write DIR MS | stress-read DIR MS
//                                      rewrite all 21 files / read them as seats do for MS
//                                      milliseconds; exit code 0 when every operation behaved

#include <string>
#include <vector>

namespace nivara::testing {

class HelperProcess {
public:
    explicit HelperProcess(const std::vector<std::string>& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Waits for the helper's first line; true when it is "ready".
    bool WaitReady();
    // Closes the helper's input, which tells a holding helper to let go.
    void Release();
    // Releases and waits for the end; the helper's exit code.
    int Wait();

private:
    struct Platform;
    Platform* platform_;
    int exitCode_ = -1;
};

// Runs the helper with `arguments` to its end; its exit code.
int RunHelper(const std::vector<std::string>& arguments);

}  // namespace nivara::testing
