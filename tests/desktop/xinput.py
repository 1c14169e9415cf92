#!/usr/bin/env python3
"""Plays a few real X input events at the game's window through the XTEST extension: the
window system delivers them to SDL exactly as a person's presses would be.

usage: xinput.py STEP...   where a STEP is  key:NAME:SECONDS  (press, hold, release),
       chord:NAME+NAME  (pressed in order, released in reverse: chord:Alt_L+Return),
       click:X:Y  (move the pointer there, left press and release), move:X:Y, wait:SECONDS,
       drag:X1:Y1:X2:Y2:SECONDS  (left press at the first point, moved to the second in small
       steps over the time, held there as long again, released),
       type:TEXT  (each character a key press), close  (what a window manager's close button
       sends: WM_DELETE_WINDOW to every top-level window), unfocus  (the keyboard focus goes
       to the root window: the game's window loses it, as when a player switches away),
       focus  (the focus back on the game's window)
Waits for the first window to be mapped before the first step."""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

d = x11.XOpenDisplay(None)
if not d:
    sys.exit("xinput.py: no X display")
root = x11.XDefaultRootWindow(d)


def top_level():
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    kids = ctypes.POINTER(ctypes.c_ulong)()
    n = ctypes.c_uint()
    x11.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n))
    return [kids[i] for i in range(n.value)]


def windows():
    return len(top_level())


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(Event)]


def close_windows():
    protocols = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    delete = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    for w in top_level():
        ev = Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = w
        ev.xclient.message_type = protocols
        ev.xclient.format = 32
        ev.xclient.data[0] = delete
        ev.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(d, w, 0, 0, ctypes.byref(ev))


def tap(keysym):
    code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(keysym.encode()))
    xtst.XTestFakeKeyEvent(d, code, 1, 0)
    x11.XSync(d, 0)
    time.sleep(0.05)
    xtst.XTestFakeKeyEvent(d, code, 0, 0)
    x11.XSync(d, 0)
    time.sleep(0.05)


KEYSYMS = {".": "period", "-": "minus", " ": "space"}


deadline = time.time() + 30
while windows() == 0:
    if time.time() > deadline:
        sys.exit("xinput.py: no window appeared")
    time.sleep(0.05)
time.sleep(0.5)  # the game's first frames

for step in sys.argv[1:]:
    kind, *args = step.split(":")
    if kind == "key":
        code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(args[0].encode()))
        xtst.XTestFakeKeyEvent(d, code, 1, 0)
        x11.XSync(d, 0)
        time.sleep(float(args[1]))
        xtst.XTestFakeKeyEvent(d, code, 0, 0)
    elif kind == "chord":
        codes = [x11.XKeysymToKeycode(d, x11.XStringToKeysym(k.encode())) for k in args[0].split("+")]
        for code in codes:
            xtst.XTestFakeKeyEvent(d, code, 1, 0)
            x11.XSync(d, 0)
            time.sleep(0.05)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(d, code, 0, 0)
            x11.XSync(d, 0)
            time.sleep(0.05)
    elif kind in ("click", "move"):
        xtst.XTestFakeMotionEvent(d, -1, int(args[0]), int(args[1]), 0)
        if kind == "click":
            x11.XSync(d, 0)
            time.sleep(0.05)
            xtst.XTestFakeButtonEvent(d, 1, 1, 0)
            x11.XSync(d, 0)
            time.sleep(0.1)
            xtst.XTestFakeButtonEvent(d, 1, 0, 0)
    elif kind == "drag":
        x1, y1, x2, y2 = (int(a) for a in args[:4])
        seconds = float(args[4])
        xtst.XTestFakeMotionEvent(d, -1, x1, y1, 0)
        x11.XSync(d, 0)
        time.sleep(0.05)
        xtst.XTestFakeButtonEvent(d, 1, 1, 0)
        steps = 10
        for i in range(1, steps + 1):
            x11.XSync(d, 0)
            time.sleep(seconds / steps)
            xtst.XTestFakeMotionEvent(d, -1, x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps, 0)
        x11.XSync(d, 0)
        time.sleep(seconds)
        xtst.XTestFakeButtonEvent(d, 1, 0, 0)
    elif kind == "type":
        for ch in ":".join(args):
            tap(KEYSYMS.get(ch, ch))
    elif kind == "close":
        close_windows()
    elif kind == "unfocus":
        x11.XSetInputFocus(d, root, 2, 0)  # RevertToParent, CurrentTime
    elif kind == "focus":
        x11.XSetInputFocus(d, top_level()[-1], 2, 0)
    elif kind == "wait":
        time.sleep(float(args[0]))
    else:
        sys.exit("xinput.py: unknown step " + step)
    x11.XSync(d, 0)
    time.sleep(0.1)
