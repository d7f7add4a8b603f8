#pragma once

namespace nivara::seat {

// Whether a connection to the X11 display named by DISPLAY can be opened; it
// is closed again at once. Under a Wayland session this also starts an
// XWayland that the compositor starts on demand.
bool X11DisplayReachable();

}  // namespace nivara::seat
