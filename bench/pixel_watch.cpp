// Watches one pixel of the X screen for SECONDS, reading it every
// millisecond, and prints each time it turns black or lit, as
// "NANOSECONDS black|lit" (nanoseconds since the epoch), its state at the
// start first. The lock figures read from it when the lock turned it
// black, the shell-view figures how long a view stayed on screen after the
// key that opened it. With UNTIL (black or lit) it ends as soon as the pixel
// is so, that line last; status 1 when it never was.
// Usage: pixel_watch X Y SECONDS [UNTIL]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

long long NowNs() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: pixel_watch X Y SECONDS [black|lit]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pixel_watch: cannot open the display\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    const int until = argc == 5 ? (std::string(argv[4]) == "black" ? 1 : 0) : -1;
    int last = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image != nullptr) {
            const int black = XGetPixel(image, 0, 0) == 0 ? 1 : 0;
            XDestroyImage(image);
            if (black != last) {
                std::printf("%lld %s\n", NowNs(), black != 0 ? "black" : "lit");
                std::fflush(stdout);
                last = black;
            }
            if (black == until) {
                XCloseDisplay(display);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    return until == -1 ? 0 : 1;
}
