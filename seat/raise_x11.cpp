#include "raise_x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

namespace nivara::seat {

void RaiseNow(QWidget& window) {
    window.raise();
    // WORKAROUND: Qt queues the restack (a ConfigureWindow with stack mode
    // Above) in its xcb request buffer and does not flush it when nothing
    // else happens: a locked, idle seat never got above a window raised
    // since. Flushing sends it now, at every poll.
    // Qt's offscreen platform answers as X11 too, with no connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr) {
        xcb_flush(connection);
    }
}

}  // namespace nivara::seat
