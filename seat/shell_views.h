#pragma once

// The desktop shell's own full-screen views: GNOME Shell's Activities
// overview, KDE Plasma's Overview, Present Windows, Desktop Grid and tile
// editor (kwin_effects.h has them all). The shell draws them above every window, the lock included, with live
// pictures of the windows under the lock; so while the lock shows, the seat
// asks the shell over the session bus to keep them closed, and gives every
// view back the moment the lock is gone. The lock itself stays visual only:
// no key is grabbed or swallowed.
//
// One implementation per shell (shell_views_budgie.cpp for Budgie's Alt+Tab
// switcher, shell_views_gnome.cpp, shell_views_kde.cpp), picked by the names
// the shell owns on the session bus, and followed as the
// shell comes, goes or is replaced (shell_views.cpp); where no shell runs
// nothing changes or waits.

#include <QObject>

#include <memory>

namespace nivara::seat {

class ShellViews : public QObject {
    Q_OBJECT

public:
    // The views of whichever shell runs this session, now or later, or
    // nullptr when there is no session bus. Returns at once: the shell's
    // name is looked up and followed on the bus from then on.
    static std::unique_ptr<ShellViews> ForSession();

    ~ShellViews() override = default;

    // The lock is on screen: closes any view that is open now and each one
    // that opens from now on, until Release(). Called at every poll that
    // locks, so cheap when the views are kept closed already.
    virtual void KeepClosed() = 0;

    // The lock is gone (released, windowed, quitting): the shell is left as
    // it was before KeepClosed(), every view usable again. A no-op when the
    // views are not being kept closed.
    virtual void Release() = 0;

protected:
    ShellViews() = default;

    // What the shell refused, said on standard error once per kind of
    // refusal; the seat goes on locking.
    void ReportOnce(const QString& what);

private:
    QStringList reported_;
};

}  // namespace nivara::seat
