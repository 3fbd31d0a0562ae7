#!/usr/bin/python3
"""Types keys into mutter through its remote-desktop D-Bus interface, as a remote desktop client does.
Usage: mutter_keys.py (on mutter's session bus). Prints "ready" once the session has started, then
reads lines "press KEYSYM" / "release KEYSYM" (X keysyms in hex, e.g. 0x20 for Space) or "sleep S".
The session lives as long as this process (mutter ends it when its client goes)."""
import sys
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, args=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args, None,
                         Gio.DBusCallFlags.NONE, 10000, None)


for attempt in range(100):
    try:
        session = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession")[0]
        break
    except GLib.Error:
        time.sleep(0.1)
else:
    sys.exit("mutter offers no remote-desktop session")
call(session, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "sleep":
        time.sleep(float(words[1]))
        continue
    call(session, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
         GLib.Variant("(ub)", (int(words[1], 16), words[0] == "press")))
    print("done", flush=True)
