// NivaraDesk: the teacher console. Start it with the shared folder as its
// current directory; it reads no command line and no settings.

#include <QApplication>
#include <QIcon>

#include "desk_window_qt.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The title goes into the application name, not the display name: Qt
    // appends a display name to every window title.
    QApplication::setApplicationName(nivara::desk::kApplicationTitle);
    QApplication::setApplicationVersion(PROJECT_VERSION);
    QApplication::setDesktopFileName("nivara-desk");
    QApplication::setWindowIcon(QIcon(":/icons/nivara-desk.png"));
    // The window quits when its close succeeds, not when a box goes.
    QApplication::setQuitOnLastWindowClosed(false);

    nivara::desk::TForm1 Form1;  // releases every seat before the window shows
    if (const auto status = Form1.EndStatus()) {
        return *status;  // a signal ended the console during the first error box
    }
    Form1.show();
    return QApplication::exec();
}
