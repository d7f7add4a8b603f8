#pragma once

// Both Win32 windows are laid out for 96 dots per inch. Their manifests make
// the processes aware of the system's resolution, so Windows stretches
// nothing: every length and font height of a layout is scaled here.

#include <windows.h>

#include "win32_text.h"

namespace nivara::win32 {

class LayoutScale {
public:
    // Reads the screen's resolution once; the system's does not change
    // while a process runs.
    LayoutScale() {
        const HDC screen = ::GetDC(nullptr);
        dotsPerInch_ = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }

    // A length of the layout in the screen's pixels.
    int operator()(int length) const { return ::MulDiv(length, dotsPerInch_, kLayoutDotsPerInch); }

    // The font `name` (UTF-8), `pixels` high in the layout; the caller
    // deletes it.
    HFONT MakeFont(const char* name, int pixels) const {
        return ::CreateFontW(-(*this)(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             exchange::WideFromUtf8(name).c_str());
    }

private:
    static constexpr int kLayoutDotsPerInch = 96;
    int dotsPerInch_ = kLayoutDotsPerInch;
};

}  // namespace nivara::win32
