// NivaraDesk on Windows. Start it with the shared folder as its current
// directory; it reads no command line and no settings.

#include <windows.h>

#include "desk_window_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    nivara::desk::TForm1 form(instance);  // releases every seat before the window shows
    form.Show();
    return form.Run();
}
