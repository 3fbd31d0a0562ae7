#!/usr/bin/python3
"""Holds the keyboard grab of the X display named by DISPLAY, as a screen locker or another
full-screen program would: prints "held" once the grab is taken, then keeps it until ended."""
import ctypes
import signal
import sys

GRAB_MODE_ASYNC = 1
GRAB_SUCCESS = 0

xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("hold_keyboard: cannot open the display")
status = xlib.XGrabKeyboard(display, xlib.XDefaultRootWindow(display), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0)
xlib.XSync(display, 0)
if status != GRAB_SUCCESS:
    sys.exit("hold_keyboard: the keyboard is grabbed already (status %d)" % status)
print("held", flush=True)
signal.pause()
