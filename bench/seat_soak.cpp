// An hour of a seat's ticks in seconds: the real window on Qt's offscreen
// platform, its timer handler driven 7200 times (one hour at 500 ms) while
// the room is locked and released every 100 ticks. Prints resident memory
// before and after, to show that a seat holds steady all day.

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "order_file.h"
#include "seat_window_qt.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

void WriteAll(const std::string& room, const char* word) {
    for (int n = 0; n < nivara::exchange::kWrittenOrderFiles; ++n) {
        nivara::exchange::WriteOrderLine(nivara::exchange::OrderPathFor(room, n), word);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {});  // offscreen has no tray, no raise
    QApplication application(argc, argv);
    const auto room = std::filesystem::temp_directory_path() / "nivara-soak";
    std::filesystem::create_directories(room / "data");
    std::filesystem::current_path(room);
    WriteAll(room.string(), "off");

    nivara::seat::TForm1 form;
    form.Timer1->stop();  // the ticks are driven below
    const long start = ResidentKiB();
    constexpr int kTicks = 7200;
    for (int tick = 1; tick <= kTicks; ++tick) {
        if (tick % 100 == 0) {
            WriteAll(room.string(), (tick / 100) % 2 ? "on" : "off");
        }
        form.Timer1Timer();
        // The poll runs on the seat's worker; its answer comes back as a
        // queued call, within a millisecond on a local folder.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QCoreApplication::processEvents();
        if (tick == 100 || tick == kTicks) {
            std::printf("after %4d ticks: resident %ld KiB\n", tick, ResidentKiB());
        }
    }
    std::printf("at start: resident %ld KiB; growth over the hour after warm-up shown above\n", start);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(room);
    return 0;
}
