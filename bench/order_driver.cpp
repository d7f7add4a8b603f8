// Runs COUNT polls or broadcasts on a work folder and nothing else, so that
// a system-call count (strace -c) of it can be divided by COUNT.
//   order_driver poll|broadcast WORK_FOLDER COUNT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "broadcaster.h"
#include "poller.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: order_driver poll|broadcast WORK_FOLDER COUNT\n");
        return 2;
    }
    const std::string what = argv[1];
    const int count = std::atoi(argv[3]);
    nivara::seat::WorkDir = argv[2];
    nivara::desk::WorkDir = argv[2];
    nivara::desk::OrderText = "on";
    for (int i = 0; i < count; ++i) {
        if (what == "poll") {
            nivara::seat::PollOrder();
        } else {
            nivara::desk::BroadcastOrder();
        }
    }
    return 0;
}
