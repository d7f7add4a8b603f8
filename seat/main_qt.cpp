// NivaraSeat: the seat agent. Start it with the shared folder as its current
// directory; it reads no command line and no settings.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#include "platform_choice.h"
#include "seat_window_qt.h"
#include "x11_display.h"

int main(int argc, char* argv[]) {
    // The platform is fixed before the application object picks one itself.
    const nivara::seat::PlatformChoice platform = nivara::seat::ChoosePlatform(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), nivara::seat::X11DisplayReachable);
    if (!platform.error.empty()) {
        std::fprintf(stderr, "%s\n", platform.error.c_str());
        return EXIT_FAILURE;
    }
    if (!platform.warning.empty()) {
        std::fprintf(stderr, "%s\n", platform.warning.c_str());
    }
    qputenv("QT_QPA_PLATFORM", platform.platform.c_str());

    QApplication application(argc, argv);
    // The title goes into the application name, not the display name: Qt
    // appends a display name to every window title, and the window is "Form1".
    QApplication::setApplicationName(nivara::seat::kApplicationTitle);
    QApplication::setApplicationVersion(PROJECT_VERSION);
    QApplication::setDesktopFileName("nivara-seat");
    QApplication::setWindowIcon(QIcon(":/icons/nivara-seat.png"));
    QApplication::setQuitOnLastWindowClosed(false);

    nivara::seat::TForm1 Form1;
    return QApplication::exec();
}
