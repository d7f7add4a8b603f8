#include "x11_display.h"

#include <xcb/xcb.h>

namespace nivara::seat {

bool X11DisplayReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    // A failed connection is still an object to free.
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace nivara::seat
