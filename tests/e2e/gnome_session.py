#!/usr/bin/python3
"""What a GNOME Shell test does in the Wayland session: screenshots and input.

The shell hands a screenshot only to a connection that owns the name
org.gnome.Screenshot (gdbus cannot own names), and takes input from
org.gnome.Mutter.RemoteDesktop. Usage:
  gnome_session.py shot FILE                 the whole screen into FILE (PNG)
  gnome_session.py keys KEY...               presses KEY... in order, releases them backwards
  gnome_session.py tap KEY...                presses and releases each KEY in turn
  gnome_session.py hold-shot FILE KEY...     the same, with a screenshot while they are held
  gnome_session.py corner                    pushes the pointer into the top left corner
  gnome_session.py watch FILE X Y SECONDS [UNTIL]
                                             watches one pixel (through FILE) as bench/pixel_watch does
"""
import os
import struct
import sys
import time
import zlib

import dbus

KEYSYMS = {
    "Super_L": 0xFFEB,
    "Alt_L": 0xFFE9,
    "Shift_L": 0xFFE1,
    "Tab": 0xFF09,
    "F2": 0xFFBF,
    "Print": 0xFF61,
    "Escape": 0xFF1B,
    "s": 0x73,
    "v": 0x76,
    "w": 0x77,
}


def shoot(bus, path):
    bus.request_name("org.gnome.Screenshot")
    shell = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
    ok, _ = shell.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot")
    if not ok:
        sys.exit("the shell took no screenshot")


def pixel_is_black(path):
    """The colour of a 1 x 1 PNG, read without an image library: its one row
    is a filter byte and the pixel's channels."""
    with open(path, "rb") as png:
        data = png.read()
    pos, chunks = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        if kind == b"IDAT":
            chunks += data[pos + 8 : pos + 8 + length]
        pos += 12 + length
    row = zlib.decompress(chunks)
    return not any(row[1:4])


def watch(bus, path, x, y, seconds, until=None):
    bus.request_name("org.gnome.Screenshot")
    shell = dbus.Interface(
        bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"), "org.gnome.Shell.Screenshot"
    )
    last = None
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ok, _ = shell.ScreenshotArea(x, y, 1, 1, False, path)
        if not ok:
            sys.exit("the shell took no screenshot")
        black = pixel_is_black(path)
        if black != last:
            print(time.time_ns(), "black" if black else "lit", flush=True)
            last = black
        os.unlink(path)
        if until is not None and black == (until == "black"):
            return
    if until is not None:
        sys.exit(1)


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
    if what == "watch":
        watch(bus, sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), *sys.argv[6:7])
        return
    session = input_session(bus)
    if what == "keys":
        # The moment the keys go, for the figures.
        print(time.time_ns(), flush=True)
        press(session, sys.argv[2:])
    elif what == "tap":
        for key in sys.argv[2:]:
            press(session, [key])
            time.sleep(0.3)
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
