// NivaraSeat: the seat agent. Start it with the shared folder as its current
// directory; it reads no command line and no settings.

#include <QApplication>
#include <QIcon>

#include "seat_window_qt.h"

int main(int argc, char* argv[]) {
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
