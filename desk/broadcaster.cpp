/*
 * Prepares the order folder and writes the shared word to the order files.
 */
#include "broadcaster.h"

#include "file_layer.h"
#include "order_file.h"

namespace nivara::desk {

namespace ex = nivara::exchange;

std::string WorkDir;
std::string OrderText;
std::string OrderPath;

void PrepareOrderFolder() {
    WorkDir = ex::CaptureWorkDir();
    try {
        ex::CreateFolder("data");
    } catch (const ex::FileError&) {
    }
}

void BroadcastOrder() {
    for (int n = 0; n < ex::kWrittenOrderFiles; ++n) {
        // Set before the write, so after a throw OrderPath still names the file that failed.
        OrderPath = ex::OrderPathFor(WorkDir, n);
        ex::WriteOrderLine(OrderPath, OrderText);
    }
}

}  // namespace nivara::desk
