#!/usr/bin/python3
"""What a GNOME Shell test does in the Wayland session: screenshots and input.

The shell hands a screenshot only to a connection that owns the name
org.gnome.Screenshot (gdbus cannot own names), and takes input from
org.gnome.Mutter.RemoteDesktop. Usage:
  gnome_session.py shot FILE                 the whole screen into FILE (PNG)
  gnome_session.py keys KEY...               presses KEY... in order, releases them backwards
  gnome_session.py hold-shot FILE KEY...     the same, with a screenshot while they are held
  gnome_session.py corner                    pushes the pointer into the top left corner
"""
import sys
import time

import dbus

KEYSYMS = {"Super_L": 0xFFEB, "Alt_L": 0xFFE9, "Tab": 0xFF09, "F2": 0xFFBF, "v": 0x76, "Escape": 0xFF1B}


def shoot(bus, path):
    bus.request_name("org.gnome.Screenshot")
    shell = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
    ok, _ = shell.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot")
    if not ok:
        sys.exit("the shell took no screenshot")


def input_session(bus):
    desktop = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
    path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
    session = dbus.Interface(
        bus.get_object("org.gnome.Mutter.RemoteDesktop", path), "org.gnome.Mutter.RemoteDesktop.Session"
    )
    session.Start()
    return session


def press(session, keys, between=None):
    for key in keys:
        session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[key]), True)
        time.sleep(0.05)
    if between:
        between()
    for key in reversed(keys):
        session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[key]), False)
        time.sleep(0.05)


def main():
    bus = dbus.SessionBus()
    what = sys.argv[1]
    if what == "shot":
        shoot(bus, sys.argv[2])
        return
    session = input_session(bus)
    if what == "keys":
        press(session, sys.argv[2:])
    elif what == "hold-shot":
        press(session, sys.argv[3:], lambda: (time.sleep(0.8), shoot(bus, sys.argv[2])))
    elif what == "corner":
        for _ in range(60):
            session.NotifyPointerMotionRelative(-40.0, -40.0)
            time.sleep(0.02)
    else:
        sys.exit("unknown command " + what)
    # The session ends with this connection: its last events must arrive first.
    time.sleep(0.2)
    session.Stop()


if __name__ == "__main__":
    main()
