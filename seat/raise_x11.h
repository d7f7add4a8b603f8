#pragma once

// Raising the seat's window so that the X server sees it at once.

class QWidget;

namespace nivara::seat {

// Puts `window` (shown, top level) above its siblings and flushes the
// request to the X server. Off X11 (Qt's offscreen platform, Wayland) it
// only asks Qt to raise the window.
void RaiseNow(QWidget& window);

}  // namespace nivara::seat
