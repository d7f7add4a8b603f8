// Prints how many pixels of the X server's current pointer image are not
// fully transparent: 0 for an invisible pointer. Used by the end-to-end tests.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cursor_probe: cannot open the display\n");
        return 2;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "cursor_probe: no XFixes extension\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "cursor_probe: no cursor image\n");
        return 2;
    }
    long visible = 0;
    for (long i = 0; i < static_cast<long>(image->width) * image->height; ++i) {
        if ((image->pixels[i] >> 24) != 0) {
            ++visible;
        }
    }
    std::printf("%ld\n", visible);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
