// NivaraSeat on Windows. Start it with the shared folder as its current
// directory; it reads no command line and no settings.

#include <windows.h>

#include "seat_window_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    nivara::seat::TForm1 form(instance);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
