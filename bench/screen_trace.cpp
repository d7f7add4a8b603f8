// Watches the X screen below its top 30 rows (where the lock shows its
// notice) for at most SECONDS and prints each change between "black"
// (every pixel 0) and "lit" as "NANOSECONDS STATE", nanoseconds since the
// epoch, the state at the start first. With STOP (black or lit) it ends at
// the first moment the screen is in that state. The shell views' figures
// take from it how long a view stays over the lock.
// Usage: screen_trace SECONDS [black|lit]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoticeRows = 30;

bool ScreenBlack(Display* display, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, kNoticeRows, static_cast<unsigned>(width),
                              static_cast<unsigned>(height - kNoticeRows), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    bool black = true;
    for (int y = 0; y < image->height && black; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if ((XGetPixel(image, x, y) & 0xffffff) != 0) {
                black = false;
                break;
            }
        }
    }
    XDestroyImage(image);
    return black;
}

long long NowNs() {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "black") != 0 && std::strcmp(argv[2], "lit") != 0)) {
        std::fprintf(stderr, "usage: screen_trace SECONDS [black|lit]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_trace: cannot open the display\n");
        return 2;
    }
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const bool stopAtBlack = argc == 3 && std::strcmp(argv[2], "black") == 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[1]) * 1000);
    int last = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        const bool black = ScreenBlack(display, width, height);
        if (static_cast<int>(black) != last) {
            last = static_cast<int>(black);
            std::printf("%lld %s\n", NowNs(), black ? "black" : "lit");
            std::fflush(stdout);
            if (argc == 3 && black == stopAtBlack) {
                XCloseDisplay(display);
                return 0;
            }
        }
    }
    XCloseDisplay(display);
    return argc == 3 ? 1 : 0;
}
