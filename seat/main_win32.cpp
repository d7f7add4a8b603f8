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
    // The form is gone here, and with it the window and the tray icon; a poll
    // that hangs on a share that does not answer was left to its worker
    // (poll_worker.h). Returning calls ExitProcess, which ends every other
    // thread where it stands, without running any more of its code, and asks
    // for the cancellation of its pending I/O. A worker blocked in a read from
    // a network share goes once the network redirector completes that
    // cancelled request, at the latest when its own timeout for a server that
    // does not answer passes (SMB: SessTimeOut, 60 s by default); only then
    // does the process object become signalled. Nothing waits for the worker
    // before that, and nothing of the seat shows meanwhile. Under Wine the
    // worker's Unix call gets a signal instead, and the file system ends the
    // call on the interrupt it sends the server.
    return static_cast<int>(message.wParam);
}
